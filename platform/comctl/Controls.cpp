// The controls of a dialog over GTK 3: push buttons, check boxes, radio buttons and group boxes (BUTTON),
// text and bitmap statics (STATIC, SS_NOTIFY sends STN_CLICKED), single-line edits with their limit (EDIT),
// drop-down lists (COMBOBOX), trackbars, up-down controls with a buddy edit, and tab controls whose pages
// are only the tabs (the dialog's controls lie over them, as on Windows). Each control answers the messages
// the program sends it and notifies its dialog as Windows does: WM_COMMAND with BN_CLICKED, EN_CHANGE,
// CBN_SELCHANGE, STN_CLICKED; WM_HSCROLL and WM_VSCROLL; WM_NOTIFY with TCN_SELCHANGING and TCN_SELCHANGE.
// Not here: list boxes, scroll bars, multi-line edits, owner drawing, tab images.
#include <gdk/gdkkeysyms.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "comctl/ComctlState.h"
#include "comctl/ComctlTestHooks.h"
#include "comctl/DibImage.h"

namespace plat::comctl {
namespace {

// Marks changes the layer makes to a widget itself. GTK emits its signals from inside the setter
// calls, so the handlers run while the count is raised and Ignoring() turns them away. It is a
// count and not a flag because guards nest: CB_ADDSTRING holds one and calls ShowComboSelection,
// which takes another (1, 2, 1, 0), and the inner one must not end the silence early.
struct Quiet {
    explicit Quiet(Control* c) : control(c) { ++control->quiet; }
    ~Quiet() { --control->quiet; }
    Control* control;
};

// The first test of each signal handler below. It also covers a control without a dialog, so a
// handler may use c->dialog once this has returned false.
bool Ignoring(Control* c) { return !c->dialog || c->dialog->closing || c->quiet > 0; }

// size counts the terminator and the result does not: "Sound" with size 4 stores "Sou" and returns
// 3. With a null buffer or size 0 nothing is written.
LRESULT CopyText(const std::string& text, WPARAM size, LPARAM buffer) {
    if (!buffer || size == 0) return 0;
    const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(reinterpret_cast<char*>(buffer), text.data(), n);
    reinterpret_cast<char*>(buffer)[n] = 0;
    return static_cast<LRESULT>(n);
}

// A null text pointer reads as the empty string, so callers can build a std::string or call strlen
// without a test of their own.
const char* TextArg(LPARAM lParam) { return lParam ? reinterpret_cast<const char*>(lParam) : ""; }

// ---- Buttons ----

void OnButtonClicked(GtkButton*, gpointer data) {
    Control* c = static_cast<Control*>(data);
    if (Ignoring(c) || !c->enabled) return;
    if (c->kind == Kind::CheckBox && !c->autoCheck) {
        // A plain BS_CHECKBOX keeps its state; the program sets it in answer to BN_CLICKED.
        Quiet q(c);
        // GTK has already flipped the box when "clicked" reaches this handler, so flipping it
        // again restores the old state. set_active emits "clicked" once more; without the guard
        // that would re-enter this branch. The guard ends with the block, before the dialog is
        // notified.
        GtkToggleButton* t = GTK_TOGGLE_BUTTON(c->widget);
        gtk_toggle_button_set_active(t, !gtk_toggle_button_get_active(t));
    }
    // A radio button notifies for the one the user chose, not for the one that lost its mark.
    if (c->kind == Kind::Radio && !gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(c->widget))) return;
    Notify(c, BN_CLICKED);
}

// The widget is the only holder of the check state; the Control keeps no copy. It has two states
// here, so a box set to BST_INDETERMINATE reads back as BST_CHECKED.
int CheckState(Control* c) {
    if (c->kind != Kind::CheckBox && c->kind != Kind::Radio) return BST_UNCHECKED;
    return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(c->widget)) ? BST_CHECKED : BST_UNCHECKED;
}

void SetCheckState(Control* c, WPARAM state) {
    if (c->kind != Kind::CheckBox && c->kind != Kind::Radio) return;
    Quiet q(c);
    const bool on = state == BST_CHECKED || state == BST_INDETERMINATE;
    if (c->kind == Kind::Radio && !on) {
        // GTK does not let the active button of a group simply be switched off. Marking the
        // group's hidden member takes the mark away instead. A button that is not marked needs
        // nothing, and before ConnectRadioGroups has set radioNone the request has no effect.
        if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(c->widget)) && c->radioNone) {
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(c->radioNone), TRUE);
        }
        return;
    }
    // Marking a radio button makes GTK unmark its sibling, which emits "clicked" on a control this
    // guard does not cover. OnButtonClicked drops that one because the sibling is no longer
    // active.
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(c->widget), on);
}

// ---- Edit ----

void ShowEditText(Control* c) {
    // The guard does two jobs. OnEditChanged would otherwise read the text back and notify on its
    // own, and OnEditInsert would apply the digits-only rule to text that the program set.
    Quiet q(c);
    gtk_entry_set_text(GTK_ENTRY(c->widget), AnsiToUtf8(c->text).c_str());
}

void OnEditChanged(GtkEditable*, gpointer data) {
    Control* c = static_cast<Control*>(data);
    if (Ignoring(c)) return;
    // Characters outside Latin-1 become '?', so the stored text has one byte per character. The
    // text is stored before the notification, so a dialog that asks for it during EN_CHANGE gets
    // the new one.
    c->text = Utf8ToAnsi(gtk_entry_get_text(GTK_ENTRY(c->widget)));
    Notify(c, EN_CHANGE);
}

// Stores the text, shows it silently, then sends exactly one EN_CHANGE itself, even when the new
// text equals the old. The dialog can therefore run code before this returns, and callers must not
// assume that c->text still holds what they passed.
void SetEditText(Control* c, const std::string& text) {
    c->text = text;
    ShowEditText(c);
    c->selStart = c->selEnd = 0;
    // A single-line edit reports a change made through WM_SETTEXT or EM_REPLACESEL as well.
    Notify(c, EN_CHANGE);
}

