// Modal dialogs from the program's DIALOG/DIALOGEX templates, over GTK 3: DialogBoxParamA (nested too),
// EndDialog, GetDlgItem and the Dlg-item helpers, and the messages a dialog procedure gets (WM_INITDIALOG
// before the dialog shows; WM_COMMAND for Enter, Escape and the frame's close button). A template is laid out
// in a GtkFixed from dialog units, with the base units measured on the dialog's font. Not here: modeless
// dialogs, dialog navigation by Tab beyond what GTK's focus chain does, owner-drawn controls, DWLP_MSGRESULT.
// A process asked to end (internal/termination.h) closes every open dialog as its frame's close button does.
#include <gdk/gdkkeysyms.h>
#include <gdk/gdkx.h>
#include <glib-unix.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <unordered_map>

#if defined(__SANITIZE_ADDRESS__) && __has_include(<sanitizer/lsan_interface.h>)
#include <sanitizer/lsan_interface.h>
#define ORV_LSAN_SCOPE 1
#endif

#include "comctl/ComctlState.h"
#include "comctl/ComctlTestHooks.h"
#include "internal/termination.h"
#include "internal/window_seam.h"
#include "kernel/ResourceTable.h"

namespace plat::comctl {
namespace {

std::unordered_map<HWND, Dialog*>& Dialogs() {
    static auto* dialogs = new std::unordered_map<HWND, Dialog*>;
    return *dialogs;
}
std::unordered_map<HWND, Control*>& Controls() {
    static auto* controls = new std::unordered_map<HWND, Control*>;
    return *controls;
}

std::deque<std::function<void(HWND)>>& PendingActions() {
    static auto* actions = new std::deque<std::function<void(HWND)>>;
    return *actions;
}

// The template fonts of Windows dialogs, matched by metric-compatible families.
std::string FontFamily(const char* name) {
    if (!name || !*name) return "Liberation Sans";
    static const char* const kSans[] = {"MS Shell Dlg", "MS Shell Dlg 2", "MS Sans Serif", "Microsoft Sans Serif",
                                        "Tahoma", "Segoe UI", "Arial", "System"};
    for (const char* sans : kSans) {
        if (g_ascii_strcasecmp(name, sans) == 0) return "Liberation Sans";
    }
    return name;
}

// A style class per (family, size): the dialog's font for all its widgets, and controls as compact as
// Windows draws them so they fit their dialog-unit rectangles.
std::string FontClass(const std::string& family, int points) {
    static std::vector<std::string>* known = new std::vector<std::string>;
    const std::string key = family + "/" + std::to_string(points);
    auto it = std::find(known->begin(), known->end(), key);
    const size_t index = static_cast<size_t>(it - known->begin());
    const std::string name = "orvdlg" + std::to_string(index);
    if (it != known->end()) return name;
    known->push_back(key);
    const std::string s = "." + name;
    const std::string css =
        s + ", " + s + " * { font-family: \"" + family + "\"; font-size: " + std::to_string(points) + "pt; }\n" + s +
        " button { padding: 0px 4px; min-height: 0px; min-width: 0px; }\n" + s +
        " entry { padding: 0px 3px; min-height: 0px; }\n" + s +
        " checkbutton, " + s + " radiobutton { padding: 0px; min-height: 0px; }\n" + s +
        " check, " + s + " radio { min-width: 12px; min-height: 12px; margin: 0px 4px 0px 0px; }\n" + s +
        " notebook tab { padding: 1px 6px; min-height: 0px; }\n" + s + " scale { padding: 0px; min-height: 0px; }\n" +
        s + " combobox button { padding: 0px 2px; min-height: 0px; }\n" + s +
        " button.orv-updown { padding: 0px; min-height: 0px; min-width: 0px; border-radius: 0px; }\n";
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
    return name;
}

// Dialog base units as Windows derives them from a font: the average width of the 52 letters (rounded) and
// the line height, in pixels.
void MeasureBaseUnits(GtkWidget* window, const std::string& family, int points, int* baseX, int* baseY) {
    PangoContext* context = gtk_widget_get_pango_context(window);
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, family.c_str());
    pango_font_description_set_size(font, points * PANGO_SCALE);
    PangoLayout* layout = pango_layout_new(context);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", -1);
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    g_object_unref(layout);
    pango_font_description_free(font);
    if (width > 0 && height > 0) {
        *baseX = std::max(1, (width / 26 + 1) / 2);
        *baseY = height;
    }
}

int DluX(const Dialog* d, int v) { return static_cast<int>((static_cast<long long>(v) * d->baseX) / 4); }
int DluY(const Dialog* d, int v) { return static_cast<int>((static_cast<long long>(v) * d->baseY) / 8); }

Kind KindOf(const plat::DialogControl& c) {
    const char* cls = c.className ? c.className : "";
    const DWORD style = c.style;
    if (g_ascii_strcasecmp(cls, "BUTTON") == 0) {
        switch (style & BS_TYPEMASK) {
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE: return Kind::CheckBox;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return Kind::Radio;
        case BS_GROUPBOX: return Kind::GroupBox;
        default: return Kind::PushButton;
        }
    }
    if (g_ascii_strcasecmp(cls, "STATIC") == 0) {
        switch (style & SS_TYPEMASK) {
        case SS_BITMAP: return Kind::Bitmap;
        case SS_ICON: return Kind::Icon;
        default: return Kind::Text;
        }
    }
    if (g_ascii_strcasecmp(cls, "EDIT") == 0) return Kind::Edit;
    if (g_ascii_strcasecmp(cls, "COMBOBOX") == 0) return Kind::Combo;
    if (g_ascii_strcasecmp(cls, TRACKBAR_CLASSA) == 0) return Kind::Trackbar;
    if (g_ascii_strcasecmp(cls, UPDOWN_CLASSA) == 0) return Kind::UpDown;
    if (g_ascii_strcasecmp(cls, WC_TABCONTROLA) == 0) return Kind::Tab;
    return Kind::Other;
}

// The push button Enter presses: the focused one, else the default button's id (IDOK without one).
int EnterCommand(Dialog* d, HWND* from) {
    *from = nullptr;
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(d->window));
    for (auto& c : d->controls) {
        if (c->kind == Kind::PushButton && c->widget == focus) {
            *from = c->handle;
            return c->id;
        }
    }
    const LRESULT def = SendToDialog(d, DM_GETDEFID, 0, 0);
    const int id = HIWORD(def) == 0x534B ? LOWORD(def) : IDOK;  // DC_HASDEFID
    for (auto& c : d->controls) {
        if (c->id == id) *from = c->handle;
    }
    return id;
}

