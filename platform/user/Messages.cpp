// Messages: SDL events become WM_* messages for the right window; posted messages live in the kernel's
// per-thread queue (internal/thread_queue.h). Input goes to an installed capture instead of the windows while
// DirectInput holds a device exclusively. WM_PAINT and WM_TIMER are made when the queue is empty, as Windows
// does. Only the thread that started SDL video pumps SDL events; other threads see only their own queue.
#include <SDL.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "gdi/WindowDC.h"
#include "internal/termination.h"
#include "internal/thread_queue.h"
#include "user/UserState.h"

namespace plat::user {
namespace {

// Feeds the Windows message loop. PumpEvents drains SDL and X events on the video thread, and the
// handlers either pass input to a capturing sink, send a message straight to a window procedure,
// or post it to the owning thread's queue. PeekMessageA pumps first, then looks for a posted
// message, a paint and a due timer in that order; GetMessageA and WaitMessage repeat it with short
// waits. One MessageState holds the foreground, captures, key states and timer count. Window
// procedures can destroy windows, so code looks a handle up again after sending.
struct Listener {
    int token;
    ForegroundListener function;
    void* context;
};

struct MessageState {
    // May name a window that has since gone, so Foreground() and SetForeground check it with Find
    // before relying on it.
    HWND foreground = nullptr;
    InputSink* keyboardSink = nullptr;
    InputSink* mouseSink = nullptr;
    HWND keyboardWindow = nullptr;
    HWND mouseWindow = nullptr;
    std::vector<Listener> listeners;
    int nextToken = 1;
    unsigned char keys[256] = {};  // bit 7 down, bit 0 toggled
    DWORD videoThread = 0;
    // A hint that some window may need painting. While it is false, TakePaint skips the walk over
    // the windows.
    bool paintPending = false;
    // Counts the timers in all windows plus threadTimers, so TakeTimer can leave at once when it
    // is 0. Code that adds or removes a timer must change it too.
    int timerCount = 0;
    // Last mouse position seen by OnMouseMotion, in screen coordinates. It is stamped into input,
    // paint and timer messages as their point.
    POINT cursor{};
    std::vector<Timer> threadTimers;  // timers without a window
    bool terminationClosed = false;   // the termination request became WM_CLOSE and WM_QUIT
};

// Allocated once and never freed, so the state stays usable while static objects are being
// destroyed at exit.
MessageState& M() {
    static MessageState* state = new MessageState();
    return *state;
}

// Milliseconds in 64 bits, so comparisons with a timer's due time do not wrap. Message times keep
// only the low 32 bits.
unsigned long long Now() { return SDL_GetTicks64(); }

// Reads the buttons and modifiers as SDL holds them at the call, not as they were when the event
// being handled was queued.
WPARAM MouseKeys() {
    Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
    SDL_Keymod mod = SDL_GetModState();
    WPARAM flags = 0;
    if (buttons & SDL_BUTTON_LMASK) flags |= MK_LBUTTON;
    if (buttons & SDL_BUTTON_RMASK) flags |= MK_RBUTTON;
    if (buttons & SDL_BUTTON_MMASK) flags |= MK_MBUTTON;
    if (mod & KMOD_SHIFT) flags |= MK_SHIFT;
    if (mod & KMOD_CTRL) flags |= MK_CONTROL;
    return flags;
}

// Climbs while the window is a child with a living parent, so a child whose parent is gone counts
// as top-level itself. The limit of 64 steps ends the walk even if parents form a loop.
HWND TopLevelOf(HWND handle) {
    for (int guard = 0; guard < 64; ++guard) {
        Window* w = Find(handle);
        if (!w || !(w->style & WS_CHILD) || !Find(w->parent)) {
            return handle;
        }
        handle = w->parent;
    }
    return handle;
}

// The toggle bit flips only on the change from up to down, so auto-repeat cannot flip it again.
// From 0x00, press gives 0x81, release 0x01, the next press 0x80 and release 0x00.
void SetKey(int vk, bool down) {
    if (vk <= 0 || vk > 255) {
        return;
    }
    unsigned char& k = M().keys[vk];
    if (down && !(k & 0x80)) {
        k ^= 1;
    }
    k = static_cast<unsigned char>(down ? (k | 0x80) : (k & ~0x80));
}

void OnKey(const SDL_KeyboardEvent& e) {
    bool down = e.type == SDL_KEYDOWN;
    MessageState& m = M();
    if (m.keyboardSink) {
        // A sink hears real presses and releases only; auto-repeat is a matter for window
        // messages.
        if (!e.repeat) {
            m.keyboardSink->OnKey(e.keysym.scancode, down);
        }
        return;
    }
    // An event whose SDL window is not one of ours goes to the foreground window instead.
    HWND target = WindowOfSdlId(e.windowID);
    if (!target) {
        target = m.foreground;
    }
    int vk = VirtualKeyOf(e.keysym.scancode, e.keysym.sym);
    unsigned scan = ScanCodeOf(e.keysym.scancode);
    // Must be read before SetKey changes the entry, because bit 30 of lParam reports the state
    // before this event.
    bool wasDown = vk > 0 && (m.keys[vk] & 0x80);
    SetKey(vk, down);
    // The tables give one code for both sides, so the sided codes are recorded separately for
    // GetKeyState(VK_LSHIFT) and the like. Messages still carry the neutral code.
    switch (e.keysym.scancode) {
    case SDL_SCANCODE_LSHIFT: SetKey(VK_LSHIFT, down); break;
    case SDL_SCANCODE_RSHIFT: SetKey(VK_RSHIFT, down); break;
    case SDL_SCANCODE_LCTRL: SetKey(VK_LCONTROL, down); break;
    case SDL_SCANCODE_RCTRL: SetKey(VK_RCONTROL, down); break;
    case SDL_SCANCODE_LALT: SetKey(VK_LMENU, down); break;
    case SDL_SCANCODE_RALT: SetKey(VK_RMENU, down); break;
    default: break;
    }
    // Tested only after the key state is updated, so GetKeyState follows the key even when no
    // window can receive a message.
    if (!target || vk == 0) {
        return;
    }
    bool alt = (e.keysym.mod & KMOD_ALT) != 0;
    // Packs the repeat count 1 in the low word, the scan code in bits 16 to 23, then the flags: 24
    // extended, 29 Alt, 30 previously down, 31 released. The first press of Up (scan 0xE048) gives
    // 0x01480001 and its release 0xC1480001.
    LPARAM lParam = 1 | static_cast<LPARAM>((scan & 0xFF) << 16);
    if ((scan >> 8) == 0xE0) lParam |= 1 << 24;
    if (alt) lParam |= 1 << 29;
    if (down ? wasDown : true) lParam |= 1 << 30;
    if (!down) lParam |= static_cast<LPARAM>(1u << 31);
    // VK_MENU is tested by itself because Alt's own release can arrive with the Alt modifier
    // already cleared. F10 is a system key even without Alt, as on Windows.
    bool system = alt || vk == VK_F10 || vk == VK_MENU;
    UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    PostInput(target, message, static_cast<WPARAM>(vk), lParam);
}

void OnMouseMotion(const SDL_MouseMotionEvent& e) {
    MessageState& m = M();
    if (m.mouseSink) {
        // A sink gets relative movement, which continues when the pointer is held in place.
        // Windows get positions.
        m.mouseSink->OnMouseMotion(e.xrel, e.yrel);
        return;
    }
    HWND target = WindowOfSdlId(e.windowID);
    Window* w = Find(target);
    if (!w) {
        return;
    }
    POINT p{e.x, e.y};
    ClientToScreen(target, &p);
    // Stored before anything is sent or posted, since PostInput stamps this point into the
    // message.
    m.cursor = p;
    Send(w, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    // The WM_SETCURSOR handler ran synchronously and may have destroyed the window, so w is not
    // used again and the handle is looked up afresh.
    if (Find(target)) {
        PostInput(target, WM_MOUSEMOVE, MouseKeys(), MAKELPARAM(e.x, e.y));
    }
}

void OnMouseButton(const SDL_MouseButtonEvent& e) {
    MessageState& m = M();
    bool down = e.type == SDL_MOUSEBUTTONDOWN;
    // Numbers the buttons 0 left, 1 right, 2 middle, 3 and 4 for the extra ones, and -1 for
    // others. A sink receives 0 to 4; windows receive 0 to 2, which also index kDown and kUp
    // below.
    int index = e.button == SDL_BUTTON_LEFT ? 0 : e.button == SDL_BUTTON_RIGHT ? 1 : e.button == SDL_BUTTON_MIDDLE ? 2
              : e.button == SDL_BUTTON_X1 ? 3 : e.button == SDL_BUTTON_X2 ? 4 : -1;
    if (m.mouseSink) {
        if (index >= 0) {
            m.mouseSink->OnMouseButton(index, down);
        }
        return;
    }
    HWND target = WindowOfSdlId(e.windowID);
    Window* w = Find(target);
    if (!w || index < 0 || index > 2) {
        return;
    }
    static const UINT kDown[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    static const UINT kUp[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
    if (down) {
        // A click activates the top-level window under it, as on Windows.
        HWND top = TopLevelOf(target);
        if (top != m.foreground) {
            SetForeground(top);
        }
    }
    // SetForeground sends activation messages, and a window procedure may have destroyed the
    // target while handling them.
    if (Find(target)) {
        PostInput(target, down ? kDown[index] : kUp[index], MouseKeys(), MAKELPARAM(e.x, e.y));
    }
}

void OnMouseWheel(const SDL_MouseWheelEvent& e) {
    MessageState& m = M();
    // SDL reports a flipped wheel with its sign reversed; negating it restores the usual
    // direction.
    int notches = e.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.y : e.y;
    if (m.mouseSink) {
        if (notches) {
            m.mouseSink->OnMouseWheel(notches);
        }
        return;
    }
    HWND target = WindowOfSdlId(e.windowID);
    if (!Find(target) || !notches) {
        return;
    }
    int x = 0, y = 0;
    // WM_MOUSEWHEEL carries screen coordinates, unlike the button messages, which carry client
    // ones. Subtracting the desktop origin turns SDL's global position into ours.
    SDL_GetGlobalMouseState(&x, &y);
    POINT origin = DesktopOrigin();
    // The high word holds the distance in units of WHEEL_DELTA (120): two notches towards the user
    // give -240, stored as 0xFF10. The low word holds the key flags.
    PostInput(target, WM_MOUSEWHEEL, MAKEWPARAM(MouseKeys(), notches * WHEEL_DELTA),
              MAKELPARAM(x - origin.x, y - origin.y));
}

// The foreground after focus events: the X input focus decides, so stale or reordered SDL focus events
// between two of our windows never look like the application losing the foreground.
HWND ResolveFocus(HWND sdlSaid) {
    Display* d = XDisplay();
    if (!d) {
        return sdlSaid;
    }
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    // Focus values 0 and 1 are X's None and PointerRoot, not windows. The focus may sit on a
    // window inside one of ours, so the loop climbs through parents, at most 8 of them, until it
    // meets a window we know.
    for (int depth = 0; focus > 1 && depth < 8; ++depth) {
        if (Window* w = FindByXWindow(focus)) {
            return TopLevelOf(w->handle);
        }
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(d, focus, &root, &parent, &children, &count)) {
            break;
        }
        // Xlib allocates the child list even though only the parent is wanted.
        if (children) {
            XFree(children);
        }
        // Reaching the root means none of our windows contains the focus, so SDL's answer stands.
        if (parent == root) {
            break;
        }
        focus = parent;
    }
    return sdlSaid;
}

// Focus events are only noted through the two pointers. PumpEvents acts on them once the whole
// batch is read, so a switch between two of our windows is handled as one change.
void OnWindowEvent(const SDL_WindowEvent& e, bool* focusEvent, HWND* sdlFocus) {
    HWND target = WindowOfSdlId(e.windowID);
    Window* w = Find(target);
    if (!w) {
        return;
    }
    switch (e.event) {
    case SDL_WINDOWEVENT_EXPOSED:
        InvalidateRect(target, nullptr, FALSE);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        // Sent as a system command first, so the window procedure can refuse it. DefWindowProcA
        // turns it into WM_CLOSE, and that into DestroyWindow.
        Send(w, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        *focusEvent = true;
        *sdlFocus = TopLevelOf(target);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        *focusEvent = true;
        // Clears the note only if it still names the window losing focus. If B's gain is read
        // before A's loss, B remains.
        if (*sdlFocus == TopLevelOf(target)) {
            *sdlFocus = nullptr;
        }
        break;
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
        // The old geometry is kept because SDL may report a move or size that changes nothing, and
        // then no message should go out.
        int oldW = w->clientWidth, oldH = w->clientHeight;
        RECT oldRect = w->windowRect;
        UpdateGeometryFromSdl(w);
        if (oldW != w->clientWidth || oldH != w->clientHeight) {
            InvalidateRect(target, nullptr, TRUE);
            Send(w, WM_SIZE, 0, MAKELPARAM(w->clientWidth, w->clientHeight));
        } else if (oldRect.left != w->windowRect.left || oldRect.top != w->windowRect.top) {
            // WM_MOVE carries the corner of the client area, hence the offset added to the
            // window's corner. It is sent only when the size stayed the same.
            Send(w, WM_MOVE, 0,
                 MAKELPARAM(w->windowRect.left + w->clientOffset.x, w->windowRect.top + w->clientOffset.y));
        }
        break;
    }
    case SDL_WINDOWEVENT_MINIMIZED: w->minimized = true; break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED: w->minimized = false; break;
    default: break;
    }
}

void PumpX() {
    Display* d = XDisplay();
    if (!d) {
        return;
    }
    // XPending reports what is already queued, so XNextEvent never blocks here.
    while (XPending(d) > 0) {
        XEvent event;
        XNextEvent(d, &event);
        if (event.type == DestroyNotify) {
            DestroyFromX(event.xdestroywindow.window);
        } else if (event.type == Expose && event.xexpose.count == 0) {
            // X splits an exposure into several events and counts down to 0; acting on the last
            // gives one invalidation for the series, and it covers the whole window anyway.
            if (Window* w = FindByXWindow(event.xexpose.window)) {
                InvalidateRect(w->handle, nullptr, FALSE);
            }
        } else if (event.type == ConfigureNotify) {
            // Only windows marked ownXChild take their size from X here; OnWindowEvent handles the
            // geometry SDL reports.
            if (Window* w = FindByXWindow(event.xconfigure.window); w && w->ownXChild) {
                // ConfigureNotify also arrives for plain moves, which must not cause a WM_SIZE or
                // a repaint.
                if (w->clientWidth != event.xconfigure.width || w->clientHeight != event.xconfigure.height) {
                    w->clientWidth = event.xconfigure.width;
                    w->clientHeight = event.xconfigure.height;
                    w->windowRect.right = w->windowRect.left + w->clientWidth;
                    w->windowRect.bottom = w->windowRect.top + w->clientHeight;
                    InvalidateRect(w->handle, nullptr, TRUE);
                    Send(w, WM_SIZE, 0, MAKELPARAM(w->clientWidth, w->clientHeight));
                }
            }
        }
    }
}

// A null filter accepts any window, and the range 0, 0 accepts any message. Otherwise both ends of
// the range are included.
bool FilterMatches(HWND filter, HWND window, UINT first, UINT last, UINT message) {
    if (filter && window != filter) {
        return false;
    }
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

// WM_PAINT for the first window of this thread that needs painting.
bool TakePaint(MSG* out, HWND filter, UINT first, UINT last) {
    MessageState& m = M();
    if (!m.paintPending) {
        return false;
    }
    DWORD self = CurrentThreadId();
    bool any = false;
    Window* found = FirstWindow([&](Window* w) {
        if (!w->needsPaint || w->destroying) {
            return false;
        }
        // Set before the thread and filter tests, so a window that needs painting but does not
        // suit this call still keeps paintPending true for a later one.
        any = true;
        return w->threadId == self && FilterMatches(filter, w->handle, first, last, WM_PAINT);
    });
    if (found) {
        *out = MSG{found->handle, WM_PAINT, 0, 0, static_cast<DWORD>(Now()), m.cursor};
        // needsPaint stays set here, so the same WM_PAINT is offered again until the window is
        // painted or DispatchMessageA clears it.
        return true;
    }
    m.paintPending = any;
    return false;
}

bool TakeTimer(MSG* out, HWND filter, UINT first, UINT last, bool remove) {
    MessageState& m = M();
    // Passes no window, so only the message range is tested here; the window filter is applied
    // further down.
    if (m.timerCount == 0 || !FilterMatches(nullptr, nullptr, first, last, WM_TIMER)) {
        return false;
    }
    unsigned long long now = Now();
    DWORD self = CurrentThreadId();
    auto fire = [&](Timer& t, HWND window) {
        *out = MSG{window, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), static_cast<DWORD>(now), m.cursor};
        if (remove) {
            // Counted from now rather than from the missed due time, so late ticks merge. A 50 ms
            // timer due at 1000 and polled at 1180 fires once and is next due at 1230. A peek
            // without removal leaves it due.
            t.due = now + std::max<UINT>(t.elapse, 10);
        }
        return true;
    };
    // These timers belong to no window, so a call that filters by window must not see them.
    // Without a filter they come before window timers.
    if (!filter) {
        for (Timer& t : m.threadTimers) {
            if (t.due <= now) {
                return fire(t, nullptr);
            }
        }
    }
    Timer* due = nullptr;
    Window* owner = FirstWindow([&](Window* w) {
        if (w->threadId != self || w->destroying || (filter && w->handle != filter)) {
            return false;
        }
        for (Timer& t : w->timers) {
            if (t.due <= now) {
                due = &t;
                return true;
            }
        }
        return false;
    });
    return owner && due ? fire(*due, owner->handle) : false;
}

bool IsVideoThread() { return VideoReady() && M().videoThread == CurrentThreadId(); }

// A process asked to end closes as a Windows program asked to end does: WM_CLOSE to each of its windows that
// no other window of ours contains, then WM_QUIT for a program that keeps its windows.
void CloseForTermination() {
    const DWORD self = CurrentThreadId();
    for (Window* w : AllWindows()) {
        if (w->threadId != self || w->destroying || ((w->style & WS_CHILD) && Find(w->parent))) {
            continue;
        }
        // Posted rather than sent, so the program handles each close in its own loop and can still
        // refuse it.
        PostToThreadQueue(self, MSG{w->handle, WM_CLOSE, 0, 0, static_cast<DWORD>(Now()), M().cursor});
    }
    PostToThreadQueue(self, MSG{nullptr, WM_QUIT, 0, 0, static_cast<DWORD>(Now()), M().cursor});
}

}  // namespace

// Calls the window procedure directly on the current thread, without the queue. The procedure may
// destroy the window, so a caller must not use w afterwards without finding it again. A missing
// window or procedure gives 0.
LRESULT Send(Window* w, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!w || !w->proc) {
        return 0;
    }
    return w->proc(w->handle, message, wParam, lParam);
}

// Queues for the thread that owns the window, whichever thread calls. If the window has gone, the
// input is dropped.
void PostInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = Find(window);
    if (!w) {
        return;
    }
    MSG msg{window, message, wParam, lParam, static_cast<DWORD>(Now()), M().cursor};
    PostToThreadQueue(w->threadId, msg);
}

HWND Foreground() {
    HWND f = M().foreground;
    return Find(f) ? f : nullptr;
}

// Tells the old window, then all top-level windows if the application itself changed state, then
// the new window, then the listeners. PumpEvents passes takeFocus as false because it is reporting
// a focus change that has already happened.
void SetForeground(HWND window, bool takeFocus) {
    MessageState& m = M();
    if (window && !Find(window)) {
        window = nullptr;
    }
    HWND previous = Find(m.foreground) ? m.foreground : nullptr;
    if (takeFocus && window) {
        Window* w = Find(window);
        if (w->sdl && w->visible && !w->ownXChild) {
            SDL_SetWindowInputFocus(w->sdl);
        }
    }
    // Nothing changed, so no messages are sent. The store still matters: it replaces the handle of
    // a destroyed window with null.
    if (previous == window) {
        m.foreground = window;
        return;
    }
    // Stored before the messages go out, so a window procedure that asks for the foreground sees
    // the new one.
    m.foreground = window;
    if (previous) {
        Send(Find(previous), WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(window));
    }
    // True when exactly one of the two is null. Going from window A to window B skips this block;
    // going from none to B, or from A to none, enters it.
    if (!previous != !window) {
        // The application itself became active or inactive: every top-level window of ours hears it.
        std::vector<HWND> tops;
        for (Window* w : AllWindows()) {
            if (!(w->style & WS_CHILD) && !w->destroying) {
                tops.push_back(w->handle);
            }
        }
        // By handle: a window procedure may destroy windows while it hears the change.
        for (HWND top : tops) {
            if (Window* w = Find(top)) {
                Send(w, WM_ACTIVATEAPP, window ? TRUE : FALSE, 0);
            }
        }
    }
    // Looked up again because the handlers called above may have destroyed the new window.
    if (window && Find(window)) {
        Send(Find(window), WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(previous));
    }
    // A copy, so a listener may add or remove listeners during its call without upsetting this
    // loop.
    std::vector<Listener> listeners = m.listeners;
    for (const Listener& l : listeners) {
        l.function(l.context, Find(window) ? window : nullptr);
    }
    // Whether the pointer is held depends on having a foreground window, so the cursor is worked
    // out again.
    ApplyCursor();
}

void ForgetWindow(HWND window) {
    MessageState& m = M();
    if (m.foreground == window) {
        m.foreground = nullptr;
    }
    if (Window* w = Find(window)) {
        // The count must drop before the list is cleared, while its size is still known.
        m.timerCount -= static_cast<int>(w->timers.size());
        w->timers.clear();
    }
    gdi::DropWindowSurface(window);
    MSG dropped;
    // Removes queued messages one at a time until none matches this window, so they are not
    // retrieved later with a dead handle.
    while (TakeThreadMessage(&dropped, window, 0, 0, true)) {
    }
}

// Needed whenever a window's needsPaint is set; without it TakePaint would not look at the
// windows.
void MarkPaintPending() { M().paintPending = true; }

// Clears the foreground without WM_ACTIVATE or WM_ACTIVATEAPP; only the listeners are told.
void DropForeground() {
    MessageState& m = M();
    if (!m.foreground) {
        return;
    }
    m.foreground = nullptr;
    std::vector<Listener> listeners = m.listeners;
    for (const Listener& l : listeners) {
        l.function(l.context, nullptr);
    }
    ApplyCursor();
}

// Must run on the thread that is to pump events, because PumpEvents does nothing on any other.
void NoteVideoThread() { M().videoThread = CurrentThreadId(); }

void PumpEvents() {
    if (!IsVideoThread()) {
        return;
    }
    bool focusEvent = false;
    // Starts from the present foreground, so a lone focus loss of that window turns it into null.
    HWND sdlFocus = M().foreground;
    SDL_Event e;
    // Gathers new events into SDL's queue; the SDL_PeepEvents loop only takes out what is already
    // there.
    SDL_PumpEvents();
    // Bounded, so a flood of motion events cannot keep one call from returning.
    for (int n = 0; n < 512 && SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0; ++n) {
        switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: OnKey(e.key); break;
        case SDL_MOUSEMOTION: OnMouseMotion(e.motion); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: OnMouseButton(e.button); break;
        case SDL_MOUSEWHEEL: OnMouseWheel(e.wheel); break;
        case SDL_WINDOWEVENT: OnWindowEvent(e.window, &focusEvent, &sdlFocus); break;
        default: break;
        }
    }
    PumpX();
    // Runs after both queues are read, so the last word on focus counts and not each step on the
    // way.
    if (focusEvent) {
        SetForeground(ResolveFocus(sdlFocus), false);
    }
    if (!M().terminationClosed && TerminationRequested()) {
        // Set first and never cleared, so later pumps do not post the closing messages again.
        M().terminationClosed = true;
        CloseForTermination();
    }
}

}  // namespace plat::user

