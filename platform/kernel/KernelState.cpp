// Handle table, per-thread error codes and thread registration.
#include "kernel/KernelState.h"

#include <atomic>

namespace plat::kernel {
namespace {

// Keeps the process-wide handle table and gives each thread that uses the layer an id and a
// message queue. EnsureCurrentThread reserves and adopts an id on first use; the two steps are
// separate so that an id can exist before its thread runs. EndCurrentThread removes the queue, at
// the latest from the thread-local destructor. ReserveThreadId and EndCurrentThread lock the state
// themselves, so calling them with the lock held would deadlock.
thread_local DWORD t_lastError = ERROR_SUCCESS;
// Ids start above 0 because an id of 0 marks an unregistered thread.
std::atomic<DWORD> g_nextThreadId{0x0A00};

// Registers the thread on first use and unregisters it when the thread ends (also for threads we did not
// create, such as the main thread).
struct ThreadRegistration {
    DWORD id = 0;
    bool ended = false;
    ~ThreadRegistration() {
        if (id != 0 && !ended) EndCurrentThread();
    }
};
thread_local ThreadRegistration t_registration;

}  // namespace

State& Kernel() {
    static State* state = new State;
    return *state;
}

HANDLE AddHandle(State& state, std::shared_ptr<Object> object) {
    // The counter moves before it is used, so the first handle is 0x104.
    state.nextHandle += 4;
    HANDLE handle = reinterpret_cast<HANDLE>(state.nextHandle);
    state.handles.emplace(handle, std::move(object));
    return handle;
}

std::shared_ptr<Object> FindHandle(State& state, HANDLE handle) {
    auto it = state.handles.find(handle);
    return it == state.handles.end() ? nullptr : it->second;
}

DWORD EnsureCurrentThread() {
    // A thread that has ended but calls in again gets a new id and queue.
    if (t_registration.id == 0 || t_registration.ended) {
        AdoptThreadId(ReserveThreadId());
    }
    return t_registration.id;
}

DWORD ReserveThreadId() {
    DWORD id = g_nextThreadId.fetch_add(4);
    State& state = Kernel();
    std::lock_guard<std::mutex> guard(state.lock);
    // Indexing the map creates the empty queue.
    state.queues[id];
    return id;
}

void AdoptThreadId(DWORD id) {
    t_registration.id = id;
    t_registration.ended = false;
}

void EndCurrentThread() {
    if (t_registration.id == 0 || t_registration.ended) return;
    State& state = Kernel();
    {
        std::lock_guard<std::mutex> guard(state.lock);
        state.queues.erase(t_registration.id);
    }
    t_registration.ended = true;
}

}  // namespace plat::kernel

using namespace plat::kernel;

extern "C" {

DWORD WINAPI GetLastError(void) { return t_lastError; }

void WINAPI SetLastError(DWORD code) { t_lastError = code; }

BOOL WINAPI CloseHandle(HANDLE handle) {
    State& state = Kernel();
    std::lock_guard<std::mutex> guard(state.lock);
    // This drops only the table's reference; the object lives on while another shared_ptr holds
    // it.
    if (state.handles.erase(handle) == 0) {
        t_lastError = ERROR_INVALID_HANDLE;
        return FALSE;
    }
    return TRUE;
}

DWORD WINAPI GetCurrentThreadId(void) { return EnsureCurrentThread(); }

}  // extern "C"