// ES_NUMBER: the user can type digits only (text set by the program is taken as it is).
void OnEditInsert(GtkEditable* editable, const gchar* text, gint length, gint*, gpointer data) {
    Control* c = static_cast<Control*>(data);
    if (Ignoring(c) || !(c->style & ES_NUMBER)) return;
    for (gint i = 0; i < length && text[i]; ++i) {
        if (!g_ascii_isdigit(text[i])) {
            // This handler runs before GTK's own insertion, so stopping the signal refuses the
            // whole piece: pasting "12a" inserts nothing, not "12".
            g_signal_stop_emission_by_name(editable, "insert-text");
            gdk_display_beep(gdk_display_get_default());
            return;
        }
    }
}

Control* UpDownOfBuddy(Control* buddy);
void StepUpDown(Control* ud, int direction);

// Lets the up and down keys in an edit work the up-down control it is buddy to, if that control
// has UDS_ARROWKEYS. TRUE consumes the key so that GTK does not also act on it; FALSE leaves it to
// the entry.
gboolean OnEditKey(GtkWidget*, GdkEventKey* event, gpointer data) {
    Control* c = static_cast<Control*>(data);
    if (Ignoring(c)) return FALSE;
    Control* ud = UpDownOfBuddy(c);
    if (!ud || !(ud->style & UDS_ARROWKEYS)) return FALSE;
    if (event->keyval == GDK_KEY_Up || event->keyval == GDK_KEY_KP_Up) {
        StepUpDown(ud, 1);
        return TRUE;
    }
    if (event->keyval == GDK_KEY_Down || event->keyval == GDK_KEY_KP_Down) {
        StepUpDown(ud, -1);
        return TRUE;
    }
    return FALSE;
}

// ---- Trackbar ----

void ShowTrackbar(Control* c) {
    // One guard spans all the calls, since narrowing the range can move the value and emit
    // "value-changed" before the position is set. The range has to go first because GTK limits the
    // value to the range in force.
    Quiet q(c);
    GtkRange* range = GTK_RANGE(c->widget);
    // GTK gets a range at least one step wide. For 5..5 the widget spans 5..6, while the Control
    // keeps 5..5 and OnTrackbarChanged clamps a drag to 6 back to 5.
    gtk_range_set_range(range, c->minimum, std::max(c->minimum + 1, c->maximum));
    gtk_range_set_increments(range, c->lineSize, std::max(1, c->pageSize));
    gtk_range_set_value(range, c->position);
}

void ClampTrackbar(Control* c) {
    // std::clamp needs its bounds in order, so a maximum below the minimum is raised to it. With
    // 0..100 at 50, TBM_SETRANGEMIN 120 gives 120..120 and position 120; the raised maximum stays
    // until it is set again.
    if (c->maximum < c->minimum) c->maximum = c->minimum;
    c->position = std::clamp(c->position, c->minimum, c->maximum);
}

void OnTrackbarChanged(GtkRange* range, gpointer data) {
    Control* c = static_cast<Control*>(data);
    if (Ignoring(c)) return;
    // The cast cuts towards zero, so half a unit is added away from zero first to round: 2.6
    // becomes 3.1 and then 3, -2.6 becomes -3.1 and then -3.
    const int value = static_cast<int>(gtk_range_get_value(range) + (gtk_range_get_value(range) >= 0 ? 0.5 : -0.5));
    c->position = std::clamp(value, c->minimum, c->maximum);
    // The position is stored before this test, so it follows the widget even when the control is
    // disabled and the dialog is not told.
    if (!c->enabled) return;
    SendToDialog(c->dialog, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, c->position), reinterpret_cast<LPARAM>(c->handle));
}

// ---- Up-down ----

bool ReadBuddyInt(Control* ud, int* value) {
    // Reads the number in the buddy's stored text: "1,234" gives 1234. It returns false for no
    // buddy, empty text, trailing characters or a number outside the range, and *value is then
    // left as it was, which callers rely on.
    if (!ud->buddy) return false;
    std::string text;
    for (char ch : ud->buddy->text) {
        if (ch != ',' && ch != ' ') text += ch;  // thousands separators
    }
    if (text.empty()) return false;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // Compared while still a long: where long is wider than int, 4294967297 is refused here and
    // not narrowed to 1.
    if (*end != 0 || v < INT_MIN || v > INT_MAX) return false;
    // The range may run backwards, as the default of lower 100 and upper 0 does, so the bounds are
    // sorted before comparing. Here that gives 0..100.
    const int lo = std::min(ud->lower, ud->upper), hi = std::max(ud->lower, ud->upper);
    if (v < lo || v > hi) return false;
    *value = static_cast<int>(v);
    return true;
}

void WriteBuddyInt(Control* ud) {
    // Without UDS_SETBUDDYINT the program looks after the buddy's text itself.
    if (!ud->buddy || !(ud->style & UDS_SETBUDDYINT)) return;
    // Goes through WM_SETTEXT, so a buddy edit sends EN_CHANGE before this returns. Callers store
    // ud->value first, and the dialog then sees the new position if it asks. The temporary string
    // lives until the call is over.
    SendToControl(ud->buddy, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(std::to_string(ud->value).c_str()));
}

int ClampUpDown(const Control* ud, int v) {
    // Sorted bounds again, for ranges that run backwards: with lower 100 and upper 0, 150 becomes
    // 100 and -5 becomes 0.
    return std::clamp(v, std::min(ud->lower, ud->upper), std::max(ud->lower, ud->upper));
}

Control* UpDownOfBuddy(Control* buddy) {
    // If several up-downs name the same buddy, the first in the dialog's list wins. buddy->dialog
    // must not be null; OnEditKey has checked that through Ignoring().
    for (auto& c : buddy->dialog->controls) {
        if (c->kind == Kind::UpDown && c->buddy == buddy) return c.get();
    }
    return nullptr;
}