void SendCommandFor(Dialog* d, int id, HWND from) {
    Control* c = FindControl(from);
    if (c && !c->enabled) return;
    SendToDialog(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(from));
}

void PressCancel(Dialog* d) {
    HWND from = nullptr;
    for (auto& c : d->controls) {
        if (c->id == IDCANCEL) from = c->handle;
    }
    SendCommandFor(d, IDCANCEL, from);
}

gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
    Dialog* d = static_cast<Dialog*>(data);
    if (d->closing || d->ended) return FALSE;
    switch (event->keyval) {
    case GDK_KEY_Escape:
        PressCancel(d);
        return TRUE;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter: {
        HWND from = nullptr;
        const int id = EnterCommand(d, &from);
        SendCommandFor(d, id, from);
        return TRUE;
    }
    default: return FALSE;
    }
}

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
    Dialog* d = static_cast<Dialog*>(data);
    if (!d->closing && !d->ended) SendToDialog(d, WM_CLOSE, 0, 0);
    return TRUE;  // the dialog ends only through EndDialog
}

// A dialog loop's watch on the termination request's descriptor.
struct TerminationWatch {
    HWND dialog;
    bool fired;
};

// The descriptor became readable (it stays so, for every dialog open): the dialog closes.
gboolean OnTermination(gint, GIOCondition, gpointer data) {
    auto* watch = static_cast<TerminationWatch*>(data);
    watch->fired = true;
    Dialog* d = FindDialog(watch->dialog);
    if (d && !d->closing && !d->ended) SendToDialog(d, WM_CLOSE, 0, 0);
    return G_SOURCE_REMOVE;
}

// `data` is the dialog's handle, not the object: the dialog may have ended before the idle call comes.
gboolean RunPendingAction(gpointer data) {
    Dialog* d = FindDialog(static_cast<HWND>(data));
    if (d && !d->ended && !PendingActions().empty()) {
        auto action = std::move(PendingActions().front());
        PendingActions().pop_front();
        action(d->handle);
    }
    return G_SOURCE_REMOVE;
}

}  // namespace

