// Seam between platform/kernel (which owns threads and their message queues) and the folders that post,
// peek and wait on them (user, dsound). Every thread gets its queue when it first uses one.
#pragma once
#include <windows.h>

namespace plat {

// The calling thread's Win32 thread id: non-zero, stable for the thread's life.
DWORD CurrentThreadId();

// Appends a message to the queue of thread `threadId`; false when that thread has ended or never existed.
bool PostToThreadQueue(DWORD threadId, const MSG& message);

// Copies the first message of the calling thread's queue whose window matches `window` (null matches all)
// and whose number lies in [first, last] (0, 0 matches all); removes it when `remove`. False when none.
bool TakeThreadMessage(MSG* out, HWND window, UINT first, UINT last, bool remove);

// True when the calling thread's queue holds a message.
bool ThreadQueueHasMessage();

// Blocks until the calling thread's queue holds a message or `milliseconds` pass (INFINITE: no limit).
// Returns true when a message is there.
bool WaitThreadQueue(DWORD milliseconds);

// A function that moves pending input (window-system events) into the calling thread's queue. Set by the
// thread that owns the windows; WaitThreadQueue and MsgWaitForMultipleObjects on that thread call it before
// they sleep and every few milliseconds while they wait, so input wakes them. Null: none.
using ThreadQueuePump = void (*)();
void SetThreadQueuePump(ThreadQueuePump pump);

}  // namespace plat
