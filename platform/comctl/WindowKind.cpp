// The window functions of the user layer, for dialogs and their controls too. The user layer owns windows
// over SDL2 and knows nothing of our GTK dialogs, so the link routes its SendMessageA, EnableWindow,
// ShowWindow, IsWindow, IsWindowVisible, SetWindowTextA, GetWindowTextA, GetParent and MessageBoxA through
// here (ld --wrap); a handle that is not a dialog or control goes on to the user layer unchanged. Also here:
// message boxes owned by a dialog, shown over it with GTK.
#include <algorithm>
#include <string>

#include "comctl/ComctlState.h"
#include "comctl/ComctlTestHooks.h"

extern "C" {
LRESULT WINAPI __real_SendMessageA(HWND, UINT, WPARAM, LPARAM);
BOOL WINAPI __real_EnableWindow(HWND, BOOL);
BOOL WINAPI __real_ShowWindow(HWND, int);
BOOL WINAPI __real_IsWindow(HWND);
BOOL WINAPI __real_IsWindowVisible(HWND);
BOOL WINAPI __real_SetWindowTextA(HWND, LPCSTR);
int WINAPI __real_GetWindowTextA(HWND, LPSTR, int);
HWND WINAPI __real_GetParent(HWND);
int WINAPI __real_MessageBoxA(HWND, LPCSTR, LPCSTR, UINT);
}

namespace plat::comctl {
namespace {

std::function<int(HWND, const std::string&, const std::string&, UINT)>& MessageBoxAnswer() {
    static auto* answer = new std::function<int(HWND, const std::string&, const std::string&, UINT)>;
    return *answer;
}

int DialogMessageBox(Dialog* owner, LPCSTR text, LPCSTR caption, UINT type) {
    const std::string body = text ? text : "";
    const std::string title = caption ? caption : "Error";
    if (MessageBoxAnswer()) return MessageBoxAnswer()(owner->handle, body, title, type);
    GtkMessageType kind = GTK_MESSAGE_INFO;
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: kind = GTK_MESSAGE_ERROR; break;
    case MB_ICONEXCLAMATION: kind = GTK_MESSAGE_WARNING; break;
    case MB_ICONQUESTION: kind = GTK_MESSAGE_QUESTION; break;
    default: break;
    }
    GtkWidget* box = gtk_message_dialog_new(GTK_WINDOW(owner->window), GTK_DIALOG_MODAL, kind, GTK_BUTTONS_NONE,
                                            "%s", AnsiToUtf8(body).c_str());
    gtk_window_set_title(GTK_WINDOW(box), AnsiToUtf8(title).c_str());
    struct Choice {
        int id;
        const char* label;
    };
    std::vector<Choice> choices;
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: choices = {{IDOK, "OK"}, {IDCANCEL, "Cancel"}}; break;
    case MB_ABORTRETRYIGNORE: choices = {{IDABORT, "_Abort"}, {IDRETRY, "_Retry"}, {IDIGNORE, "_Ignore"}}; break;
    case MB_YESNOCANCEL: choices = {{IDYES, "_Yes"}, {IDNO, "_No"}, {IDCANCEL, "Cancel"}}; break;
    case MB_YESNO: choices = {{IDYES, "_Yes"}, {IDNO, "_No"}}; break;
    case MB_RETRYCANCEL: choices = {{IDRETRY, "_Retry"}, {IDCANCEL, "Cancel"}}; break;
    default: choices = {{IDOK, "OK"}}; break;
    }
    for (const Choice& choice : choices) gtk_dialog_add_button(GTK_DIALOG(box), choice.label, choice.id);
    const size_t defaultIndex = std::min<size_t>((type & MB_DEFMASK) >> 8, choices.size() - 1);
    gtk_dialog_set_default_response(GTK_DIALOG(box), choices[defaultIndex].id);
    const int response = gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
    if (response > 0) return response;
    // Closed by the frame or Escape: what Cancel would answer, or OK for a box with OK alone.
    const bool hasCancel = std::any_of(choices.begin(), choices.end(), [](const Choice& c) { return c.id == IDCANCEL; });
    return hasCancel ? IDCANCEL : (type & MB_TYPEMASK) == MB_OK ? IDOK : 0;
}

}  // namespace
}  // namespace plat::comctl

using namespace plat::comctl;