void PlaceOverOwner(GtkWidget* window, HWND owner) {
    Dialog* parent = FindDialog(owner);
    if (Control* c = parent ? nullptr : FindControl(owner)) parent = c->dialog;
    if (parent) {
        gtk_window_set_transient_for(GTK_WINDOW(window), GTK_WINDOW(parent->window));
        gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER_ON_PARENT);
        return;
    }
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    // One of the user layer's windows, or a foreign X11 window (the handle is its id).
    const unsigned long xid = owner ? plat::XWindowOf(owner) : 0;
    GdkDisplay* display = gdk_display_get_default();
    if (!xid || !GDK_IS_X11_DISPLAY(display)) return;
    gtk_widget_realize(window);
    gdk_x11_display_error_trap_push(display);
    GdkWindow* foreign = gdk_x11_window_foreign_new_for_display(display, xid);
    if (foreign) {
        gdk_window_set_transient_for(gtk_widget_get_window(window), foreign);
        g_object_unref(foreign);
    }
    gdk_x11_display_error_trap_pop_ignored(display);
}

namespace {

void BuildControls(Dialog* d, const plat::DialogTemplate& t) {
    for (uint32_t i = 0; i < t.controlCount; ++i) {
        const plat::DialogControl& src = t.controls[i];
        auto c = std::make_unique<Control>();
        c->handle = reinterpret_cast<HWND>(c.get());
        c->dialog = d;
        c->id = src.id;
        c->kind = KindOf(src);
        c->style = src.style;
        c->visible = (src.style & WS_VISIBLE) != 0;
        c->enabled = (src.style & WS_DISABLED) == 0;
        if (src.text) {
            c->text = src.text;
        } else if (src.textId >= 0) {
            c->image = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(src.textId));
        }
        c->x = DluX(d, src.x);
        c->y = DluY(d, src.y);
        c->width = DluX(d, src.cx);
        c->height = DluY(d, src.cy);
        // A combo box template gives the height of the open list; closed it is one line of the font.
        if (c->kind == Kind::Combo) c->height = std::min(c->height, d->baseY + 8);
        Controls()[c->handle] = c.get();
        d->controls.push_back(std::move(c));
    }
    // An up-down with UDS_AUTOBUDDY takes the control before it; with UDS_ALIGNRIGHT it sits inside the
    // buddy's right edge and the buddy narrows by its width, as Windows places it.
    for (size_t i = 1; i < d->controls.size(); ++i) {
        Control* ud = d->controls[i].get();
        if (ud->kind != Kind::UpDown || !(ud->style & UDS_AUTOBUDDY)) continue;
        Control* buddy = d->controls[i - 1].get();
        ud->buddy = buddy;
        if (ud->style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) {
            const int w = std::max(12, std::min(ud->width, buddy->width / 2));
            ud->width = w;
            ud->height = buddy->height;
            ud->y = buddy->y;
            buddy->width -= w;
            if (ud->style & UDS_ALIGNLEFT) {
                ud->x = buddy->x;
                buddy->x += w;
            } else {
                ud->x = buddy->x + buddy->width;
            }
        }
    }
    for (auto& c : d->controls) {
        CreateControlWidget(c.get());
        if (c->outer) {
            gtk_widget_set_size_request(c->outer, std::max(1, c->width), std::max(1, c->height));
            gtk_fixed_put(GTK_FIXED(d->fixed), c->outer, c->x, c->y);
            if (!c->enabled) gtk_widget_set_sensitive(c->outer, FALSE);
        }
    }
    ConnectRadioGroups(d);
    // A label's mnemonic moves the focus to the next control that takes it, as in a Windows dialog.
    for (size_t i = 0; i < d->controls.size(); ++i) {
        Control* label = d->controls[i].get();
        if (label->kind != Kind::Text || (label->style & 0x80L) || label->text.find('&') == std::string::npos) continue;
        for (size_t j = i + 1; j < d->controls.size(); ++j) {
            Control* next = d->controls[j].get();
            if (next->kind == Kind::Text || next->kind == Kind::GroupBox || next->kind == Kind::Bitmap) continue;
            gtk_label_set_mnemonic_widget(GTK_LABEL(label->widget), next->widget);
            break;
        }
    }
}

void ShowDialogWidgets(Dialog* d) {
    for (auto& c : d->controls) {
        if (c->outer && c->visible) gtk_widget_show(c->outer);
    }
    gtk_widget_show(d->fixed);
    gtk_widget_show(d->window);
    gtk_window_present(GTK_WINDOW(d->window));
}

