/*
 * Runs a worker thread that compiles build requests, one at a time and in posting order, and
 * answers each requesting window. Post sends the record's own address as a thread message and
 * keeps the record in inbox_ until the loop adopts it. After the build, the record is parked in a
 * process-wide AnswerRegistry under the same address, and that address is posted to the window.
 * The receiver takes the record back with TakeAnswer. Records whose window has closed are freed by
 * a sweep that runs while the loop is idle.
 */
#include "display/pipeline/NCreateDataThread.h"

#include "document/NStream.h"

#include <chrono>
#include <exception>
#include <vector>

namespace {

using platform::WPARAM;

// Answers posted to windows and not yet taken by their receiver.
class AnswerRegistry {
public:
    static AnswerRegistry& Instance()
    {
        static AnswerRegistry registry;
        return registry;
    }

    // Keyed by the record's own address, which travels as the answer's wParam, so TakeAnswer can
    // find it again.
    void Add(std::unique_ptr<CreateDataParams> record)
    {
        std::lock_guard lk(m_);
        CreateDataParams* key = record.get();
        records_.emplace(key, std::move(record));
    }

    // A second Take for the same answer, or a Take after the sweep, returns null.
    std::unique_ptr<CreateDataParams> Take(const CreateDataParams* key)
    {
        std::lock_guard lk(m_);
        auto it = records_.find(key);
        if (it == records_.end())
            return nullptr;
        auto record = std::move(it->second);
        records_.erase(it);
        return record;
    }

    // A record is orphaned once its window no longer exists; such a record can never be taken.
    void FreeOrphans()
    {
        std::vector<std::unique_ptr<CreateDataParams>> orphans;
        {
            std::lock_guard lk(m_);
            for (auto it = records_.begin(); it != records_.end();) {
                if (!platform::IsWindow(it->second->window)) {
                    orphans.push_back(std::move(it->second));
                    it = records_.erase(it);
                } else {
                    ++it;
                }
            }
        }
        // `orphans` frees the records outside the lock.
    }

private:
    std::mutex m_;
    std::unordered_map<const CreateDataParams*, std::unique_ptr<CreateDataParams>> records_;
};

// Must be called only inside a catch handler, since it rethrows the exception being handled; an
// empty what() becomes "build failed".
QString DescribeCurrentException()
{
    try {
        throw;
    } catch (const std::exception& e) {
        const QString what = QString::fromUtf8(e.what());
        return what.isEmpty() ? QStringLiteral("build failed") : what;
    } catch (...) {
        return QStringLiteral("build failed: unknown error");
    }
}

// When no message arrives within this time, the loop sweeps orphaned answers.
constexpr auto kIdleSweep = std::chrono::milliseconds(1000);

} // namespace

CreateDataParams::CreateDataParams() : stream(std::make_unique<NStream>()) {}
CreateDataParams::~CreateDataParams() = default;

NCreateDataThread::NCreateDataThread(bool createSuspended)
    : queue_(std::make_shared<platform::MessageQueue>())
{
    if (!createSuspended)
        Resume();
}

// closed_ is set first, so a Post from then on returns false. Shutdown wakes a loop blocked in
// GetMessageFor. Clearing the inbox after the join frees requests the loop never reached.
NCreateDataThread::~NCreateDataThread()
{
    {
        std::lock_guard lk(inboxMutex_);
        closed_ = true;
    }
    if (thread_.joinable()) {
        thread_.request_stop();
        queue_->Shutdown();
        thread_.join();
    } else {
        queue_->Shutdown();
    }
    std::lock_guard lk(inboxMutex_);
    inbox_.clear();
}

void NCreateDataThread::Resume()
{
    if (thread_.joinable())
        return;
    thread_ = display::WorkerThread([this](std::stop_token stop) {
        queue_->AdoptCurrentThread();
        Execute(stop);
    });
}