using namespace plat::user;
using UWindow = plat::user::Window;

namespace plat {

// A null sink ends the capture and clears the window with it.
void CaptureKeyboard(HWND window, InputSink* sink) {
    M().keyboardSink = sink;
    M().keyboardWindow = sink ? window : nullptr;
}

void CaptureMouse(HWND window, InputSink* sink) {
    M().mouseSink = sink;
    M().mouseWindow = sink ? window : nullptr;
    // ApplyCursor asks MouseCapture(), so the sink has to be stored before this call.
    ApplyCursor();
}

InputSink* KeyboardCapture() { return M().keyboardSink; }
InputSink* MouseCapture() { return M().mouseSink; }

// Tokens start at 1, which leaves 0 free to mean that no listener was added.
int AddForegroundListener(ForegroundListener listener, void* context) {
    if (!listener) {
        return 0;
    }
    int token = M().nextToken++;
    M().listeners.push_back(Listener{token, listener, context});
    return token;
}

// An unknown token, including 0, removes nothing.
void RemoveForegroundListener(int token) {
    auto& l = M().listeners;
    l.erase(std::remove_if(l.begin(), l.end(), [token](const Listener& x) { return x.token == token; }), l.end());
}

}  // namespace plat

extern "C" {

BOOL WINAPI PeekMessageA(LPMSG msg, HWND window, UINT first, UINT last, UINT remove) {
    if (!msg) {
        return FALSE;
    }
    PumpEvents();
    bool take = (remove & PM_REMOVE) != 0;
    if (plat::TakeThreadMessage(msg, window, first, last, take)) {
        return TRUE;
    }
    // WM_QUIT is retrieved whatever the message range says.
    if ((first || last) && plat::TakeThreadMessage(msg, window, WM_QUIT, WM_QUIT, take)) {
        return TRUE;
    }
    // Reached only when no posted message matched, so painting waits behind input, and timers wait
    // behind painting.
    if (TakePaint(msg, window, first, last)) {
        return TRUE;
    }
    return TakeTimer(msg, window, first, last, take) ? TRUE : FALSE;
}

BOOL WINAPI GetMessageA(LPMSG msg, HWND window, UINT first, UINT last) {
    if (!msg) {
        // -1 is the Windows error result and is not FALSE, so it cannot be taken for WM_QUIT.
        return -1;
    }
    for (;;) {
        if (PeekMessageA(msg, window, first, last, PM_REMOVE)) {
            return msg->message == WM_QUIT ? FALSE : TRUE;
        }
        // Short waits keep SDL events and timers flowing while nothing is posted.
        plat::WaitThreadQueue(VideoReady() ? 5 : 50);
    }
}

BOOL WINAPI WaitMessage(void) {
    MSG msg;
    // Peeks without removing, so the message that ends the wait is still there for the next
    // GetMessageA.
    while (!PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        plat::WaitThreadQueue(VideoReady() ? 5 : 50);
    }
    return TRUE;
}

BOOL WINAPI TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) {
        return FALSE;
    }
    int vk = static_cast<int>(msg->wParam);
    bool shift = (M().keys[VK_SHIFT] & 0x80) != 0;
    int ch = 0;
    if (vk >= 'A' && vk <= 'Z') {
        bool caps = (M().keys[VK_CAPITAL] & 1) != 0;
        // Shift and Caps Lock cancel each other: either alone gives 'A' (0x41), both or neither
        // give 'a' (0x61).
        ch = (shift != caps) ? vk : vk - 'A' + 'a';
    } else if (vk >= '0' && vk <= '9' && !shift) {
        // Digits with Shift held fall through and produce no character, since the symbol depends
        // on the layout.
        ch = vk;
    } else if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) {
        ch = '0' + (vk - VK_NUMPAD0);
    } else if (vk == VK_SPACE || vk == VK_RETURN || vk == VK_BACK || vk == VK_ESCAPE || vk == VK_TAB) {
        // These virtual keys have the same values as their characters, for example VK_RETURN and
        // carriage return are both 13.
        ch = vk;
    }
    if (!ch) {
        return FALSE;
    }
    UINT message = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    MSG out{msg->hwnd, message, static_cast<WPARAM>(ch), msg->lParam, msg->time, msg->pt};
    // The character is queued, not delivered here, so the loop retrieves it after the key message
    // it is now handling.
    if (UWindow* w = Find(msg->hwnd)) {
        plat::PostToThreadQueue(w->threadId, out);
    } else {
        plat::PostToThreadQueue(plat::CurrentThreadId(), out);
    }
    return TRUE;
}