// The program's icon (its first RT_GROUP_ICON, a whole .ico file) as a pixbuf; null when there is none or
// it cannot be read. Loaded once and kept for the process.
GdkPixbuf* ProgramIcon() {
    static GdkPixbuf* icon = nullptr;
    static bool tried = false;
    if (tried) return icon;
    tried = true;
    const plat::ResourceTable& table = plat::ProgramResourceTable();
    for (uint32_t i = 0; i < table.resourceCount; ++i) {
        const plat::RawResource& r = table.resources[i];
        if (r.type.text || r.type.id != reinterpret_cast<uintptr_t>(RT_GROUP_ICON) || !r.data || r.size == 0) continue;
        GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("ico", nullptr);
        if (!loader) return nullptr;
        if (gdk_pixbuf_loader_write(loader, r.data, r.size, nullptr) && gdk_pixbuf_loader_close(loader, nullptr)) {
            if (GdkPixbuf* loaded = gdk_pixbuf_loader_get_pixbuf(loader)) icon = GDK_PIXBUF(g_object_ref(loaded));
        } else {
            gdk_pixbuf_loader_close(loader, nullptr);
        }
        g_object_unref(loader);
        break;
    }
    return icon;
}

HWND FirstTabStop(Dialog* d) {
    for (auto& c : d->controls) {
        if ((c->style & WS_TABSTOP) && c->visible && c->enabled) return c->handle;
    }
    return nullptr;
}

void FocusControl(Control* c) {
    if (c && c->widget && c->enabled && c->visible && gtk_widget_get_can_focus(c->widget)) gtk_widget_grab_focus(c->widget);
}

}  // namespace

Dialog* FindDialog(HWND handle) {
    auto& all = Dialogs();
    if (all.empty()) return nullptr;
    auto it = all.find(handle);
    return it == all.end() ? nullptr : it->second;
}

Control* FindControl(HWND handle) {
    auto& all = Controls();
    if (all.empty()) return nullptr;
    auto it = all.find(handle);
    return it == all.end() ? nullptr : it->second;
}

bool AnyDialogLive() { return !Dialogs().empty(); }

bool EnsureGtk() {
    static int state = 0;  // 0 not tried, 1 up, -1 failed
    if (state == 0) {
        // The program formats numbers itself; GTK must not switch the C locale under it.
        gtk_disable_setlocale();
#ifdef ORV_LSAN_SCOPE
        // GTK's start-up (its accessibility bridge above all) keeps allocations for the life of the process.
        __lsan_disable();
#endif
        state = gtk_init_check(nullptr, nullptr) ? 1 : -1;
#ifdef ORV_LSAN_SCOPE
        __lsan_enable();
#endif
    }
    return state == 1;
}

void Notify(Control* control, WORD code) {
    if (!control || !control->dialog || control->dialog->closing || control->quiet > 0) return;
    SendToDialog(control->dialog, WM_COMMAND, MAKEWPARAM(control->id, code),
                 reinterpret_cast<LPARAM>(control->handle));
}

