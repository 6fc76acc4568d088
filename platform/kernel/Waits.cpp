// Events, waits on kernel objects and the per-thread message queues. Everything a wait can be woken by
// changes under the one kernel lock and broadcasts the one condition variable.
#include <array>
#include <chrono>

#include "internal/thread_queue.h"
#include "kernel/KernelState.h"

using namespace plat::kernel;

namespace {

constexpr DWORD kErrorInvalidThreadId = 1444;
constexpr DWORD kErrorNotEnoughQuota = 1816;
constexpr size_t kQueueLimit = 10000;  // posted messages per queue, as Windows allows
// How long a wait on a thread with an input pump sleeps between two calls of the pump.
constexpr auto kPumpSlice = std::chrono::milliseconds(5);

// Each thread has its own pump; while it is null, queue waits sleep until they are notified or
// time out.
thread_local plat::ThreadQueuePump t_pump = nullptr;

using Clock = std::chrono::steady_clock;

// Call with the kernel lock held. A finished thread stays signalled for good, and kinds not listed
// here never become signalled.
bool IsSignalled(const Object& object) {
    switch (object.kind) {
        case Object::Kind::Event: return static_cast<const Event&>(object).signalled;
        case Object::Kind::Thread: return static_cast<const Thread&>(object).finished;
        default: return false;
    }
}

// Called under the lock once a wait has succeeded: an auto-reset event lets one waiter through and
// is cleared, while manual-reset events and threads keep their state.
void Consume(Object& object) {
    if (object.kind == Object::Kind::Event) {
        auto& event = static_cast<Event&>(object);
        if (!event.manualReset) event.signalled = false;
    }
}

BOOL SetEventState(HANDLE handle, bool signalled) {
    State& state = Kernel();
    {
        std::lock_guard<std::mutex> guard(state.lock);
        auto object = FindHandle(state, handle);
        if (!object || object->kind != Object::Kind::Event) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        static_cast<Event&>(*object).signalled = signalled;
    }
    // Resetting can satisfy no wait, so only setting wakes anyone. All sleepers share one
    // condition variable and must all be woken; for an auto-reset event the first to take the lock
    // consumes it and the others sleep on.
    if (signalled) state.changed.notify_all();
    return TRUE;
}

// The one wait behind every wait function. `withQueue`: a new message in the calling thread's queue also
// ends the wait (answer WAIT_OBJECT_0 + count); `anyMessage`: a message already there counts too.
DWORD Wait(DWORD count, const HANDLE* handles, bool all, DWORD milliseconds, bool withQueue, bool anyMessage) {
    // The queue takes up one of the possible answers, so a queue wait accepts one handle fewer.
    // Without a queue at least one handle is required, or nothing could end the wait.
    const DWORD limit = withQueue ? MAXIMUM_WAIT_OBJECTS - 1 : MAXIMUM_WAIT_OBJECTS;
    if (count > limit || (count > 0 && handles == nullptr) || (count == 0 && !withQueue)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    const DWORD self = withQueue ? EnsureCurrentThread() : 0;
    const plat::ThreadQueuePump pump = withQueue ? t_pump : nullptr;
    State& state = Kernel();
    // These references keep the objects alive through the wait, even if their handles are closed
    // in the meantime.
    std::array<std::shared_ptr<Object>, MAXIMUM_WAIT_OBJECTS> objects;
    std::unique_lock<std::mutex> guard(state.lock);
    for (DWORD i = 0; i < count; ++i) {
        objects[i] = FindHandle(state, handles[i]);
        if (!objects[i] || objects[i]->kind == Object::Kind::Search) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        // Waiting for all refuses the same object twice; waiting for any one accepts it. Objects
        // are compared, not handle values.
        if (all) {
            for (DWORD j = 0; j < i; ++j) {
                if (objects[j] == objects[i]) {
                    SetLastError(ERROR_INVALID_PARAMETER);
                    return WAIT_FAILED;
                }
            }
        }
    }
    const bool forever = milliseconds == INFINITE;
    // Fixed once, so wake-ups that satisfy nothing do not lengthen the wait. INFINITE is a flag,
    // not a duration, and is kept out of the sum.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(forever ? 0 : milliseconds);
    bool justPumped = false;
    for (;;) {
        // Nothing is consumed until every object is signalled. With two auto-reset events of which
        // only the first is set, the first stays set and other threads may still take it.
        if (all && count > 0) {
            bool allSignalled = true;
            for (DWORD i = 0; i < count && allSignalled; ++i) allSignalled = IsSignalled(*objects[i]);
            if (allSignalled) {
                for (DWORD i = 0; i < count; ++i) Consume(*objects[i]);
                return WAIT_OBJECT_0;
            }
        } else {
            // The lowest signalled index wins, and only that object is consumed.
            for (DWORD i = 0; i < count; ++i) {
                if (IsSignalled(*objects[i])) {
                    Consume(*objects[i]);
                    return WAIT_OBJECT_0 + i;
                }
            }
        }
        // Objects are checked first, so they win over a message. The flag newSinceLook is not
        // cleared here but when the queue is looked at. After a message was peeked and left in
        // place, a wait with anyMessage false sleeps on, while one with anyMessage true ends at
        // once.
        if (withQueue) {
            auto queue = state.queues.find(self);
            if (queue != state.queues.end() &&
                (queue->second.newSinceLook || (anyMessage && !queue->second.messages.empty()))) {
                return WAIT_OBJECT_0 + count;
            }
        }
        const Clock::time_point now = Clock::now();
        // Tested after the objects and the queue, so a zero timeout still takes what is ready now.
        if (!forever && now >= deadline) return WAIT_TIMEOUT;
        if (pump != nullptr && !justPumped) {
            // The pump posts into our queue, so it runs without the lock; then everything is checked again.
            guard.unlock();
            pump();
            guard.lock();
            // Allows one pump call per sleep; without it the loop would pump again and again and
            // never sleep. If the pump takes no time, a 12 ms wait pumps and sleeps 5 ms, again 5
            // ms, then 2 ms, and times out.
            justPumped = true;
            continue;
        }
        justPumped = false;
        if (pump != nullptr) {
            Clock::time_point until = now + kPumpSlice;
            if (!forever && deadline < until) until = deadline;
            // Why the sleep ended does not matter, since the loop checks everything again.
            state.changed.wait_until(guard, until);
        } else if (forever) {
            state.changed.wait(guard);
        } else {
            state.changed.wait_until(guard, deadline);
        }
    }
}

}  // namespace

namespace plat {

DWORD CurrentThreadId() { return EnsureCurrentThread(); }

bool PostToThreadQueue(DWORD threadId, const MSG& message) {
    State& state = Kernel();
    {
        std::lock_guard<std::mutex> guard(state.lock);
        auto queue = state.queues.find(threadId);
        // A queue is not created for an unknown id; posting to it fails.
        if (queue == state.queues.end()) {
            SetLastError(kErrorInvalidThreadId);
            return false;
        }
        if (queue->second.messages.size() >= kQueueLimit) {
            SetLastError(kErrorNotEnoughQuota);
            return false;
        }
        queue->second.messages.push_back(message);
        // Set under the same lock as the push, so a waiter cannot see one without the other.
        queue->second.newSinceLook = true;
    }
    state.changed.notify_all();
    return true;
}

// Searches the calling thread's queue from the oldest message and takes the first match; with
// remove false the message stays queued.
bool TakeThreadMessage(MSG* out, HWND window, UINT first, UINT last, bool remove) {
    const DWORD self = EnsureCurrentThread();
    State& state = Kernel();
    std::lock_guard<std::mutex> guard(state.lock);
    auto queue = state.queues.find(self);
    if (queue == state.queues.end()) return false;
    // Looking clears the flag even when the filters match nothing, so a later
    // MsgWaitForMultipleObjects waits for a newer message.
    queue->second.newSinceLook = false;
    auto& messages = queue->second.messages;
    const HWND threadOnly = reinterpret_cast<HWND>(static_cast<intptr_t>(-1));
    for (auto it = messages.begin(); it != messages.end(); ++it) {
        // A window of -1 matches only messages without a window, null matches every message, and
        // any other value only that window's own.
        if (window == threadOnly ? it->hwnd != nullptr : (window != nullptr && it->hwnd != window)) continue;
        // Both bounds are inclusive, and 0 with 0 means no filter: first and last both 5 let only
        // message 5 through.
        if ((first != 0 || last != 0) && (it->message < first || it->message > last)) continue;
        // Copied before the erase, which invalidates the iterator.
        if (out != nullptr) *out = *it;
        if (remove) messages.erase(it);
        return true;
    }
    return false;
}

// This counts as a look too and clears the flag, whether or not a message is found.
bool ThreadQueueHasMessage() {
    const DWORD self = EnsureCurrentThread();
    State& state = Kernel();
    std::lock_guard<std::mutex> guard(state.lock);
    auto queue = state.queues.find(self);
    if (queue == state.queues.end()) return false;
    queue->second.newSinceLook = false;
    return !queue->second.messages.empty();
}

// With no handles the queue's answer is WAIT_OBJECT_0 + 0. Messages already queued end the wait at
// once; a timeout or a failure gives false.
bool WaitThreadQueue(DWORD milliseconds) {
    return Wait(0, nullptr, false, milliseconds, true, true) == WAIT_OBJECT_0;
}

// Affects the calling thread only, from its next queue wait on: Wait reads the pump once at its
// start. Null switches it off.
void SetThreadQueuePump(ThreadQueuePump pump) { t_pump = pump; }

}  // namespace plat

extern "C" {

HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR) {
    // Names are not shared between processes here; every event is private to the program.
    State& state = Kernel();
    std::lock_guard<std::mutex> guard(state.lock);
    return AddHandle(state, std::make_shared<Event>(manualReset != FALSE, initialState != FALSE));
}

BOOL WINAPI SetEvent(HANDLE event) { return SetEventState(event, true); }

BOOL WINAPI ResetEvent(HANDLE event) { return SetEventState(event, false); }

DWORD WINAPI WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    return Wait(1, &handle, false, milliseconds, false, false);
}

DWORD WINAPI WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
    return Wait(count, handles, waitAll != FALSE, milliseconds, false, false);
}

DWORD WINAPI MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                                       DWORD wakeMask) {
    // Every message we queue is posted, so any wake mask that names a kind of input or message wakes on it.
    if (wakeMask == 0) {
        // With no mask the queue is not watched, so without handles there would be nothing to wait
        // for.
        if (count == 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return WAIT_FAILED;
        }
        return Wait(count, handles, waitAll != FALSE, milliseconds, false, false);
    }
    // Only messages that arrived since the queue was last looked at end this wait, so a caller
    // should empty its queue before it waits again.
    return Wait(count, handles, waitAll != FALSE, milliseconds, true, false);
}

BOOL WINAPI PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    // Zero-initialised, so hwnd stays null and TakeThreadMessage can find the message with the -1
    // window filter.
    MSG msg{};
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = GetTickCount();
    return plat::PostToThreadQueue(threadId, msg) ? TRUE : FALSE;
}

}  // extern "C"