// One step of the arrows: "up" moves towards the upper end of the range.
void StepUpDown(Control* ud, int direction) {
    if (!ud->enabled) return;
    int current = ud->value;
    // A number the user typed counts before the step: with value 10, text "25" and range 0..50,
    // one step up gives 26. If the text is no number in the range, the stored value is stepped
    // instead.
    if (ReadBuddyInt(ud, &current)) ud->value = current;
    // With the default range (lower 100, upper 0) the upper end is the smaller number, so the up
    // arrow takes 50 to 49.
    const int towardsUpper = ud->upper >= ud->lower ? 1 : -1;
    int next = ud->value + direction * towardsUpper;
    const int lo = std::min(ud->lower, ud->upper), hi = std::max(ud->lower, ud->upper);
    if (next < lo || next > hi) {
        // At the end of the range the step is dropped without a notification, though a typed
        // number adopted above stays in ud->value. With UDS_WRAP and 0..10, a step from 10 makes
        // 11, which is past the end and becomes 0.
        if (!(ud->style & UDS_WRAP)) return;
        next = next < lo ? hi : lo;
    }
    // The order matters: the value is stored, then the buddy's text changes (with its EN_CHANGE),
    // and the scroll message comes last, when value and text agree.
    ud->value = next;
    WriteBuddyInt(ud);
    // The position travels in the high word, so only its low 16 bits arrive. UDM_GETPOS32 returns
    // the whole value.
    SendToDialog(ud->dialog, (ud->style & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(4, ud->value),
                 reinterpret_cast<LPARAM>(ud->handle));  // SB_THUMBPOSITION
}

void OnUpClicked(GtkButton*, gpointer data) {
    Control* c = static_cast<Control*>(data);
    if (!Ignoring(c)) StepUpDown(c, 1);
}
void OnDownClicked(GtkButton*, gpointer data) {
    Control* c = static_cast<Control*>(data);
    if (!Ignoring(c)) StepUpDown(c, -1);
}

// ---- Combo box ----

void OnComboChanged(GtkComboBox* box, gpointer data) {
    Control* c = static_cast<Control*>(data);
    if (Ignoring(c)) return;
    // GTK's row number is also the index into c->items, because ComboMessage inserts and removes
    // at the same place in both. It is -1 when no row is active.
    c->selection = gtk_combo_box_get_active(box);
    Notify(c, CBN_SELCHANGE);
}

void ShowComboSelection(Control* c) {
    Quiet q(c);
    // c->selection decides and the widget follows; -1 clears the shown choice. The guard keeps
    // CBN_SELCHANGE for choices the user makes.
    gtk_combo_box_set_active(GTK_COMBO_BOX(c->widget), c->selection);
}

// ---- Tab control ----

void SendTabNotify(Control* c, UINT code) {
    // The header lives on this stack frame, so the dialog can use the pointer only while it
    // handles the message.
    NMHDR header{c->handle, static_cast<UINT_PTR>(c->id), code};
    SendToDialog(c->dialog, WM_NOTIFY, static_cast<WPARAM>(c->id), reinterpret_cast<LPARAM>(&header));
}

void OnTabSwitching(GtkNotebook*, GtkWidget*, guint, gpointer data) {
    Control* c = static_cast<Control*>(data);
    // currentTab is not touched yet, so TCM_GETCURSEL still answers with the tab being left.
    if (!Ignoring(c)) SendTabNotify(c, TCN_SELCHANGING);
}

void OnTabSwitched(GtkNotebook*, GtkWidget*, guint page, gpointer data) {
    Control* c = static_cast<Control*>(data);
    if (Ignoring(c)) return;
    // Stored before TCN_SELCHANGE goes out, so that a dialog asking for the current tab gets the
    // new one and can show the matching controls.
    c->currentTab = static_cast<int>(page);
    SendTabNotify(c, TCN_SELCHANGE);
}

void InsertTabPage(Control* c, int index, const std::string& text) {
    // GTK switches to the first page as soon as it is added, which would otherwise reach the
    // dialog as a tab change by the user.
    Quiet q(c);
    GtkWidget* page = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    GtkWidget* label = gtk_label_new(AnsiToUtf8(text).c_str());
    // The page stays empty but has to be visible, as GtkNotebook refuses to switch to a page whose
    // child is hidden.
    gtk_widget_show(page);
    gtk_notebook_insert_page(GTK_NOTEBOOK(c->widget), page, label, index);
}

// ---- Statics ----

gboolean OnStaticPressed(GtkWidget*, GdkEventButton* event, gpointer data) {
    Control* c = static_cast<Control*>(data);
    // GDK reports a double click as two plain presses and then a GDK_2BUTTON_PRESS. The type test
    // drops the last, so a double click sends STN_CLICKED twice and not three times.
    if (Ignoring(c) || !c->enabled || event->button != 1 || event->type != GDK_BUTTON_PRESS) return FALSE;
    Notify(c, STN_CLICKED);
    return TRUE;
}

void ShowBitmap(Control* c) {
    // For this function c->image carries a resource number cast to a handle, not a pointer to an
    // image. Zero means no image and clears the widget, as does a resource that cannot be read.
    const int id = static_cast<int>(reinterpret_cast<uintptr_t>(c->image));
    GdkPixbuf* pixbuf = c->image ? LoadBitmapResource(c->dialog->instance, id) : nullptr;
    if (!pixbuf) {
        gtk_image_clear(GTK_IMAGE(c->widget));
        return;
    }
    // SS_REALSIZECONTROL fits the image to the control; otherwise the control takes the image's size.
    if ((c->style & 0x40L) && c->width > 0 && c->height > 0) {
        GdkPixbuf* scaled = gdk_pixbuf_scale_simple(pixbuf, c->width, c->height, GDK_INTERP_BILINEAR);
        g_object_unref(pixbuf);
        pixbuf = scaled;
    } else if (!(c->style & SS_CENTERIMAGE)) {
        // The Control takes over the image's size, so code that reads width and height after this
        // call gets the real one. With SS_CENTERIMAGE the control keeps the size it had.
        c->width = gdk_pixbuf_get_width(pixbuf);
        c->height = gdk_pixbuf_get_height(pixbuf);
    }
    gtk_image_set_from_pixbuf(GTK_IMAGE(c->widget), pixbuf);
    // GtkImage holds a reference of its own, so the one from loading or scaling is given up here.
    // When scaling replaced the pixbuf, the unscaled one was released above.
    g_object_unref(pixbuf);
}

// Brings the widget in line with c->text for labels, frames and buttons. For other kinds it does
// nothing, and their text is only kept in the Control.
void SetStaticText(Control* c) {
    if (c->kind == Kind::Text) {
        if (c->style & 0x80L) {  // SS_NOPREFIX
            gtk_label_set_text(GTK_LABEL(c->widget), AnsiToUtf8(c->text).c_str());
        } else {
            gtk_label_set_text_with_mnemonic(GTK_LABEL(c->widget), MnemonicToGtk(c->text).c_str());
        }
    } else if (c->kind == Kind::GroupBox) {
        // Setting the label first makes the frame create its label widget, whose text is then
        // replaced by the mnemonic form. Empty text passes null, which removes the label widget,
        // and the step below is skipped.
        gtk_frame_set_label(GTK_FRAME(c->widget), c->text.empty() ? nullptr : AnsiToUtf8(c->text).c_str());
        if (GtkWidget* label = gtk_frame_get_label_widget(GTK_FRAME(c->widget))) {
            gtk_label_set_text_with_mnemonic(GTK_LABEL(label), MnemonicToGtk(c->text).c_str());
        }
    } else if (c->kind == Kind::PushButton || c->kind == Kind::CheckBox || c->kind == Kind::Radio) {
        gtk_button_set_label(GTK_BUTTON(c->widget), MnemonicToGtk(c->text).c_str());
        gtk_button_set_use_underline(GTK_BUTTON(c->widget), TRUE);
    }
}

// ---- Messages by kind ----

LRESULT ButtonMessage(Control* c, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case BM_GETCHECK: return CheckState(c);
    case BM_SETCHECK: SetCheckState(c, wParam); return 0;
    case BM_CLICK:
        // Emitting "clicked" on the widget makes a check box or radio button change state and
        // notify through OnButtonClicked, as for a user. The emission itself does not look at the
        // enabled state, hence the test.
        if (c->enabled && c->widget) gtk_button_clicked(GTK_BUTTON(c->widget));
        return 0;
    default: return 0;
    }
}

