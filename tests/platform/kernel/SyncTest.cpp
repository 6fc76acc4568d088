// Events, waits, threads and the per-thread message queues.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "internal/thread_queue.h"

namespace {

// Exercises events, waits on one or several objects, threads and message queues, mostly with real
// threads working against the test's own. A worker gets a pointer to data on the test's stack, so
// the test waits for the thread handle before it reads the results or lets that data go. Events
// serve as handshakes that tell the test when a worker has started. Posts name the receiving
// thread by id, while the take and wait calls work on the caller's own queue.
constexpr DWORD kErrorInvalidThreadId = 1444;

TEST(Events, ManualAndAutoResetFollowTheirRules) {
    HANDLE manual = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // Unlike the manual event, this one starts signalled, so its first wait succeeds without a
    // SetEvent.
    HANDLE automatic = CreateEventA(nullptr, FALSE, TRUE, nullptr);
    ASSERT_NE(manual, nullptr);
    ASSERT_NE(automatic, nullptr);

    EXPECT_EQ(WaitForSingleObject(manual, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_TRUE(SetEvent(manual));
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);  // stays signalled
    EXPECT_TRUE(ResetEvent(manual));
    EXPECT_EQ(WaitForSingleObject(manual, 0), static_cast<DWORD>(WAIT_TIMEOUT));

    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_OBJECT_0);  // initially signalled
    EXPECT_EQ(WaitForSingleObject(automatic, 0), static_cast<DWORD>(WAIT_TIMEOUT));  // a wait consumed it

    EXPECT_TRUE(CloseHandle(manual));
    EXPECT_TRUE(CloseHandle(automatic));
}

TEST(Events, WaitTimesOutAfterAboutItsTime) {
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForSingleObject(event, 30), static_cast<DWORD>(WAIT_TIMEOUT));
    // Only the lower bound is checked, because a busy machine may wake the thread much later than
    // 30 ms.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
    CloseHandle(event);
}

TEST(Events, AnotherThreadWakesAWaiter) {
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    std::thread setter([event] {
        Sleep(20);
        SetEvent(event);
    });
    EXPECT_EQ(WaitForSingleObject(event, INFINITE), WAIT_OBJECT_0);
    // The setter must be done with the handle before it is closed.
    setter.join();
    CloseHandle(event);
}

// The events are set in the order 2, 1, yet the first answer is index 1: the lowest signalled
// index wins, not the oldest signal. Each wait resets only the event it reports, so index 2 is
// still there for the second wait and nothing is left for the third.
TEST(Waits, AnyAnswersTheFirstSignalledIndex) {
    HANDLE events[3];
    for (auto& e : events) e = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    SetEvent(events[2]);
    SetEvent(events[1]);
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_OBJECT_0 + 2);
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    for (auto& e : events) CloseHandle(e);
}

