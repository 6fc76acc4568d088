// The saver's windows and their window procedure: which messages stop the saver in which mode.
#include "saver/SaverShell.h"

namespace {

const char WindowClassName[] = "D3DSaverWndClass";

// Mouse moves to a new position beyond this many stop the saver.
constexpr int MouseMovesTolerated = 5;

}  // namespace

// Needs the monitor list from EnumerateMonitors, and theShell set beforehand if HandleMessage is
// to see the messages sent while CreateWindowExA is still running. A mode that opens no window
// ends in E_FAIL, provided mainWindow was null on entry.
HRESULT SaverShell::OpenWindows() {
    WNDCLASSA windowClass = {};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = StaticWindowProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(108));
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = WindowClassName;
    RegisterClassA(&windowClass);

    if (mode == ModePreview) {
        // Without a parent to live in there is no preview window at all.
        RECT parentRect;
        if (parentWindow != nullptr && GetClientRect(parentWindow, &parentRect)) {
            const DWORD style = WS_VISIBLE | WS_CHILD;
            AdjustWindowRect(&parentRect, style, FALSE);
            mainWindow = CreateWindowExA(0, WindowClassName, windowTitle, style, parentRect.left, parentRect.top,
                                         parentRect.right - parentRect.left, parentRect.bottom - parentRect.top,
                                         parentWindow, nullptr, instance, nullptr);
        }
    } else if (mode == ModeFullScreen) {
        for (unsigned m = 0; m < monitorCount; ++m) {
            MonitorRecord& record = monitors[m];
            // A null monitor marks a display that is off the desktop, with no area to cover.
            if (record.monitor == nullptr) {
                continue;
            }
            // mainWindow is still null for the first window, which therefore has no owner. Later
            // windows are owned by that first one, so destroying it destroys them too.
            HWND window = CreateWindowExA(WS_EX_TOPMOST, WindowClassName, windowTitle, WS_VISIBLE | WS_POPUP,
                                          record.rect.left, record.rect.top, record.rect.right - record.rect.left,
                                          record.rect.bottom - record.rect.top, mainWindow, nullptr, instance,
                                          nullptr);
            if (window == nullptr) {
                return E_FAIL;
            }
            if (mainWindow == nullptr) {
                mainWindow = window;
            }
            record.window = window;
        }
    } else if (mode == ModeTest) {
        const DWORD style = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
        // This is the wanted client area, 600 x 400. AdjustWindowRect widens it by the caption and
        // borders, so the drawing area keeps that size.
        RECT rect = {50, 50, 650, 450};
        AdjustWindowRect(&rect, style, FALSE);
        mainWindow = CreateWindowExA(0, WindowClassName, windowTitle, style, rect.left, rect.top,
                                     rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, instance,
                                     nullptr);
    }
    // A single window serves these two modes, so it is filed under the first monitor record
    // whichever screen it is on.
    if ((mode == ModePreview || mode == ModeTest) && mainWindow != nullptr) {
        monitors[0].window = mainWindow;
        GetClientRect(mainWindow, &renderRect);
    }
    return mainWindow == nullptr ? E_FAIL : S_OK;
}

LRESULT CALLBACK SaverShell::StaticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages can still arrive while the process winds down, after the shell object is gone.
    if (theShell == nullptr) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    return theShell->HandleMessage(window, message, wParam, lParam);
}

// Cases that break still reach DefWindowProcA; those that return keep the message from it.
LRESULT SaverShell::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // In full-screen mode every window sends this as it goes, so Quit can be called several times.
    case WM_DESTROY:
        Quit();
        break;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        if (dc != nullptr) {
            if (mode == ModePreview && !errorPending) {
                RECT client;
                GetClientRect(window, &client);
                FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            } else {
                PaintMessage(window, dc);
            }
        }
        EndPaint(window, &paint);
        return 0;
    }
    // Returning 1 claims the background is already erased, which keeps the black class brush from
    // wiping the picture in a window an adapter renders to. During the password check the normal
    // erase goes ahead.
    case WM_ERASEBKGND:
        if (!checkingPassword) {
            for (unsigned s = 0; s < screenCount; ++s) {
                if (screens[s].adapterIndex < adapterCount && adapters[screens[s].adapterIndex]->window == window) {
                    return 1;
                }
            }
        }
        break;
    // A zero wParam means the application is losing activation to another one.
    case WM_ACTIVATEAPP:
        if (wParam == 0 && mode != ModeTest) {
            RequestStop();
        }
        break;
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        if (mode != ModeTest) {
            RequestStop();
        }
        break;
    // Returning 1 ends cursor processing; DefWindowProcA would otherwise bring back the class
    // arrow. The arrow is wanted while the password is being checked.
    case WM_SETCURSOR:
        if (mode == ModeFullScreen && !checkingPassword) {
            SetCursor(nullptr);
            return 1;
        }
        break;
    // Swallowing these commands in full-screen mode keeps DefWindowProcA from closing the window,
    // switching away from it or starting a screen saver.
    case WM_SYSCOMMAND:
        if (mode == ModeFullScreen) {
            // The low four bits of the command are the system's own.
            switch (wParam & 0xFFF0) {
            case SC_CLOSE:
            case SC_NEXTWINDOW:
            case SC_PREVWINDOW:
            case SC_SCREENSAVE:
                return 0;
            default:
                break;
            }
        }
        break;
    case WM_MOUSEMOVE:
        if (mode != ModeTest) {
            // The coordinates are signed 16-bit values, so 0xFFFF has to become -1 and not 65535.
            const LONG x = static_cast<SHORT>(LOWORD(lParam));
            const LONG y = static_cast<SHORT>(HIWORD(lParam));
            // Windows also sends this message when the pointer has not moved, so only a changed
            // position counts. Five changes are tolerated and the sixth stops the saver.
            if (x != lastMousePosition.x || y != lastMousePosition.y) {
                lastMousePosition.x = x;
                lastMousePosition.y = y;
                mouseMoveCount += 1;
                if (mouseMoveCount > MouseMovesTolerated) {
                    RequestStop();
                }
            }
        }
        break;
    case WM_POWERBROADCAST:
        // A suspend stops the saver only when no password check is set up; otherwise the saver
        // keeps running through it.
        if (wParam == PBT_APMSUSPEND && verifyPassword == nullptr) {
            RequestStop();
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