LRESULT EditMessage(Control* c, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case EM_LIMITTEXT: {
        // Zero asks for the largest limit: EM_GETLIMITTEXT then answers 0x7FFFFFFE.
        c->limit = wParam == 0 ? 0x7FFFFFFE : static_cast<unsigned>(std::min<WPARAM>(wParam, 0x7FFFFFFE));
        // The limit holds for what the user types; text already there stays as it is.
        Quiet q(c);
        // GtkEntry counts up to 65535 characters and takes 0 as no limit, so a larger limit is
        // passed as 0.
        gtk_entry_set_max_length(GTK_ENTRY(c->widget), c->limit > 65535 ? 0 : static_cast<gint>(c->limit));
        return 0;
    }
    case EM_GETLIMITTEXT: return c->limit;
    case EM_SETSEL: {
        const int length = static_cast<int>(c->text.size());
        int start = static_cast<int>(static_cast<INT_PTR>(wParam)), end = static_cast<int>(lParam);
        if (start < 0) {
            start = end = length;  // -1 removes the selection
        }
        // For text of 5 characters, (0, -1) selects 0..5 and (4, 2) is stored as 2..4. Since
        // selStart never exceeds selEnd, EM_REPLACESEL can cut with them directly.
        if (end < 0 || end > length) end = length;
        start = std::min(start, length);
        c->selStart = std::min(start, end);
        c->selEnd = std::max(start, end);
        return 0;
    }
    case EM_GETSEL:
        if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(c->selStart);
        if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(c->selEnd);
        // The result has 16 bits for each end; the two optional pointers receive the full values.
        return MAKELRESULT(c->selStart, c->selEnd);
    case EM_REPLACESEL: {
        const int length = static_cast<int>(c->text.size());
        // Clamped again because typing changes the text without updating the stored selection,
        // which may now reach past the end; substr would throw on a start beyond the text.
        const int start = std::min(c->selStart, length), end = std::min(c->selEnd, length);
        std::string text = c->text.substr(0, start) + TextArg(lParam) + c->text.substr(end);
        const int caret = start + static_cast<int>(std::strlen(TextArg(lParam)));
        SetEditText(c, text);
        // SetEditText has reset the selection, so the caret is placed after it: "abcdef" with 2..4
        // replaced by "Z" becomes "abZef" and the caret is 3. The limit is needed because the
        // dialog may have changed the text during EN_CHANGE.
        c->selStart = c->selEnd = std::min(caret, static_cast<int>(c->text.size()));
        return 0;
    }
    default: return 0;
    }
}

LRESULT TrackbarMessage(Control* c, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case TBM_GETPOS: return c->position;
    case TBM_GETRANGEMIN: return c->minimum;
    case TBM_GETRANGEMAX: return c->maximum;
    case TBM_SETPOS: c->position = static_cast<int>(lParam); break;
    case TBM_SETRANGE:
        // Each bound is a signed 16-bit word; without the cast to SHORT, 0xFFF6 would read as
        // 65526 and not as -10.
        c->minimum = static_cast<SHORT>(LOWORD(lParam));
        c->maximum = static_cast<SHORT>(HIWORD(lParam));
        break;
    case TBM_SETRANGEMIN: c->minimum = static_cast<int>(lParam); break;
    case TBM_SETRANGEMAX: c->maximum = static_cast<int>(lParam); break;
    case TBM_SETPAGESIZE: {
        const int previous = c->pageSize;
        c->pageSize = static_cast<int>(lParam);
        // Page and line sizes return early with the old value: they do not affect range or
        // position, so no clamping is needed.
        ShowTrackbar(c);
        return previous;
    }
    case TBM_GETPAGESIZE: return c->pageSize;
    case TBM_SETLINESIZE: {
        const int previous = c->lineSize;
        c->lineSize = static_cast<int>(lParam);
        ShowTrackbar(c);
        return previous;
    }
    case TBM_GETLINESIZE: return c->lineSize;
    default: return 0;
    }
    (void)wParam;
    // Reached by the messages that changed the range or the position. Clamping comes first so that
    // the widget is given values that agree; showing them is silent, so the program's own
    // TBM_SETPOS sends no WM_HSCROLL.
    ClampTrackbar(c);
    ShowTrackbar(c);
    return 0;
}