TEST(Waits, AllNeedsEveryObjectAndConsumesOnlyThen) {
    HANDLE events[2];
    for (auto& e : events) e = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    SetEvent(events[0]);
    EXPECT_EQ(WaitForMultipleObjects(2, events, TRUE, 10), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(WaitForSingleObject(events[0], 0), WAIT_OBJECT_0);  // the failed wait left it signalled
    SetEvent(events[0]);
    SetEvent(events[1]);
    EXPECT_EQ(WaitForMultipleObjects(2, events, TRUE, 0), WAIT_OBJECT_0);
    // Waiting for any object shows that the successful wait for all reset both events, not just
    // the first.
    EXPECT_EQ(WaitForMultipleObjects(2, events, FALSE, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    for (auto& e : events) CloseHandle(e);
}

TEST(Waits, BadArgumentsFail) {
    HANDLE event = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    HANDLE bogus = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x7777));
    struct Case {
        DWORD count;
        const HANDLE* handles;
        BOOL all;
        DWORD error;
    };
    HANDLE twice[2] = {event, event};
    HANDLE withBogus[2] = {event, bogus};
    // A wait for all refuses the same handle given twice. The oversized count comes with a single
    // handle, so it has to be refused before the array is read that far.
    const Case cases[] = {
        {0, &event, FALSE, ERROR_INVALID_PARAMETER},
        {MAXIMUM_WAIT_OBJECTS + 1, &event, FALSE, ERROR_INVALID_PARAMETER},
        {2, twice, TRUE, ERROR_INVALID_PARAMETER},
        {2, withBogus, FALSE, ERROR_INVALID_HANDLE},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so an error code left by the case before cannot pass for this
        // one.
        SetLastError(0);
        EXPECT_EQ(WaitForMultipleObjects(c.count, c.handles, c.all, 0), WAIT_FAILED);
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_TRUE(CloseHandle(event));
    EXPECT_FALSE(CloseHandle(event));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED);
    EXPECT_FALSE(SetEvent(event));
}

DWORD WINAPI ReportId(LPVOID parameter) {
    auto* ids = static_cast<DWORD*>(parameter);
    ids[0] = GetCurrentThreadId();
    ids[1] = GetCurrentThreadId();
    // Keeps the thread alive for a while so that the test can see STILL_ACTIVE before the exit
    // code 42 replaces it.
    Sleep(20);
    return 42;
}

TEST(Threads, HandleIsSignalledWhenTheThreadEnds) {
    DWORD ids[2] = {};
    DWORD createdId = 0;
    HANDLE thread = CreateThread(nullptr, 0, ReportId, ids, 0, &createdId);
    ASSERT_NE(thread, nullptr);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
    ASSERT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);  // stays signalled
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 42u);
    EXPECT_NE(ids[0], 0u);
    EXPECT_EQ(ids[0], ids[1]);
    EXPECT_EQ(ids[0], createdId);
    EXPECT_NE(ids[0], GetCurrentThreadId());
    EXPECT_EQ(GetCurrentThreadId(), GetCurrentThreadId());
    EXPECT_TRUE(CloseHandle(thread));
}

// Runs on a thread of its own, so the lowered priority ends with that thread and does not slow the
// tests that follow.
DWORD WINAPI LowerOwnPriority(LPVOID parameter) {
    auto* result = static_cast<int*>(parameter);
    result[0] = SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_IDLE);
    result[1] = GetThreadPriority(GetCurrentThread());
    return 0;
}

TEST(Threads, IdlePriorityLowersTheCallingThread) {
    // Starts at -1, which is neither TRUE nor the idle level, so a slot the thread never wrote
    // fails the checks.
    int result[2] = {-1, -1};
    HANDLE thread = CreateThread(nullptr, 0, LowerOwnPriority, result, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(result[0], TRUE);
    EXPECT_EQ(result[1], THREAD_PRIORITY_IDLE);
    EXPECT_FALSE(SetThreadPriority(GetCurrentThread(), 3));  // not a priority level
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    CloseHandle(thread);
}

// Carries results from the worker to the test; received stays 0 if no message came in time.
struct QueueProbe {
    HANDLE ready;
    std::atomic<UINT> received{0};
    std::atomic<WPARAM> wParam{0};
};

DWORD WINAPI WaitForMessage(LPVOID parameter) {
    auto* probe = static_cast<QueueProbe*>(parameter);
    // Signalled before the thread first touches its queue, so a post may arrive ahead of the wait
    // and must be kept for it.
    SetEvent(probe->ready);
    MSG msg;
    // The wait only reports that something is there; the take then removes it. A null window and a
    // 0 to 0 range accept any message.
    if (plat::WaitThreadQueue(5000) && plat::TakeThreadMessage(&msg, nullptr, 0, 0, true)) {
        probe->wParam = msg.wParam;
        probe->received = msg.message;
    }
    return 0;
}

TEST(ThreadQueues, PostWakesTheWaitingThread) {
    QueueProbe probe;
    probe.ready = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, WaitForMessage, &probe, 0, &id);
    ASSERT_EQ(WaitForSingleObject(probe.ready, 5000), WAIT_OBJECT_0);
    EXPECT_TRUE(PostThreadMessageA(id, WM_USER + 5, 77, 0));
    ASSERT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(probe.received.load(), static_cast<UINT>(WM_USER + 5));
    EXPECT_EQ(probe.wParam.load(), 77u);
    // The thread has ended: its queue is gone.
    EXPECT_FALSE(PostThreadMessageA(id, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), kErrorInvalidThreadId);
    CloseHandle(thread);
    CloseHandle(probe.ready);
}

