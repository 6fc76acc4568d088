// Kernel objects of the Linux layer: one lock and one condition variable guard every event, thread and
// message queue, so a wait on several objects (and on the calling thread's queue) checks them all at once.
// The number of threads in this program is small, so a single broadcast on every change costs nothing.
#pragma once
#include <windows.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace plat::kernel {

struct Object {
    enum class Kind { Event, Thread, Search };
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
    const Kind kind;
};

struct Event final : Object {
    Event(bool manual, bool initial) : Object(Kind::Event), manualReset(manual), signalled(initial) {}
    bool manualReset;
    bool signalled;
};

struct Thread final : Object {
    Thread() : Object(Kind::Thread) {}
    bool finished = false;
    DWORD exitCode = STILL_ACTIVE;
    DWORD id = 0;
    int linuxTid = 0;       // 0 until the thread runs
    int priority = THREAD_PRIORITY_NORMAL;
};

struct ThreadQueue {
    std::deque<MSG> messages;
    bool newSinceLook = false;  // a message arrived after the owner last looked at the queue
};

struct State {
    std::mutex lock;
    std::condition_variable changed;
    std::unordered_map<HANDLE, std::shared_ptr<Object>> handles;
    uintptr_t nextHandle = 0x100;
    std::unordered_map<DWORD, ThreadQueue> queues;  // one per live thread the layer knows
};

// The process-wide state. Never destroyed, so threads still running while the process exits find it intact.
State& Kernel();

// Adds an object to the handle table (lock held by the caller).
HANDLE AddHandle(State& state, std::shared_ptr<Object> object);
// The object behind a handle, or null (lock held by the caller).
std::shared_ptr<Object> FindHandle(State& state, HANDLE handle);

// The calling thread's id, registering the thread (and its queue) on first use.
DWORD EnsureCurrentThread();
// A new thread id with its queue, for a thread about to start; the thread adopts it when it runs.
DWORD ReserveThreadId();
void AdoptThreadId(DWORD id);
// Marks the calling thread ended: its queue goes away and posts to it fail.
void EndCurrentThread();

}  // namespace plat::kernel
