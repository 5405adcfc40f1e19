/*
 * Keeps one process-wide registry from handle to owner executor, handler and the waiting sends. A
 * post enqueues a job that looks the handler up when it runs. A send records a SendState in the
 * window's entry, then either calls the handler directly on the owner's thread or enqueues a job
 * holding a SendTicket and waits on the state. MessageQueue is the executor of worker threads: its
 * GetMessage calls run queued jobs before returning thread messages.
 */
#include "platform/Messages.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace platform {

Executor::~Executor() = default;

namespace {

// The waiting side of one SendMessage.
struct SendState {
    std::mutex m;
    std::condition_variable_any cv;
    // All three flags and result change only under m; started and abandoned never both become
    // true.
    bool started = false;
    bool finished = false;   // handler ran, result valid
    bool abandoned = false;  // will never run
    LRESULT result = 0;

    // Does nothing once the handler has started or finished, so a running handler's result still
    // reaches the sender.
    void Abandon()
    {
        std::lock_guard lk(m);
        if (!started && !finished) {
            abandoned = true;
            cv.notify_all();
        }
    }
};

// Captured by the queued job: when the job is destroyed without having run
// (queue shut down, receiver gone), the sender is released.
struct SendTicket {
    std::shared_ptr<SendState> state;
    SendTicket() = default;
    SendTicket(const SendTicket&) = delete;
    SendTicket& operator=(const SendTicket&) = delete;
    // Runs once, when the last copy of the queued job is destroyed; after a completed run finished
    // is set and Abandon has no effect.
    ~SendTicket()
    {
        if (state)
            state->Abandon();
    }
};

struct WindowEntry {
    std::shared_ptr<Executor> owner;
    std::shared_ptr<WindowProc> proc;
    // Weak, so the entry never keeps a finished send alive; expired ones are pruned on each new
    // send.
    std::vector<std::weak_ptr<SendState>> pendingSends;
};

struct Registry {
    std::mutex m;
    // Starts at 1 and only increments, so 0 is never issued and no handle is reused.
    HWND next = 1;
    std::unordered_map<HWND, WindowEntry> windows;

    static Registry& Get()
    {
        static Registry* r = new Registry;  // never destroyed: threads may outlive static destruction
        return *r;
    }

    // Returns a shared copy, so a handler can run outside the lock even if its window is
    // unregistered meanwhile.
    std::shared_ptr<WindowProc> Proc(HWND h)
    {
        std::lock_guard lk(m);
        auto it = windows.find(h);
        return it == windows.end() ? nullptr : it->second.proc;
    }
};

} // namespace

HWND RegisterWindow(std::shared_ptr<Executor> owner, WindowProc proc)
{
    auto& r = Registry::Get();
    std::lock_guard lk(r.m);
    HWND h = r.next++;
    r.windows.emplace(h, WindowEntry{std::move(owner), std::make_shared<WindowProc>(std::move(proc)), {}});
    return h;
}

void UnregisterWindow(HWND hwnd)
{
    auto& r = Registry::Get();
    std::vector<std::weak_ptr<SendState>> pending;
    WindowEntry removed;
    {
        std::lock_guard lk(r.m);
        auto it = r.windows.find(hwnd);
        if (it == r.windows.end())
            return;
        removed = std::move(it->second);
        r.windows.erase(it);
    }
    // A job for this window that runs later finds abandoned set or no handler, and returns without
    // calling it.
    for (auto& w : removed.pendingSends)
        if (auto s = w.lock())
            s->Abandon();
    // `removed` (owner, proc) is released outside the registry lock.
}

bool IsWindow(HWND hwnd)
{
    if (hwnd == 0)
        return false;
    auto& r = Registry::Get();
    std::lock_guard lk(r.m);
    return r.windows.count(hwnd) != 0;
}

bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<Executor> owner;
    {
        auto& r = Registry::Get();
        std::lock_guard lk(r.m);
        auto it = r.windows.find(hwnd);
        if (it == r.windows.end())
            return false;
        owner = it->second.owner;
    }
    // The handler is looked up when the job runs, so a message to a window unregistered after
    // posting is dropped.
    return owner->Enqueue([hwnd, msg, wParam, lParam] {
        if (auto proc = Registry::Get().Proc(hwnd))
            (*proc)(msg, wParam, lParam);
    });
}

std::optional<LRESULT> SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, std::stop_token stop)
{
    return SendMessage(hwnd, msg, wParam, lParam, std::move(stop), nullptr);
}