LRESULT UpDownMessage(Control* c, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case UDM_SETRANGE:
        // The 16-bit form packs the upper end into the low word and the lower end into the high
        // word, while the 32-bit form below has the lower end first. Neither clamps the current
        // value.
        c->upper = static_cast<SHORT>(LOWORD(lParam));
        c->lower = static_cast<SHORT>(HIWORD(lParam));
        return 0;
    case UDM_GETRANGE: return MAKELRESULT(c->upper, c->lower);
    case UDM_SETRANGE32:
        c->lower = static_cast<int>(static_cast<INT_PTR>(wParam));
        c->upper = static_cast<int>(lParam);
        return 0;
    case UDM_GETRANGE32:
        if (wParam) *reinterpret_cast<int*>(wParam) = c->lower;
        if (lParam) *reinterpret_cast<int*>(lParam) = c->upper;
        return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
        const int previous = c->value;
        // UDM_SETPOS carries a signed 16-bit position in the low word, so 0xFFFB means -5.
        // UDM_SETPOS32 uses the whole of lParam as an int.
        c->value = ClampUpDown(c, message == UDM_SETPOS ? static_cast<SHORT>(LOWORD(lParam)) : static_cast<int>(lParam));
        WriteBuddyInt(c);
        return previous;
    }
    case UDM_GETPOS: {
        // The buddy's text is the position; the high word reports text that is no number in the range.
        int v = c->value;
        if (c->buddy && (c->style & UDS_SETBUDDYINT)) {
            // The last good value is returned with 1 in the high word, and the stored value is not
            // changed.
            if (!ReadBuddyInt(c, &v)) return MAKELRESULT(c->value, 1);
            c->value = v;
        }
        return MAKELRESULT(c->value, 0);
    }
    case UDM_GETPOS32: {
        int v = c->value;
        // Without a buddy that shows the number, the stored value is the position and cannot fail.
        // The flag written through lParam is an error flag, so it is the opposite of ok.
        const bool ok = !(c->buddy && (c->style & UDS_SETBUDDYINT)) || ReadBuddyInt(c, &v);
        if (ok) c->value = v;
        if (lParam) *reinterpret_cast<BOOL*>(lParam) = ok ? FALSE : TRUE;
        return c->value;
    }
    case UDM_SETBUDDY: {
        HWND previous = c->buddy ? c->buddy->handle : nullptr;
        // FindControl gives null for a handle that is not a control of this layer, which detaches
        // the buddy. The pointer does not own the control; the Dialog's list does.
        c->buddy = FindControl(reinterpret_cast<HWND>(wParam));
        return reinterpret_cast<LRESULT>(previous);
    }
    case UDM_GETBUDDY: return reinterpret_cast<LRESULT>(c->buddy ? c->buddy->handle : nullptr);
    default: return 0;
    }
}

LRESULT ComboMessage(Control* c, UINT message, WPARAM wParam, LPARAM lParam) {
    const int count = static_cast<int>(c->items.size());
    const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
    switch (message) {
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
        // CB_ADDSTRING ignores wParam and appends. CB_INSERTSTRING also appends for -1 or any
        // index outside 0..count.
        const int at = message == CB_ADDSTRING || index < 0 || index > count ? count : index;
        c->items.insert(c->items.begin() + at, Control::Item{TextArg(lParam), 0});
        Quiet q(c);
        gtk_combo_box_text_insert_text(GTK_COMBO_BOX_TEXT(c->widget), at, AnsiToUtf8(TextArg(lParam)).c_str());
        // Keeps the same item selected when one goes in at or before it: selection 1 with an
        // insertion at 0 becomes 2. No selection (-1) is below every position and stays.
        if (c->selection >= at) ++c->selection;
        ShowComboSelection(c);
        return at;
    }
    case CB_DELETESTRING: {
        if (index < 0 || index >= count) return CB_ERR;
        c->items.erase(c->items.begin() + index);
        Quiet q(c);
        gtk_combo_box_text_remove(GTK_COMBO_BOX_TEXT(c->widget), index);
        // Deleting the selected item leaves none selected; deleting an earlier one moves the index
        // down, so selection 3 becomes 2 when item 1 goes. The program is not notified, as it made
        // the change itself.
        if (c->selection == index) c->selection = -1;
        else if (c->selection > index) --c->selection;
        ShowComboSelection(c);
        // count was taken before the erase, so this is the number of items left.
        return count - 1;
    }
    case CB_RESETCONTENT: {
        c->items.clear();
        c->selection = -1;
        Quiet q(c);
        gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(c->widget));
        return 0;
    }
    case CB_GETCOUNT: return count;
    case CB_GETCURSEL: return c->selection;
    case CB_SETCURSEL:
        if (index < 0 || index >= count) {
            c->selection = -1;
            ShowComboSelection(c);
            return CB_ERR;
        }
        c->selection = index;
        ShowComboSelection(c);
        return index;
    // CB_ERR is -1, so an item whose data is -1 looks the same as a bad index.
    case CB_GETITEMDATA: return index >= 0 && index < count ? c->items[index].data : CB_ERR;
    case CB_SETITEMDATA:
        if (index < 0 || index >= count) return CB_ERR;
        c->items[index].data = lParam;
        return TRUE;
    case CB_GETLBTEXTLEN: return index >= 0 && index < count ? static_cast<LRESULT>(c->items[index].text.size()) : CB_ERR;
    case CB_GETLBTEXT:
        if (index < 0 || index >= count || !lParam) return CB_ERR;
        // The message carries no buffer size: the caller must provide the length from
        // CB_GETLBTEXTLEN plus one byte for the terminator.
        std::memcpy(reinterpret_cast<char*>(lParam), c->items[index].text.c_str(), c->items[index].text.size() + 1);
        return static_cast<LRESULT>(c->items[index].text.size());
    default: return 0;
    }
}

