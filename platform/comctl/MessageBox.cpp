// Message boxes over GTK 3 (the user layer's MessageBoxA calls ShowMessageBox): a modal GtkMessageDialog
// with the buttons, icon and default button of the MB_ flags, owned by its owner window, answering with the
// documented IDs. Return presses the focused button, which starts as the default one; Escape (and the
// frame's close button) answer as Cancel in a box that has one and as OK in a box with OK alone, and do
// nothing in the Yes/No and Abort/Retry/Ignore boxes, as on Windows. Not here: MB_HELP, MB_USERICON, the
// system- and task-modal flags (every box is modal to its owner).
#include <functional>
#include <string>

#include "comctl/ComctlState.h"
#include "comctl/ComctlTestHooks.h"
#include "internal/window_seam.h"

namespace plat::comctl {
namespace {

struct BoxButton {
    int id;
    const char* label;  // as Windows writes it, "&" before the mnemonic
};

// The buttons of the box types MB_OK to MB_RETRYCANCEL, left to right, and what Escape answers (0: nothing).
struct ButtonSet {
    BoxButton buttons[3];
    int count;
    int escape;
};

constexpr ButtonSet kButtonSets[] = {
    {{{IDOK, "OK"}}, 1, IDOK},                                                       // MB_OK
    {{{IDOK, "OK"}, {IDCANCEL, "Cancel"}}, 2, IDCANCEL},                             // MB_OKCANCEL
    {{{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}}, 3, 0},       // MB_ABORTRETRYIGNORE
    {{{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}}, 3, IDCANCEL},           // MB_YESNOCANCEL
    {{{IDYES, "&Yes"}, {IDNO, "&No"}}, 2, 0},                                        // MB_YESNO
    {{{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}}, 2, IDCANCEL},                      // MB_RETRYCANCEL
};

// A type the table does not hold shows the OK box.
const ButtonSet& ButtonsOf(UINT type) {
    const UINT index = type & MB_TYPEMASK;
    return index < sizeof(kButtonSets) / sizeof(kButtonSets[0]) ? kButtonSets[index] : kButtonSets[MB_OK];
}

struct BoxIcon {
    GtkMessageType kind;
    const char* iconName;  // of the icon theme; null: no icon
};

BoxIcon IconOf(UINT type) {
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return {GTK_MESSAGE_ERROR, "dialog-error"};
    case MB_ICONQUESTION: return {GTK_MESSAGE_QUESTION, "dialog-question"};
    case MB_ICONEXCLAMATION: return {GTK_MESSAGE_WARNING, "dialog-warning"};
    case MB_ICONASTERISK: return {GTK_MESSAGE_INFO, "dialog-information"};
    default: return {GTK_MESSAGE_OTHER, nullptr};
    }
}

// GTK 3 message dialogs draw no icon of their own; the icon goes before the text, as Windows shows it.
void ShowIcon(GtkWidget* box, const char* iconName) {
    GtkWidget* row = gtk_widget_get_parent(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(box)));
    if (!iconName || !GTK_IS_BOX(row)) return;
    GtkWidget* image = gtk_image_new_from_icon_name(iconName, GTK_ICON_SIZE_DIALOG);
    gtk_widget_set_valign(image, GTK_ALIGN_START);
    gtk_box_pack_start(GTK_BOX(row), image, FALSE, FALSE, 0);
    gtk_box_reorder_child(GTK_BOX(row), image, 0);
}

using BoxAnswer = std::function<int(HWND, const std::string&, const std::string&, UINT)>;

BoxAnswer& TestAnswer() {
    static auto* answer = new BoxAnswer;
    return *answer;
}

}  // namespace
}  // namespace plat::comctl

namespace plat {

int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type) {
    using namespace plat::comctl;
    const std::string body = text ? text : "";
    const std::string title = caption ? caption : "Error";
    if (TestAnswer()) return TestAnswer()(owner, body, title, type);
    if (!EnsureGtk()) return 0;

    const ButtonSet& set = ButtonsOf(type);
    const BoxIcon icon = IconOf(type);
    GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, icon.kind, GTK_BUTTONS_NONE, "%s",
                                            AnsiToUtf8(body).c_str());
    ShowIcon(box, icon.iconName);
    gtk_window_set_title(GTK_WINDOW(box), AnsiToUtf8(title).c_str());
    gtk_window_set_resizable(GTK_WINDOW(box), FALSE);
    gtk_window_set_deletable(GTK_WINDOW(box), set.escape != 0);
    PlaceOverOwner(box, owner);
    GtkWidget* buttons[3] = {};
    for (int i = 0; i < set.count; ++i) {
        buttons[i] = gtk_dialog_add_button(GTK_DIALOG(box), MnemonicToGtk(set.buttons[i].label).c_str(),
                                           set.buttons[i].id);
    }
    // MB_DEFBUTTON2 and 3 name the second and third button; where there is none, the first is the default.
    int defaultIndex = static_cast<int>((type & MB_DEFMASK) >> 8);
    if (defaultIndex >= set.count) defaultIndex = 0;
    gtk_dialog_set_default_response(GTK_DIALOG(box), set.buttons[defaultIndex].id);
    gtk_widget_show_all(box);
    gtk_widget_grab_focus(buttons[defaultIndex]);

    // Whatever destroys the box from outside ends it as Escape would.
    g_object_add_weak_pointer(G_OBJECT(box), reinterpret_cast<gpointer*>(&box));
    int answer = 0;
    while (answer == 0 && box) {
        const int response = gtk_dialog_run(GTK_DIALOG(box));
        if (response > 0) {
            answer = response;
        } else if (set.escape != 0 || !box) {
            answer = set.escape;  // Escape or the frame's close button
            break;
        }
    }
    if (box) {
        g_object_remove_weak_pointer(G_OBJECT(box), reinterpret_cast<gpointer*>(&box));
        gtk_widget_destroy(box);
    }
    // The unmapping reaches the X server before the caller goes on (bounded, as in DialogBoxParamA).
    for (int i = 0; i < 100 && g_main_context_pending(nullptr); ++i) g_main_context_iteration(nullptr, FALSE);
    return answer;
}

}  // namespace plat

namespace plat::test {

void SetDialogMessageBoxAnswer(
    std::function<int(HWND owner, const std::string& text, const std::string& caption, UINT type)> answer) {
    plat::comctl::TestAnswer() = std::move(answer);
}

}  // namespace plat::test