LRESULT SendToDialog(Dialog* d, UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND handle = d->handle;
    const INT_PTR handled = d->proc ? d->proc(handle, message, wParam, lParam) : FALSE;
    if (FindDialog(handle) != d) return handled;
    if (message == WM_INITDIALOG || message == WM_COMMAND || message == WM_NOTIFY) return handled;
    if (handled) return handled;
    // What the default dialog procedure does when the program's procedure leaves a message.
    switch (message) {
    case WM_SETICON: {
        HICON& slot = wParam == ICON_SMALL ? d->smallIcon : d->bigIcon;
        HICON previous = slot;
        slot = reinterpret_cast<HICON>(lParam);
        // The program has one icon; whichever handle it sets, the window shows that icon.
        gtk_window_set_icon(GTK_WINDOW(d->window), d->bigIcon || d->smallIcon ? ProgramIcon() : nullptr);
        return reinterpret_cast<LRESULT>(previous);
    }
    case WM_GETICON: return reinterpret_cast<LRESULT>(wParam == ICON_SMALL ? d->smallIcon : d->bigIcon);
    case WM_SETTEXT:
        d->title = lParam ? reinterpret_cast<const char*>(lParam) : "";
        gtk_window_set_title(GTK_WINDOW(d->window), AnsiToUtf8(d->title).c_str());
        return TRUE;
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(d->title.size());
    case WM_GETTEXT: {
        if (!lParam || wParam == 0) return 0;
        const size_t n = std::min(d->title.size(), static_cast<size_t>(wParam - 1));
        std::memcpy(reinterpret_cast<char*>(lParam), d->title.data(), n);
        reinterpret_cast<char*>(lParam)[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_CLOSE: PressCancel(d); return 0;
    case DM_GETDEFID:
        for (auto& c : d->controls) {
            if (c->kind == Kind::PushButton && (c->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
                return MAKELRESULT(c->id, 0x534B);
            }
        }
        return MAKELRESULT(IDOK, 0x534B);
    default: return 0;
    }
}

}  // namespace plat::comctl

using namespace plat::comctl;

extern "C" {

INT_PTR WINAPI DialogBoxParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM initParam) {
    const plat::DialogTemplate* t = plat::FindDialogTemplate(instance, name);
    if (!t) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return -1;
    }
    if (owner && !IsWindow(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (!EnsureGtk()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    RegisterDialogWindows();
    auto dialog = std::make_unique<Dialog>();
    Dialog* d = dialog.get();
    d->handle = reinterpret_cast<HWND>(d);
    d->proc = proc;
    d->owner = owner;
    d->instance = instance;
    d->title = t->caption ? t->caption : "";

    const std::string family = FontFamily(t->fontName);
    const int points = t->fontName && t->fontSize ? t->fontSize : 8;
    d->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_style_context_add_class(gtk_widget_get_style_context(d->window), FontClass(family, points).c_str());
    MeasureBaseUnits(d->window, family, points, &d->baseX, &d->baseY);
    gtk_window_set_title(GTK_WINDOW(d->window), AnsiToUtf8(d->title).c_str());
    gtk_window_set_resizable(GTK_WINDOW(d->window), FALSE);
    gtk_window_set_type_hint(GTK_WINDOW(d->window), GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_window_set_modal(GTK_WINDOW(d->window), TRUE);
    d->fixed = gtk_fixed_new();
    d->clientWidth = std::max(1, static_cast<int>((static_cast<long long>(t->cx) * d->baseX) / 4));
    d->clientHeight = std::max(1, static_cast<int>((static_cast<long long>(t->cy) * d->baseY) / 8));
    gtk_widget_set_size_request(d->fixed, d->clientWidth, d->clientHeight);
    gtk_container_add(GTK_CONTAINER(d->window), d->fixed);
    g_signal_connect(d->window, "key-press-event", G_CALLBACK(OnKeyPress), d);
    g_signal_connect(d->window, "delete-event", G_CALLBACK(OnDelete), d);
    Dialogs()[d->handle] = d;
    BuildControls(d, *t);
    PlaceOverOwner(d->window, d->owner);

    HWND first = FirstTabStop(d);
    const LRESULT focusDefault = SendToDialog(d, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), initParam);
    if (!d->ended) {
        ShowDialogWidgets(d);
        // Windows gives the focus only to the control WM_INITDIALOG asked for; GTK would pick one itself.
        gtk_window_set_focus(GTK_WINDOW(d->window), nullptr);
        if (focusDefault) FocusControl(FindControl(first));
        if (!PendingActions().empty()) g_idle_add(RunPendingAction, d->handle);
        d->loop = g_main_loop_new(nullptr, FALSE);
        const int termination = plat::TerminationDescriptor();
        TerminationWatch watch{d->handle, false};
        const guint source = termination >= 0 ? g_unix_fd_add(termination, G_IO_IN, OnTermination, &watch) : 0;
        if (!d->ended) g_main_loop_run(d->loop);
        if (source && !watch.fired) g_source_remove(source);
        g_main_loop_unref(d->loop);
        d->loop = nullptr;
    }
    const INT_PTR result = d->result;
    d->closing = true;
    gtk_widget_destroy(d->window);
    // Let the unmapping reach the X server before the caller goes on; bounded, since other sources may
    // keep the context busy.
    for (int i = 0; i < 100 && g_main_context_pending(nullptr); ++i) g_main_context_iteration(nullptr, FALSE);
    for (auto& c : d->controls) Controls().erase(c->handle);
    Dialogs().erase(d->handle);
    // The owner gets the activation back, as when a modal dialog closes on Windows.
    if (Dialog* parent = FindDialog(owner)) gtk_window_present(GTK_WINDOW(parent->window));
    return result;
}

BOOL WINAPI EndDialog(HWND handle, INT_PTR result) {
    Dialog* d = FindDialog(handle);
    if (!d) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (d->ended) return TRUE;
    d->ended = true;
    d->result = result;
    if (d->loop) g_main_loop_quit(d->loop);
    return TRUE;
}

HWND WINAPI GetDlgItem(HWND handle, int id) {
    Dialog* d = FindDialog(handle);
    if (!d) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    for (auto& c : d->controls) {
        if (c->id == id) return c->handle;
    }
    SetLastError(1421);  // ERROR_CONTROL_ID_NOT_FOUND
    return nullptr;
}

LRESULT WINAPI SendDlgItemMessageA(HWND handle, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND item = GetDlgItem(handle, id);
    Control* c = FindControl(item);
    return c ? SendToControl(c, message, wParam, lParam) : 0;
}

BOOL WINAPI CheckDlgButton(HWND handle, int id, UINT check) {
    HWND item = GetDlgItem(handle, id);
    Control* c = FindControl(item);
    if (!c) return FALSE;
    SendToControl(c, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT WINAPI IsDlgButtonChecked(HWND handle, int id) {
    HWND item = GetDlgItem(handle, id);
    Control* c = FindControl(item);
    return c ? static_cast<UINT>(SendToControl(c, BM_GETCHECK, 0, 0)) : 0;
}

BOOL WINAPI CheckRadioButton(HWND handle, int first, int last, int checked) {
    Dialog* d = FindDialog(handle);
    if (!d) return FALSE;
    for (auto& c : d->controls) {
        if (c->id >= first && c->id <= last && c->id != checked) SendToControl(c.get(), BM_SETCHECK, BST_UNCHECKED, 0);
    }
    return CheckDlgButton(handle, checked, BST_CHECKED);
}

BOOL WINAPI SetDlgItemTextA(HWND handle, int id, LPCSTR text) {
    HWND item = GetDlgItem(handle, id);
    Control* c = FindControl(item);
    return c ? static_cast<BOOL>(SendToControl(c, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text))) : FALSE;
}

UINT WINAPI GetDlgItemTextA(HWND handle, int id, LPSTR buffer, int size) {
    if (buffer && size > 0) buffer[0] = 0;
    HWND item = GetDlgItem(handle, id);
    Control* c = FindControl(item);
    if (!c || !buffer || size <= 0) return 0;
    return static_cast<UINT>(SendToControl(c, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

void WINAPI InitCommonControls(void) {}

BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
    return init && init->dwSize == sizeof(INITCOMMONCONTROLSEX) ? TRUE : FALSE;
}

}  // extern "C"

namespace plat::test {

void OnNextDialog(std::function<void(HWND)> action) { PendingActions().push_back(std::move(action)); }
void ClearDialogActions() { PendingActions().clear(); }

void PressKey(HWND dialog, int virtualKey) {
    Dialog* d = FindDialog(dialog);
    if (!d) return;
    GdkEventKey event{};
    event.type = GDK_KEY_PRESS;
    event.keyval = virtualKey == VK_ESCAPE ? GDK_KEY_Escape : GDK_KEY_Return;
    OnKeyPress(d->window, &event, d);
}

void CloseByFrame(HWND dialog) {
    Dialog* d = FindDialog(dialog);
    if (d) OnDelete(d->window, nullptr, d);
}

SIZE DialogClientSize(HWND dialog) {
    Dialog* d = FindDialog(dialog);
    if (!d) return SIZE{0, 0};
    // What the layout asks of the window: more than the template's size when a control spills over.
    GtkRequisition minimum{};
    gtk_widget_get_preferred_size(d->fixed, &minimum, nullptr);
    return SIZE{std::max(d->clientWidth, minimum.width), std::max(d->clientHeight, minimum.height)};
}

SIZE DialogBaseUnits(HWND dialog) {
    Dialog* d = FindDialog(dialog);
    return d ? SIZE{d->baseX, d->baseY} : SIZE{0, 0};
}

bool DialogShowsIcon(HWND dialog) {
    Dialog* d = FindDialog(dialog);
    return d && gtk_window_get_icon(GTK_WINDOW(d->window)) != nullptr;
}

RECT ControlRect(HWND control) {
    Control* c = FindControl(control);
    return c ? RECT{c->x, c->y, c->x + c->width, c->y + c->height} : RECT{0, 0, 0, 0};
}

}  // namespace plat::test