LRESULT WINAPI DispatchMessageA(const MSG* msg) {
    if (!msg) {
        return 0;
    }
    // A timer with its own procedure bypasses the window procedure, so this also works for timers
    // without a window.
    if (msg->message == WM_TIMER && msg->lParam) {
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, static_cast<DWORD>(Now()));
        return 0;
    }
    UWindow* w = Find(msg->hwnd);
    if (!w || w->destroying) {
        return 0;
    }
    LRESULT result = Send(w, msg->message, msg->wParam, msg->lParam);
    if (msg->message == WM_PAINT) {
        // A window procedure that does not paint must not get WM_PAINT for ever.
        if (UWindow* still = Find(msg->hwnd)) {
            still->needsPaint = false;
        }
    }
    return result;
}

LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Handles owned by another window kind are routed to it first; only the rest are looked up
    // among our windows.
    if (plat::WindowKind* kind = plat::WindowKindOf(window)) {
        return kind->Send(window, message, wParam, lParam);
    }
    UWindow* w = Find(window);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return Send(w, message, wParam, lParam);
}

LRESULT WINAPI CallWindowProcA(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(window, message, wParam, lParam) : 0;
}

// A null window posts to the calling thread's own queue; otherwise the message goes to the thread
// that owns the window.
BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG msg{window, message, wParam, lParam, 0, POINT{0, 0}};
    if (!window) {
        return plat::PostToThreadQueue(plat::CurrentThreadId(), msg) ? TRUE : FALSE;
    }
    UWindow* w = Find(window);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return plat::PostToThreadQueue(w->threadId, msg) ? TRUE : FALSE;
}