// The message is posted and the record stored under one lock. Adopt takes the same lock, so the
// loop cannot look the key up before it is stored. If the post fails, the request is freed on
// return.
bool NCreateDataThread::Post(std::unique_ptr<CreateDataParams> request)
{
    if (!request)
        return false;
    std::lock_guard lk(inboxMutex_);
    if (closed_)
        return false;
    CreateDataParams* key = request.get();
    if (!queue_->PostThreadMessage(WM_CREATE_DATA, reinterpret_cast<WPARAM>(key), 0))
        return false;
    inbox_.emplace(key, std::move(request));
    return true;
}

std::unique_ptr<CreateDataParams> NCreateDataThread::Adopt(WPARAM wParam)
{
    auto* key = reinterpret_cast<CreateDataParams*>(wParam);
    if (!key)
        return nullptr;
    std::lock_guard lk(inboxMutex_);
    auto it = inbox_.find(key);
    // An unknown key is taken to be a record posted straight to Queue(), and ownership is assumed.
    if (it == inbox_.end())
        return std::unique_ptr<CreateDataParams>(key);   // posted to Queue() directly
    auto request = std::move(it->second);
    inbox_.erase(it);
    return request;
}

void NCreateDataThread::Execute(std::stop_token stop)
{
    while (!stop.stop_requested()) {
        platform::Message msg;
        // False means either shutdown or the idle timeout; only the timeout leads to a sweep.
        if (!queue_->GetMessageFor(msg, kIdleSweep, stop)) {
            if (queue_->IsShutDown())
                return;
            FreeOrphanedAnswers();
            continue;
        }
        if (msg.msg != WM_CREATE_DATA)
            continue;
        std::unique_ptr<CreateDataParams> request = Adopt(msg.wParam);
        if (!request)
            continue;
        if (!platform::IsWindow(request->window))
            continue;   // nobody to answer: the record is freed here

        current_ = request.get();
        const bool ok = Build(*request, stop);
        current_ = nullptr;

        const platform::UINT answer = ok ? WM_DATA_CREATED : WM_DATA_FAILED;
        const platform::HWND window = request->window;
        const auto lParam = platform::LPARAM(request->index);
        CreateDataParams* key = request.get();
        // The record is registered before PostMessage, so the receiver cannot handle the answer
        // before its record can be taken.
        auto& answers = AnswerRegistry::Instance();
        answers.Add(std::move(request));
        if (!platform::PostMessage(window, answer, reinterpret_cast<WPARAM>(key), lParam))
            answers.Take(key);   // the window is gone: free the record now
    }
}

// Exceptions from the compiler become error text. For example, a compiler that returns false with
// an empty error yields "build failed" and an empty stream. Success rewinds the stream to position
// 0 for the receiver.
bool NCreateDataThread::Build(CreateDataParams& request, std::stop_token stop)
{
    request.error.clear();
    if (!request.stream)
        request.stream = std::make_unique<NStream>();
    NStream& stream = *request.stream;
    stream.Clear();
    bool ok = false;
    try {
        if (!request.file)
            request.error = QStringLiteral("no screen to compile");
        else
            ok = request.file->CompileImage(stream, request.error, stop);
    } catch (...) {
        ok = false;
        request.error = DescribeCurrentException();
    }
    request.file.reset();   // the screen's copy is not needed any more
    if (ok) {
        request.error.clear();
        stream.Seek(0);
        return true;
    }
    if (request.error.isEmpty())
        request.error = QStringLiteral("build failed");
    stream.Clear();   // a failed build leaves no partial image
    return false;
}

std::unique_ptr<CreateDataParams> NCreateDataThread::TakeAnswer(WPARAM wParam)
{
    return AnswerRegistry::Instance().Take(reinterpret_cast<const CreateDataParams*>(wParam));
}

void NCreateDataThread::FreeOrphanedAnswers()
{
    AnswerRegistry::Instance().FreeOrphans();
}