extern "C" {

LRESULT WINAPI __wrap_SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (AnyDialogLive()) {
        if (Dialog* d = FindDialog(window)) return SendToDialog(d, message, wParam, lParam);
        if (Control* c = FindControl(window)) return SendToControl(c, message, wParam, lParam);
    }
    return __real_SendMessageA(window, message, wParam, lParam);
}

BOOL WINAPI __wrap_EnableWindow(HWND window, BOOL enable) {
    if (AnyDialogLive()) {
        if (Control* c = FindControl(window)) {
            const BOOL wasDisabled = !c->enabled;
            SetControlEnabled(c, enable != FALSE);
            return wasDisabled;
        }
        if (Dialog* d = FindDialog(window)) {
            const BOOL wasDisabled = !gtk_widget_get_sensitive(d->window);
            gtk_widget_set_sensitive(d->window, enable != FALSE);
            return wasDisabled;
        }
    }
    return __real_EnableWindow(window, enable);
}

BOOL WINAPI __wrap_ShowWindow(HWND window, int command) {
    if (AnyDialogLive()) {
        if (Control* c = FindControl(window)) {
            const BOOL wasVisible = c->visible;
            SetControlVisible(c, command != SW_HIDE);
            return wasVisible;
        }
        if (Dialog* d = FindDialog(window)) {
            const BOOL wasVisible = gtk_widget_get_visible(d->window);
            if (command == SW_HIDE) gtk_widget_hide(d->window);
            else gtk_widget_show(d->window);
            return wasVisible;
        }
    }
    return __real_ShowWindow(window, command);
}

BOOL WINAPI __wrap_IsWindow(HWND window) {
    if (AnyDialogLive() && (FindDialog(window) || FindControl(window))) return TRUE;
    return __real_IsWindow(window);
}

BOOL WINAPI __wrap_IsWindowVisible(HWND window) {
    if (AnyDialogLive()) {
        if (Control* c = FindControl(window)) return c->visible && gtk_widget_get_visible(c->dialog->window);
        if (Dialog* d = FindDialog(window)) return gtk_widget_get_visible(d->window);
    }
    return __real_IsWindowVisible(window);
}

BOOL WINAPI __wrap_SetWindowTextA(HWND window, LPCSTR text) {
    if (AnyDialogLive()) {
        if (Dialog* d = FindDialog(window)) return SendToDialog(d, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0;
        if (Control* c = FindControl(window)) return SendToControl(c, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0;
    }
    return __real_SetWindowTextA(window, text);
}

int WINAPI __wrap_GetWindowTextA(HWND window, LPSTR buffer, int size) {
    if (AnyDialogLive() && size > 0 && buffer) {
        if (Dialog* d = FindDialog(window)) {
            return static_cast<int>(SendToDialog(d, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
        }
        if (Control* c = FindControl(window)) {
            return static_cast<int>(SendToControl(c, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
        }
    }
    return __real_GetWindowTextA(window, buffer, size);
}

HWND WINAPI __wrap_GetParent(HWND window) {
    if (AnyDialogLive()) {
        if (Control* c = FindControl(window)) return c->dialog->handle;
        if (Dialog* d = FindDialog(window)) return d->owner;
    }
    return __real_GetParent(window);
}

int WINAPI __wrap_MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    if (AnyDialogLive()) {
        Dialog* d = FindDialog(owner);
        if (!d) {
            if (Control* c = FindControl(owner)) d = c->dialog;
        }
        if (d) return DialogMessageBox(d, text, caption, type);
    }
    return __real_MessageBoxA(owner, text, caption, type);
}

int WINAPI GetDlgCtrlID(HWND window) {
    if (Control* c = FindControl(window)) return c->id;
    if (FindDialog(window)) return 0;
    return static_cast<int>(GetWindowLongPtrA(window, GWLP_ID));
}

BOOL WINAPI IsWindowEnabled(HWND window) {
    if (Control* c = FindControl(window)) return c->enabled;
    if (Dialog* d = FindDialog(window)) return gtk_widget_get_sensitive(d->window);
    if (!IsWindow(window)) return FALSE;
    return (GetWindowLongA(window, GWL_STYLE) & WS_DISABLED) == 0;
}

}  // extern "C"

namespace plat::test {

void SetDialogMessageBoxAnswer(
    std::function<int(HWND owner, const std::string& text, const std::string& caption, UINT type)> answer) {
    MessageBoxAnswer() = std::move(answer);
}

}  // namespace plat::test