LRESULT TabMessage(Control* c, UINT message, WPARAM wParam, LPARAM lParam) {
    const int count = static_cast<int>(c->tabs.size());
    const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
    switch (message) {
    case TCM_GETITEMCOUNT: return count;
    case TCM_INSERTITEMA: {
        const TCITEMA* item = reinterpret_cast<const TCITEMA*>(lParam);
        if (!item || index < 0) return -1;
        const int at = std::min(index, count);
        // Members whose mask bit is not set may hold anything, so they are not read. Missing text
        // becomes empty and a missing parameter 0.
        Control::Tab tab{(item->mask & TCIF_TEXT) && item->pszText ? item->pszText : "",
                         (item->mask & TCIF_PARAM) ? item->lParam : 0};
        c->tabs.insert(c->tabs.begin() + at, tab);
        InsertTabPage(c, at, tab.text);
        // The first tab is selected when it is added; later ones leave the selection where it is.
        if (c->currentTab < 0) c->currentTab = 0;
        else if (c->currentTab >= at && count > 0) ++c->currentTab;
        // InsertTabPage's guard ended when it returned, so selecting the page needs one of its
        // own. With tabs A and B and B current, an insertion at 0 moves currentTab from 1 to 2,
        // which is still B.
        Quiet q(c);
        gtk_notebook_set_current_page(GTK_NOTEBOOK(c->widget), c->currentTab);
        return at;
    }
    case TCM_GETITEMA: {
        TCITEMA* item = reinterpret_cast<TCITEMA*>(lParam);
        if (!item || index < 0 || index >= count) return FALSE;
        if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
            // cchTextMax includes the terminator, so a longer caption is cut to cchTextMax - 1
            // characters.
            CopyText(c->tabs[index].text, static_cast<WPARAM>(item->cchTextMax), reinterpret_cast<LPARAM>(item->pszText));
        }
        if (item->mask & TCIF_PARAM) item->lParam = c->tabs[index].param;
        return TRUE;
    }
    case TCM_DELETEALLITEMS: {
        // Removing the current page makes GTK switch to another one, so the whole loop has to be
        // silent.
        Quiet q(c);
        while (gtk_notebook_get_n_pages(GTK_NOTEBOOK(c->widget)) > 0) gtk_notebook_remove_page(GTK_NOTEBOOK(c->widget), -1);
        c->tabs.clear();
        c->currentTab = -1;
        return TRUE;
    }
    case TCM_GETCURSEL: return c->currentTab;
    case TCM_SETCURSEL: {
        if (index < 0 || index >= count) return -1;
        const int previous = c->currentTab;
        // Set here because the guard keeps OnTabSwitched from doing it. As on Windows, a tab
        // selected by the program sends neither TCN_SELCHANGING nor TCN_SELCHANGE.
        c->currentTab = index;
        Quiet q(c);
        gtk_notebook_set_current_page(GTK_NOTEBOOK(c->widget), index);
        return previous;
    }
    default: return 0;
    }
}

}  // namespace

std::string AnsiToUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // Read as unsigned char: as a signed char, a byte from 0x80 up would be negative and pass the
    // test for ASCII.
    for (unsigned char ch : text) {
        if (ch < 0x80) {
            out += static_cast<char>(ch);
        } else {
            // Latin-1 ends at 0xFF, so two bytes are enough: 0xE9 gives 0xC0 | 3 = 0xC3 and 0x80 |
            // 0x29 = 0xA9.
            out += static_cast<char>(0xC0 | (ch >> 6));
            out += static_cast<char>(0x80 | (ch & 0x3F));
        }
    }
    return out;
}

std::string Utf8ToAnsi(const char* text) {
    std::string out;
    if (!text) return out;
    for (const char* p = text; *p;) {
        const gunichar u = g_utf8_get_char_validated(p, -1);
        // -1 stands for an invalid sequence and -2 for one cut short. Moving on a single byte
        // gives one '?' per bad byte and ensures that the loop ends; g_utf8_next_char is kept for
        // characters that passed.
        if (u == static_cast<gunichar>(-1) || u == static_cast<gunichar>(-2)) {
            out += '?';
            ++p;
            continue;
        }
        // Only code points up to 0xFF have a Latin-1 byte; the euro sign, U+20AC, becomes '?'.
        out += u < 0x100 ? static_cast<char>(u) : '?';
        p = g_utf8_next_char(p);
    }
    return out;
}

// Turns "A_B && &C" into "A__B & _C". It can go byte by byte through UTF-8 because '&' and '_' are
// ASCII and never occur inside a longer sequence. A single '&' at the very end also becomes '_'.
std::string MnemonicToGtk(const std::string& text) {
    std::string out;
    const std::string utf8 = AnsiToUtf8(text);
    for (size_t i = 0; i < utf8.size(); ++i) {
        const char ch = utf8[i];
        if (ch == '&') {
            if (i + 1 < utf8.size() && utf8[i + 1] == '&') {
                out += '&';
                ++i;
            } else {
                out += '_';
            }
        } else if (ch == '_') {
            out += "__";
        } else {
            out += ch;
        }
    }
    return out;
}

GdkPixbuf* LoadBitmapResource(HINSTANCE module, int id) {
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), RT_BITMAP);
    if (!found) return nullptr;
    HGLOBAL loaded = LoadResource(module, found);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    const DWORD size = SizeofResource(module, found);
    DibImage image;
    if (!bytes || !DecodeDib(static_cast<const uint8_t*>(bytes), size, &image)) return nullptr;
    // gdk_pixbuf_new_from_data does not copy the pixels, and image is gone when this function
    // returns. The pixbuf therefore gets its own block, which the callback frees when the last
    // reference is dropped.
    auto* copy = static_cast<guchar*>(g_malloc(image.rgb.size()));
    std::memcpy(copy, image.rgb.data(), image.rgb.size());
    return gdk_pixbuf_new_from_data(
        copy, GDK_COLORSPACE_RGB, FALSE, 8, image.width, image.height, image.width * 3,
        [](guchar* pixels, gpointer) { g_free(pixels); }, nullptr);
}