// The test posts to its own thread, so nothing here depends on timing. One message has a window
// and the other has none, which lets each filter be told apart.
TEST(ThreadQueues, FiltersPickByWindowAndRange) {
    const DWORD self = GetCurrentThreadId();
    HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1000));
    MSG a{};
    a.hwnd = window;
    a.message = WM_USER + 1;
    MSG b{};
    b.message = WM_USER + 2;
    ASSERT_TRUE(plat::PostToThreadQueue(self, a));
    ASSERT_TRUE(plat::PostToThreadQueue(self, b));
    MSG got{};
    HWND threadOnly = reinterpret_cast<HWND>(static_cast<intptr_t>(-1));
    // A window of -1 picks only messages without a window, so the later post is found past the
    // earlier one. The last argument is false, which leaves the message queued for the take below.
    EXPECT_TRUE(plat::TakeThreadMessage(&got, threadOnly, 0, 0, false));
    EXPECT_EQ(got.message, static_cast<UINT>(WM_USER + 2));
    // Both conditions must hold: the message for this window is WM_USER + 1, below the range, and
    // the one within the range has no window.
    EXPECT_FALSE(plat::TakeThreadMessage(&got, window, WM_USER + 2, WM_USER + 9, false));
    EXPECT_TRUE(plat::TakeThreadMessage(&got, nullptr, WM_USER + 2, WM_USER + 2, true));
    EXPECT_EQ(got.message, static_cast<UINT>(WM_USER + 2));
    EXPECT_TRUE(plat::ThreadQueueHasMessage());
    EXPECT_TRUE(plat::TakeThreadMessage(&got, window, 0, 0, true));
    EXPECT_EQ(got.hwnd, window);
    EXPECT_FALSE(plat::ThreadQueueHasMessage());
    EXPECT_FALSE(plat::WaitThreadQueue(0));
}

// The zero in second also means "not recorded yet" to the polling test; the expected answer there
// is 1, so the two cannot be confused.
struct MsgWaitProbe {
    HANDLE ready;
    HANDLE stream;
    std::atomic<DWORD> first{0};
    std::atomic<DWORD> second{0};
    std::atomic<DWORD> third{0};
};

DWORD WINAPI SoundLikeLoop(LPVOID parameter) {
    auto* probe = static_cast<MsgWaitProbe*>(parameter);
    MSG msg;
    SetEvent(probe->ready);
    probe->first = MsgWaitForMultipleObjects(1, &probe->stream, FALSE, 5000, QS_ALLINPUT);
    // Until the thread looks at its queue the message stays new, so the next wait answers at once.
    probe->second = MsgWaitForMultipleObjects(1, &probe->stream, FALSE, 0, QS_ALLINPUT);
    // Removes the message, so that the next wait can be ended only by the stream event.
    plat::TakeThreadMessage(&msg, nullptr, 0, 0, true);
    probe->third = MsgWaitForMultipleObjects(1, &probe->stream, FALSE, 5000, QS_ALLINPUT);
    return 0;
}

TEST(ThreadQueues, MsgWaitWakesOnAPostAndOnItsHandles) {
    MsgWaitProbe probe;
    probe.ready = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    probe.stream = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, SoundLikeLoop, &probe, 0, &id);
    ASSERT_EQ(WaitForSingleObject(probe.ready, 5000), WAIT_OBJECT_0);
    // Gives the worker time to block in its first wait, so that the post has to wake it.
    Sleep(10);
    PostThreadMessageA(id, WM_USER, 0, 0);
    // The stream event may be set only once the second answer is recorded; set earlier, it could
    // make that wait report index 0 instead of the message. The 1 ms wait on the thread paces the
    // loop and also ends it if the worker has already finished.
    while (probe.second.load() == 0 && WaitForSingleObject(thread, 1) == static_cast<DWORD>(WAIT_TIMEOUT)) {
    }
    SetEvent(probe.stream);
    ASSERT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(probe.first.load(), WAIT_OBJECT_0 + 1);  // the message: index count
    EXPECT_EQ(probe.second.load(), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(probe.third.load(), WAIT_OBJECT_0);  // the stream event
    CloseHandle(thread);
    CloseHandle(probe.ready);
    CloseHandle(probe.stream);
}

}  // namespace
