// Threads over std::thread: the handle is waitable and becomes signalled when the thread's routine returns.
// Priorities map onto the nice value of the thread's Linux task.
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "kernel/KernelState.h"

using namespace plat::kernel;

namespace {

// The pseudo handle GetCurrentThread returns, as on Windows.
HANDLE const kCurrentThreadPseudo = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));

// Empty on other threads, so test it before use.
thread_local std::shared_ptr<Thread> t_self;  // set for threads made by CreateThread
// Kept per thread so that the pseudo handle also works on threads that have no Thread object.
thread_local int t_pseudoPriority = THREAD_PRIORITY_NORMAL;

// The kernel's task id, which setpriority needs; it is separate from the Windows-style id in
// Thread::id.
int LinuxTid() { return static_cast<int>(syscall(SYS_gettid)); }

// The accepted values are not one unbroken range, hence a list instead of a comparison of bounds.
bool IsValidPriority(int priority) {
    switch (priority) {
        case THREAD_PRIORITY_IDLE:
        case THREAD_PRIORITY_LOWEST:
        case THREAD_PRIORITY_BELOW_NORMAL:
        case THREAD_PRIORITY_NORMAL:
        case THREAD_PRIORITY_ABOVE_NORMAL:
        case THREAD_PRIORITY_HIGHEST:
        case THREAD_PRIORITY_TIME_CRITICAL:
            return true;
        default:
            return false;
    }
}

// A higher nice value means a lower priority. The default branch serves
// THREAD_PRIORITY_TIME_CRITICAL, so callers must have checked the value with IsValidPriority.
int NiceFor(int priority) {
    switch (priority) {
        case THREAD_PRIORITY_IDLE: return 19;
        case THREAD_PRIORITY_LOWEST: return 10;
        case THREAD_PRIORITY_BELOW_NORMAL: return 5;
        case THREAD_PRIORITY_NORMAL: return 0;
        case THREAD_PRIORITY_ABOVE_NORMAL: return -5;
        case THREAD_PRIORITY_HIGHEST: return -10;
        default: return -20;
    }
}

// Linux allows an unprivileged task to lower its priority, not to raise it again; a refusal is reported.
bool ApplyNice(int tid, int priority) {
    // On Linux PRIO_PROCESS with a task id changes that one thread, not the whole process.
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(tid), NiceFor(priority)) == 0) return true;
    // ESRCH means the task has already ended.
    SetLastError(errno == ESRCH ? ERROR_INVALID_HANDLE : ERROR_ACCESS_DENIED);
    return false;
}

}  // namespace

extern "C" {

HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD,
                           LPDWORD threadId) {
    if (start == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto thread = std::make_shared<Thread>();
    // Reserved before the thread exists, so the creator can hand out the id without waiting for
    // the new thread to run; the thread adopts the same id first thing.
    thread->id = ReserveThreadId();
    State& state = Kernel();
    HANDLE handle;
    {
        std::lock_guard<std::mutex> guard(state.lock);
        handle = AddHandle(state, thread);
    }
    try {
        // The lambda holds its own reference to the Thread, so the object outlives a handle that
        // is closed while the routine still runs.
        std::thread([thread, start, parameter] {
            AdoptThreadId(thread->id);
            t_self = thread;
            int wantedPriority;
            {
                // Publishing the task id and reading the wanted priority form one step under the
                // lock. A concurrent SetThreadPriority either sees task id 0 and stores a priority
                // that is read here, or sees the id and applies the nice value itself. Split in
                // two, a change could be lost.
                std::lock_guard<std::mutex> guard(Kernel().lock);
                thread->linuxTid = LinuxTid();
                wantedPriority = thread->priority;
            }
            t_pseudoPriority = wantedPriority;
            if (wantedPriority != THREAD_PRIORITY_NORMAL) ApplyNice(thread->linuxTid, wantedPriority);
            DWORD code = start(parameter);
            // Runs before the thread is marked finished, so this call is complete by the time a
            // waiter sees the handle signalled.
            EndCurrentThread();
            State& s = Kernel();
            {
                // The exit code and the finished flag change together, so whoever sees the thread
                // finished also sees its final code.
                std::lock_guard<std::mutex> guard(s.lock);
                thread->exitCode = code;
                thread->finished = true;
            }
            // Wakes the sleepers in Wait, which then check their own objects again.
            s.changed.notify_all();
            t_self.reset();
        }).detach();
    } catch (const std::system_error&) {
        // The thread could not be started: take back the handle and any queue entered under the
        // reserved id, as nobody will ever run under it.
        std::lock_guard<std::mutex> guard(state.lock);
        state.handles.erase(handle);
        state.queues.erase(thread->id);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (threadId != nullptr) *threadId = thread->id;
    return handle;
}

HANDLE WINAPI GetCurrentThread(void) { return kCurrentThreadPseudo; }

BOOL WINAPI SetThreadPriority(HANDLE handle, int priority) {
    if (!IsValidPriority(priority)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (handle == kCurrentThreadPseudo) {
        // The nice value comes first; if Linux refuses it, the recorded priority stays as it was.
        if (!ApplyNice(LinuxTid(), priority)) return FALSE;
        t_pseudoPriority = priority;
        if (t_self) {
            std::lock_guard<std::mutex> guard(Kernel().lock);
            t_self->priority = priority;
        }
        return TRUE;
    }
    State& state = Kernel();
    int tid;
    // Holds the Thread alive after the lock is released, even if another thread closes the handle
    // meanwhile.
    std::shared_ptr<Thread> thread;
    {
        std::lock_guard<std::mutex> guard(state.lock);
        auto object = FindHandle(state, handle);
        if (!object || object->kind != Object::Kind::Thread) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        thread = std::static_pointer_cast<Thread>(object);
        // A finished thread has no task left to adjust, so the call succeeds and changes nothing.
        if (thread->finished) return TRUE;
        tid = thread->linuxTid;
        if (tid == 0) {  // not running yet: the thread applies it when it starts
            thread->priority = priority;
            return TRUE;
        }
    }
    if (!ApplyNice(tid, priority)) return FALSE;
    std::lock_guard<std::mutex> guard(state.lock);
    thread->priority = priority;
    return TRUE;
}

// Answers from the recorded priority and does not ask Linux for the nice value.
int WINAPI GetThreadPriority(HANDLE handle) {
    if (handle == kCurrentThreadPseudo) return t_pseudoPriority;
    State& state = Kernel();
    std::lock_guard<std::mutex> guard(state.lock);
    auto object = FindHandle(state, handle);
    if (!object || object->kind != Object::Kind::Thread) {
        SetLastError(ERROR_INVALID_HANDLE);
        return THREAD_PRIORITY_ERROR_RETURN;
    }
    return static_cast<Thread&>(*object).priority;
}

// Does not wait for the thread. The code is stored under this same lock together with the finished
// flag, so after a successful wait on the handle the value read here is final.
BOOL WINAPI GetExitCodeThread(HANDLE handle, LPDWORD exitCode) {
    State& state = Kernel();
    std::lock_guard<std::mutex> guard(state.lock);
    auto object = FindHandle(state, handle);
    if (!object || object->kind != Object::Kind::Thread || exitCode == nullptr) {
        SetLastError(object ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *exitCode = static_cast<Thread&>(*object).exitCode;
    return TRUE;
}

}  // extern "C"