// Sets widget, which the state functions work on, and outer, which is placed, shown and disabled.
// They differ only for statics with SS_NOTIFY, where outer is an event box around the widget.
// c->dialog, the style and the size must be filled in first, as labels, bitmaps and arrows are
// sized from them.
void CreateControlWidget(Control* c) {
    switch (c->kind) {
    case Kind::PushButton:
        c->widget = c->outer = gtk_button_new();
        SetStaticText(c);
        g_signal_connect(c->widget, "clicked", G_CALLBACK(OnButtonClicked), c);
        break;
    case Kind::CheckBox:
        // The button type is a number in the low bits, not a set of flags, so it is masked out and
        // compared.
        c->autoCheck = (c->style & BS_TYPEMASK) == BS_AUTOCHECKBOX || (c->style & BS_TYPEMASK) == BS_AUTO3STATE;
        c->widget = c->outer = gtk_check_button_new();
        SetStaticText(c);
        g_signal_connect(c->widget, "clicked", G_CALLBACK(OnButtonClicked), c);
        break;
    case Kind::Radio:
        // Each radio button starts in a group of its own; ConnectRadioGroups joins them once the
        // dialog's widgets exist.
        c->widget = c->outer = gtk_radio_button_new(nullptr);
        SetStaticText(c);
        g_signal_connect(c->widget, "clicked", G_CALLBACK(OnButtonClicked), c);
        break;
    case Kind::GroupBox:
        c->widget = c->outer = gtk_frame_new(nullptr);
        SetStaticText(c);
        break;
    case Kind::Text: {
        c->widget = c->outer = gtk_label_new(nullptr);
        gtk_label_set_line_wrap(GTK_LABEL(c->widget), TRUE);
        // Wrapped to about the control's width even where GTK measures the label without one.
        const int chars = std::max(1, c->width / std::max(1, c->dialog->baseX));
        // A control 120 pixels wide with baseX 6 gives 20 characters. The lower bounds of 1 avoid
        // a division by zero and a width of no characters.
        gtk_label_set_width_chars(GTK_LABEL(c->widget), chars);
        gtk_label_set_max_width_chars(GTK_LABEL(c->widget), chars);
        const DWORD align = c->style & SS_TYPEMASK;
        gtk_label_set_xalign(GTK_LABEL(c->widget), align == SS_CENTER ? 0.5f : align == SS_RIGHT ? 1.0f : 0.0f);
        gtk_label_set_yalign(GTK_LABEL(c->widget), 0.0f);
        gtk_label_set_justify(GTK_LABEL(c->widget), align == SS_CENTER ? GTK_JUSTIFY_CENTER
                                                    : align == SS_RIGHT ? GTK_JUSTIFY_RIGHT : GTK_JUSTIFY_LEFT);
        SetStaticText(c);
        if (c->style & SS_NOTIFY) {
            // A label has no window of its own to receive button presses, so an event box with an
            // invisible window catches them. The label is shown here because showing the box does
            // not show its child.
            GtkWidget* box = gtk_event_box_new();
            gtk_event_box_set_visible_window(GTK_EVENT_BOX(box), FALSE);
            gtk_container_add(GTK_CONTAINER(box), c->widget);
            gtk_widget_show(c->widget);
            g_signal_connect(box, "button-press-event", G_CALLBACK(OnStaticPressed), c);
            c->outer = box;
        }
        break;
    }
    case Kind::Bitmap:
    case Kind::Icon: {
        c->widget = gtk_image_new();
        if (c->kind == Kind::Bitmap) ShowBitmap(c);
        if (c->style & SS_NOTIFY) {
            GtkWidget* box = gtk_event_box_new();
            gtk_event_box_set_visible_window(GTK_EVENT_BOX(box), FALSE);
            gtk_container_add(GTK_CONTAINER(box), c->widget);
            gtk_widget_show(c->widget);
            g_signal_connect(box, "button-press-event", G_CALLBACK(OnStaticPressed), c);
            c->outer = box;
        } else {
            c->outer = c->widget;
        }
        break;
    }
    case Kind::Edit:
        c->widget = c->outer = gtk_entry_new();
        // Lowers GTK's default width request, which could be wider than a small edit's place in
        // the dialog.
        gtk_entry_set_width_chars(GTK_ENTRY(c->widget), 1);
        gtk_entry_set_has_frame(GTK_ENTRY(c->widget), (c->style & WS_BORDER) != 0);
        gtk_entry_set_max_length(GTK_ENTRY(c->widget), static_cast<gint>(c->limit));
        if (c->style & 0x0020L) gtk_entry_set_visibility(GTK_ENTRY(c->widget), FALSE);  // ES_PASSWORD
        if (c->style & 0x0800L) gtk_editable_set_editable(GTK_EDITABLE(c->widget), FALSE);  // ES_READONLY
        // The first text goes in before the signals are connected, so creating the control sends
        // no EN_CHANGE.
        ShowEditText(c);
        g_signal_connect(c->widget, "changed", G_CALLBACK(OnEditChanged), c);
        g_signal_connect(c->widget, "insert-text", G_CALLBACK(OnEditInsert), c);
        g_signal_connect(c->widget, "key-press-event", G_CALLBACK(OnEditKey), c);
        break;
    case Kind::Trackbar:
        // The range given here only satisfies the constructor; ShowTrackbar replaces it with the
        // Control's own.
        c->widget = c->outer = gtk_scale_new_with_range(
            (c->style & TBS_VERT) ? GTK_ORIENTATION_VERTICAL : GTK_ORIENTATION_HORIZONTAL, 0, 100, 1);
        gtk_scale_set_draw_value(GTK_SCALE(c->widget), FALSE);
        gtk_scale_set_digits(GTK_SCALE(c->widget), 0);
        ShowTrackbar(c);
        g_signal_connect(c->widget, "value-changed", G_CALLBACK(OnTrackbarChanged), c);
        break;
    case Kind::UpDown: {
        const bool horizontal = (c->style & UDS_HORZ) != 0;
        GtkWidget* box = gtk_box_new(horizontal ? GTK_ORIENTATION_HORIZONTAL : GTK_ORIENTATION_VERTICAL, 0);
        gtk_box_set_homogeneous(GTK_BOX(box), TRUE);
        GtkWidget* up = gtk_button_new_from_icon_name(horizontal ? "pan-end-symbolic" : "pan-up-symbolic",
                                                      GTK_ICON_SIZE_MENU);
        GtkWidget* down = gtk_button_new_from_icon_name(horizontal ? "pan-start-symbolic" : "pan-down-symbolic",
                                                        GTK_ICON_SIZE_MENU);
        // Two arrows share the buddy's height, as Windows draws them.
        for (GtkWidget* arrow : {up, down}) {
            gtk_style_context_add_class(gtk_widget_get_style_context(arrow), "orv-updown");
            if (GtkWidget* image = gtk_button_get_image(GTK_BUTTON(arrow))) {
                // Half the height for each arrow less a small margin: 20 pixels give 8, and 10
                // would give 3 but are raised to 4.
                gtk_image_set_pixel_size(GTK_IMAGE(image), std::max(4, c->height / 2 - 2));
            }
        }
        // The arrows take no focus, so clicking them leaves the user in the buddy edit.
        gtk_widget_set_can_focus(up, FALSE);
        gtk_widget_set_can_focus(down, FALSE);
        // The first one packed is at the top or on the left: up goes above down, but in a
        // horizontal control down is on the left and up on the right.
        gtk_box_pack_start(GTK_BOX(box), horizontal ? down : up, TRUE, TRUE, 0);
        gtk_box_pack_start(GTK_BOX(box), horizontal ? up : down, TRUE, TRUE, 0);
        gtk_widget_show(up);
        gtk_widget_show(down);
        g_signal_connect(up, "clicked", G_CALLBACK(OnUpClicked), c);
        g_signal_connect(down, "clicked", G_CALLBACK(OnDownClicked), c);
        c->widget = c->outer = box;
        break;
    }
    case Kind::Combo:
        c->widget = c->outer = gtk_combo_box_text_new();
        g_signal_connect(c->widget, "changed", G_CALLBACK(OnComboChanged), c);
        break;
    case Kind::Tab:
        c->widget = c->outer = gtk_notebook_new();
        gtk_notebook_set_scrollable(GTK_NOTEBOOK(c->widget), TRUE);
        gtk_widget_set_can_focus(c->widget, TRUE);
        // The default handler of "switch-page" does the actual switch. A plain connection runs
        // before it and a connection made "after" runs behind it, which gives the order
        // TCN_SELCHANGING, switch, TCN_SELCHANGE.
        g_signal_connect(c->widget, "switch-page", G_CALLBACK(OnTabSwitching), c);
        g_signal_connect_after(c->widget, "switch-page", G_CALLBACK(OnTabSwitched), c);
        break;
    case Kind::Other:
        c->widget = c->outer = gtk_label_new(nullptr);
        break;
    }
}