void WINAPI PostQuitMessage(int exitCode) {
    // The exit code travels in wParam, where the program reads it after GetMessageA returns FALSE.
    MSG msg{nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0, 0, POINT{0, 0}};
    plat::PostToThreadQueue(plat::CurrentThreadId(), msg);
}

LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    UWindow* w = Find(window);
    if (!w) {
        return 0;
    }
    switch (message) {
    case WM_NCCREATE: return TRUE;
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_SYSCOMMAND:
        // Windows keeps the low four bits of the command for itself, so they are masked off:
        // 0xF063 still compares equal to SC_CLOSE (0xF060).
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            Send(w, WM_CLOSE, 0, 0);
        } else if ((wParam & 0xFFF0) == SC_MINIMIZE) {
            ShowWindow(window, SW_MINIMIZE);
        } else if ((wParam & 0xFFF0) == SC_RESTORE) {
            ShowWindow(window, SW_RESTORE);
        }
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(window, &ps);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        if (!w->background) {
            // 0 reports that the background was not erased, which is the case for a class without
            // a brush.
            return 0;
        }
        RECT r{0, 0, w->clientWidth, w->clientHeight};
        FillRect(reinterpret_cast<HDC>(wParam), &r, w->background);
        return 1;
    }
    case WM_SETCURSOR:
        // wParam names the window under the pointer; the class cursor is set only for this
        // window's own client area.
        if (LOWORD(lParam) == HTCLIENT && reinterpret_cast<HWND>(wParam) == window) {
            SetCursor(w->classCursor);
            return TRUE;
        }
        return FALSE;
    case WM_SYSKEYDOWN:
        // Bit 29 is the Alt flag that OnKey sets. F4 without it does not close the window.
        if (wParam == VK_F4 && (lParam & (1 << 29))) {
            Send(w, WM_SYSCOMMAND, SC_CLOSE, 0);  // Alt+F4
        }
        return 0;
    case WM_MOUSEACTIVATE: return 1;  // MA_ACTIVATE
    case WM_NCHITTEST: return HTCLIENT;
    case WM_GETTEXT: return GetWindowTextA(window, reinterpret_cast<LPSTR>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->title.size());
    case WM_SETTEXT: return SetWindowTextA(window, reinterpret_cast<LPCSTR>(lParam));
    default: return 0;
    }
}

UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    MessageState& m = M();
    std::vector<Timer>* timers = nullptr;
    if (window) {
        UWindow* w = Find(window);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        timers = &w->timers;
    } else {
        timers = &m.threadTimers;
        static UINT_PTR nextId = 0x7000;
        // The caller's id is ignored for a timer without a window and a fresh one is returned,
        // starting at 0x7001. KillTimer needs that returned value.
        id = ++nextId;
    }
    elapse = std::max<UINT>(elapse, 10);  // USER_TIMER_MINIMUM
    for (Timer& t : *timers) {
        // Setting an existing id restarts that timer in place, so timerCount must not grow.
        if (t.id == id) {
            t.elapse = elapse;
            t.proc = proc;
            t.due = Now() + elapse;
            return window ? 1 : id;
        }
    }
    timers->push_back(Timer{id, elapse, proc, Now() + elapse});
    ++m.timerCount;
    return window ? 1 : id;
}

BOOL WINAPI KillTimer(HWND window, UINT_PTR id) {
    MessageState& m = M();
    // A null window selects the windowless timers; a handle that is no longer valid selects
    // nothing and the call fails.
    std::vector<Timer>* timers = window ? (Find(window) ? &Find(window)->timers : nullptr) : &m.threadTimers;
    if (!timers) {
        return FALSE;
    }
    for (auto it = timers->begin(); it != timers->end(); ++it) {
        if (it->id == id) {
            timers->erase(it);
            --m.timerCount;
            return TRUE;
        }
    }
    return FALSE;
}

SHORT WINAPI GetKeyState(int vk) {
    if (vk <= 0 || vk > 255) {
        return 0;
    }
    unsigned char k = M().keys[vk];
    // The down bit moves to the sign bit, so a held key reads as negative: 0x81 becomes 0x8001.
    // The toggle stays in bit 0.
    return static_cast<SHORT>(((k & 0x80) ? 0x8000 : 0) | (k & 1));
}

// Reads the same table as GetKeyState, so it changes only as events are pumped; the toggle bit is
// masked off.
SHORT WINAPI GetAsyncKeyState(int vk) { return static_cast<SHORT>(GetKeyState(vk) & 0x8000); }

}  // extern "C"