std::optional<LRESULT> SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, std::stop_token stop,
                                   std::shared_ptr<const void> keep)
{
    auto& r = Registry::Get();
    std::shared_ptr<Executor> owner;
    std::shared_ptr<WindowProc> proc;
    auto state = std::make_shared<SendState>();
    {
        std::lock_guard lk(r.m);
        auto it = r.windows.find(hwnd);
        if (it == r.windows.end())
            return std::nullopt;
        owner = it->second.owner;
        proc = it->second.proc;
        auto& pend = it->second.pendingSends;
        std::erase_if(pend, [](const std::weak_ptr<SendState>& w) { return w.expired(); });
        pend.push_back(state);
    }
    // Waiting here would block the very thread that must run the queued job, so the handler is
    // called directly.
    if (owner->IsOwnerThread())
        return (*proc)(msg, wParam, lParam);

    auto ticket = std::make_shared<SendTicket>();
    ticket->state = state;
    // `keep` goes with the job: it lives until the job has run or is dropped.
    bool queued = owner->Enqueue([ticket, keep = std::move(keep), hwnd, msg, wParam, lParam] {
        auto s = ticket->state;
        auto p = Registry::Get().Proc(hwnd);
        {
            std::lock_guard lk(s->m);
            // Deciding under s->m makes the race with a stopping sender end one way: either the
            // handler starts, or it never runs.
            if (s->abandoned || !p)
                return;  // the ticket's destructor releases the sender
            s->started = true;
        }
        LRESULT res = (*p)(msg, wParam, lParam);
        std::lock_guard lk(s->m);
        s->result = res;
        s->finished = true;
        s->cv.notify_all();
    });
    ticket.reset();  // the queued job holds the only reference now
    if (!queued)
        return std::nullopt;

    std::unique_lock lk(state->m);
    // Wakes on finished, abandoned or a stop request, whichever comes first.
    state->cv.wait(lk, stop, [&] { return state->finished || state->abandoned; });
    if (state->finished)
        return state->result;
    // When the handler already started it still runs to its end; its result is dropped, and keep
    // holds its parameters.
    if (!state->started)
        state->abandoned = true;  // stop fired: make sure the handler never runs late
    return std::nullopt;
}

// ---------------------------------------------------------------- MessageQueue

struct MessageQueue::State {
    mutable std::mutex m;
    std::condition_variable_any cv;
    std::deque<std::function<void()>> jobs;
    std::deque<Message> messages;
    bool shut = false;
    // Defaults to the constructing thread; AdoptCurrentThread moves it.
    std::thread::id owner = std::this_thread::get_id();
};

MessageQueue::MessageQueue() : d(std::make_unique<State>()) {}

// Shutting down here destroys unrun jobs, which releases senders still waiting on this queue.
MessageQueue::~MessageQueue()
{
    Shutdown();
}

void MessageQueue::AdoptCurrentThread()
{
    std::lock_guard lk(d->m);
    d->owner = std::this_thread::get_id();
}

bool MessageQueue::PostThreadMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    std::lock_guard lk(d->m);
    if (d->shut)
        return false;
    d->messages.push_back(Message{0, msg, wParam, lParam});
    d->cv.notify_all();
    return true;
}

bool MessageQueue::Enqueue(std::function<void()> job)
{
    std::unique_lock lk(d->m);
    if (d->shut) {
        lk.unlock();
        job = nullptr;  // destroy outside the lock (may release a sender)
        return false;
    }
    d->jobs.push_back(std::move(job));
    d->cv.notify_all();
    return true;
}

bool MessageQueue::IsOwnerThread() const
{
    std::lock_guard lk(d->m);
    return d->owner == std::this_thread::get_id();
}

bool MessageQueue::GetMessageFor(Message& out, std::chrono::milliseconds timeout, std::stop_token stop)
{
    // Adding milliseconds::max to now would overflow, so max is treated as no deadline.
    const bool forever = timeout == std::chrono::milliseconds::max();
    return GetMessageUntil(out,
                           forever ? std::chrono::steady_clock::time_point::max()
                                   : std::chrono::steady_clock::now() + timeout,
                           std::move(stop));
}

bool MessageQueue::GetMessageUntil(Message& out, std::chrono::steady_clock::time_point deadline,
                                   std::stop_token stop)
{
    const bool forever = deadline == std::chrono::steady_clock::time_point::max();
    std::unique_lock lk(d->m);
    for (;;) {
        // Jobs go before messages and run without the lock, so a job may post or send to this same
        // queue.
        if (!d->jobs.empty()) {
            auto job = std::move(d->jobs.front());
            d->jobs.pop_front();
            lk.unlock();
            job();
            // Destroys the job, with any ticket or keep it captured, before the lock is taken
            // again.
            job = nullptr;
            lk.lock();
            continue;
        }
        if (!d->messages.empty()) {
            out = d->messages.front();
            d->messages.pop_front();
            return true;
        }
        if (d->shut || stop.stop_requested())
            return false;
        // A zero timeout, as from PeekMessage, ends here after draining what was pending.
        if (!forever && std::chrono::steady_clock::now() >= deadline)
            return false;   // nothing waiting and no time left: no need to block
        auto ready = [&] { return d->shut || !d->jobs.empty() || !d->messages.empty(); };
        if (forever) {
            d->cv.wait(lk, stop, ready);
        } else if (!d->cv.wait_until(lk, stop, deadline, ready)) {
            // A false result that is neither a stop nor a time-out loops back to check the queues
            // again.
            if (stop.stop_requested() || std::chrono::steady_clock::now() >= deadline)
                return false;
        }
    }
}

bool MessageQueue::GetMessage(Message& out, std::stop_token stop)
{
    return GetMessageFor(out, std::chrono::milliseconds::max(), std::move(stop));
}

bool MessageQueue::PeekMessage(Message& out)
{
    return GetMessageFor(out, std::chrono::milliseconds(0));
}

void MessageQueue::Shutdown()
{
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lk(d->m);
        // With both queues emptied, later Enqueue and PostThreadMessage calls refuse, and
        // GetMessage returns false.
        d->shut = true;
        dropped.swap(d->jobs);
        d->messages.clear();
        d->cv.notify_all();
    }
    // `dropped` is destroyed here, outside the lock: waiting senders are released.
}

bool MessageQueue::IsShutDown() const
{
    std::lock_guard lk(d->m);
    return d->shut;
}

} // namespace platform
