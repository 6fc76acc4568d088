// The dialog layer's answers to the window functions of the user layer, for its dialogs and their controls:
// the window kind it registers with the user layer (internal/window_seam.h) when its first dialog is made.
#include "comctl/ComctlState.h"
#include "internal/window_seam.h"

namespace plat::comctl {
namespace {

// Each method looks the handle up afresh and keeps no state here. A handle that is neither a
// control nor a dialog gets zero, FALSE or null.
class DialogWindows final : public plat::WindowKind {
public:
    // With no dialog live, the answer is false without either lookup.
    bool Owns(HWND window) override { return AnyDialogLive() && (FindDialog(window) || FindControl(window)); }

    LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
        if (Dialog* d = FindDialog(window)) return SendToDialog(d, message, wParam, lParam);
        if (Control* c = FindControl(window)) return SendToControl(c, message, wParam, lParam);
        return 0;
    }

    BOOL Enable(HWND window, BOOL enable) override {
        if (Control* c = FindControl(window)) {
            // The old state is read before the change because the result reports whether the
            // window was disabled earlier, not whether the call worked.
            const BOOL wasDisabled = !c->enabled;
            SetControlEnabled(c, enable != FALSE);
            return wasDisabled;
        }
        Dialog* d = FindDialog(window);
        if (!d) return FALSE;
        const BOOL wasDisabled = !gtk_widget_get_sensitive(d->window);
        gtk_widget_set_sensitive(d->window, enable != FALSE);
        return wasDisabled;
    }

    BOOL Show(HWND window, int command) override {
        if (Control* c = FindControl(window)) {
            const BOOL wasVisible = c->visible;
            // Every command except SW_HIDE simply shows the window; the others are not told apart.
            SetControlVisible(c, command != SW_HIDE);
            return wasVisible;
        }
        Dialog* d = FindDialog(window);
        if (!d) return FALSE;
        const BOOL wasVisible = gtk_widget_get_visible(d->window);
        if (command == SW_HIDE) gtk_widget_hide(d->window);
        else gtk_widget_show(d->window);
        return wasVisible;
    }

    BOOL IsEnabled(HWND window) override {
        // A control answers from its own flag alone, so one that is enabled inside a disabled
        // dialog still counts as enabled.
        if (Control* c = FindControl(window)) return c->enabled;
        Dialog* d = FindDialog(window);
        return d && gtk_widget_get_sensitive(d->window);
    }

    BOOL IsVisible(HWND window) override {
        // Unlike the enabled state, this also depends on the dialog: a control whose flag is set
        // is reported invisible while its dialog is hidden.
        if (Control* c = FindControl(window)) return c->visible && gtk_widget_get_visible(c->dialog->window);
        Dialog* d = FindDialog(window);
        return d && gtk_widget_get_visible(d->window);
    }

    HWND Parent(HWND window) override {
        // A control's parent is its dialog, while a dialog answers with its owner, which may be
        // null.
        if (Control* c = FindControl(window)) return c->dialog->handle;
        Dialog* d = FindDialog(window);
        return d ? d->owner : nullptr;
    }

    int ControlId(HWND window) override {
        Control* c = FindControl(window);
        // Dialogs have no id here and give 0, the same as an unknown handle.
        return c ? c->id : 0;
    }
};

}  // namespace

void RegisterDialogWindows() {
    // The static initialiser runs once, so later calls register nothing more. The object is never
    // deleted here, which keeps the registered pointer valid.
    static DialogWindows* windows = [] {
        auto* kind = new DialogWindows;
        plat::RegisterWindowKind(kind);
        return kind;
    }();
    (void)windows;
}

}  // namespace plat::comctl
