// The build thread: compiles one screen at a time into a display image and
// answers the requesting window.
//
// A requester fills a CreateDataParams and hands it over with Post (or posts
// WM_CREATE_DATA with the released pointer to Queue()). The thread compiles
// the requests strictly in the order posted and posts WM_DATA_CREATED or
// WM_DATA_FAILED (wParam the record, lParam its index) to the record's window.
// The receiver adopts the record with TakeAnswer (never by deleting the
// pointer itself); records whose window closed before the answer was taken
// are freed by the thread.
#pragma once

#include "platform/Messages.h"
#include "display/render/WorkerThread.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <unordered_map>

class NStream;

inline constexpr platform::UINT WM_CREATE_DATA = platform::WM_USER + 1;    // thread message
inline constexpr platform::UINT WM_DATA_CREATED = platform::WM_USER + 2;
inline constexpr platform::UINT WM_DATA_FAILED = platform::WM_USER + 3;

// A screen that can be compiled into a display image (the editor's screen).
class IScreenCompiler {
public:
    virtual ~IScreenCompiler() = default;
    // Writes the whole display image into `stream` at its position. Returns
    // false with the reason in `error` when the screen cannot be compiled.
    // `stop` fires when the build thread is being destroyed.
    virtual bool CompileImage(NStream& stream, QString& error, std::stop_token stop) = 0;
};

// One build request. The record owns its stream and shares its compiler, so
// the screen it compiles stays alive for the build whatever the requester
// does meanwhile; the thread lets go of the compiler when the build ends.
struct CreateDataParams {
    CreateDataParams();
    ~CreateDataParams();
    CreateDataParams(const CreateDataParams&) = delete;
    CreateDataParams& operator=(const CreateDataParams&) = delete;

    std::shared_ptr<IScreenCompiler> file;
    std::unique_ptr<NStream> stream;   // receives the display image from position 0
    std::int32_t index = 0;            // returned as the answer's lParam
    platform::HWND window = 0;         // receives the answer
    QString error;                     // the reason when the build fails
};

class NCreateDataThread {
public:
    // The thread runs at once unless created suspended (then call Resume).
    explicit NCreateDataThread(bool createSuspended = false);
    // Stops promptly: a build under way is asked to stop, requests not yet
    // answered are freed without an answer.
    ~NCreateDataThread();
    NCreateDataThread(const NCreateDataThread&) = delete;
    NCreateDataThread& operator=(const NCreateDataThread&) = delete;

    void Resume();

    // Queues a request. False when the thread no longer takes requests; the
    // record is then freed.
    bool Post(std::unique_ptr<CreateDataParams> request);

    // The thread's inbox, for requesters that post WM_CREATE_DATA themselves.
    std::shared_ptr<platform::MessageQueue> Queue() const { return queue_; }

    // Adopts the record of an answer (its wParam). Null when it was taken
    // already or freed because its window had closed.
    static std::unique_ptr<CreateDataParams> TakeAnswer(platform::WPARAM wParam);

    // Frees the records of answers whose window has closed. The thread does
    // this on its own every second while idle; exposed for the tests.
    static void FreeOrphanedAnswers();

private:
    void Execute(std::stop_token stop);
    bool Build(CreateDataParams& request, std::stop_token stop);
    std::unique_ptr<CreateDataParams> Adopt(platform::WPARAM wParam);

    std::shared_ptr<platform::MessageQueue> queue_;
    std::mutex inboxMutex_;
    bool closed_ = false;
    // Requests posted but not yet taken by the loop, owned here so that none
    // leaks when the thread ends before reaching them.
    std::unordered_map<CreateDataParams*, std::unique_ptr<CreateDataParams>> inbox_;
    // The request being compiled.
    CreateDataParams* current_ = nullptr;
    // A thread Qt knows: the builds lay out rich text, which starts Qt timers.
    display::WorkerThread thread_;
};