void ConnectRadioGroups(Dialog* d) {
    // Radio buttons form a group from one WS_GROUP control to the next, as dialog navigation has it. GTK
    // keeps one button of a group active, so each group has a hidden member that holds the mark when none of
    // the visible ones does.
    GtkWidget* none = nullptr;
    for (auto& c : d->controls) {
        // Any control with WS_GROUP ends the running group, not just a radio button, so this test
        // comes before the one for the kind.
        if (c->style & WS_GROUP) none = nullptr;
        if (c->kind != Kind::Radio) continue;
        if (!none) {
            // Never shown; the dialog's layout owns it and it goes with the window.
            none = gtk_radio_button_new(nullptr);
            gtk_fixed_put(GTK_FIXED(d->fixed), none, 0, 0);
        }
        // Joining the group and marking the hidden member can unmark this button, which emits its
        // "clicked".
        Quiet q(c.get());
        gtk_radio_button_join_group(GTK_RADIO_BUTTON(c->widget), GTK_RADIO_BUTTON(none));
        // Leaves the visible buttons unmarked, so this has to run before the program sets its
        // initial choice with BM_SETCHECK.
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(none), TRUE);
        c->radioNone = none;
    }
}

void SetControlEnabled(Control* c, bool enabled) {
    c->enabled = enabled;
    // Acting on outer also covers a widget inside an event box, as GTK treats children of an
    // insensitive widget as insensitive.
    if (c->outer) gtk_widget_set_sensitive(c->outer, enabled);
}

void SetControlVisible(Control* c, bool visible) {
    c->visible = visible;
    if (!c->outer) return;
    if (visible) gtk_widget_show(c->outer);
    else gtk_widget_hide(c->outer);
}

LRESULT SendToControl(Control* c, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages with one meaning for all kinds are answered first. The rest go to the function for
    // the kind, because numbers from WM_USER up are private to a control class and may mean
    // something else in another.
    switch (message) {
    case WM_SETTEXT:
        if (c->kind == Kind::Edit) {
            // An edit takes its own path because it also resets the selection and sends EN_CHANGE;
            // the other kinds change their text without a notification.
            SetEditText(c, TextArg(lParam));
        } else if (c->kind == Kind::Combo) {
            return CB_ERR;  // a drop-down list has no edit field
        } else {
            c->text = TextArg(lParam);
            SetStaticText(c);
        }
        return TRUE;
    case WM_GETTEXTLENGTH:
        // A combo box has no text of its own: its text is the selected item's, and empty when
        // nothing is selected.
        if (c->kind == Kind::Combo) return c->selection >= 0 ? static_cast<LRESULT>(c->items[c->selection].text.size()) : 0;
        return static_cast<LRESULT>(c->text.size());
    case WM_GETTEXT:
        if (c->kind == Kind::Combo) return CopyText(c->selection >= 0 ? c->items[c->selection].text : "", wParam, lParam);
        return CopyText(c->text, wParam, lParam);
    case WM_ENABLE: return 0;
    case STM_SETIMAGE:
        if (c->kind == Kind::Bitmap || c->kind == Kind::Icon) {
            HANDLE previous = c->image;
            c->image = reinterpret_cast<HANDLE>(lParam);
            return reinterpret_cast<LRESULT>(previous);
        }
        return 0;
    case STM_GETIMAGE: return reinterpret_cast<LRESULT>(c->image);
    default: break;
    }
    switch (c->kind) {
    case Kind::PushButton:
    case Kind::CheckBox:
    case Kind::Radio: return ButtonMessage(c, message, wParam, lParam);
    case Kind::Edit: return EditMessage(c, message, wParam, lParam);
    case Kind::Trackbar: return TrackbarMessage(c, message, wParam, lParam);
    case Kind::UpDown: return UpDownMessage(c, message, wParam, lParam);
    case Kind::Combo: return ComboMessage(c, message, wParam, lParam);
    case Kind::Tab: return TabMessage(c, message, wParam, lParam);
    default: return 0;
    }
}

}  // namespace plat::comctl
