// What a user does to the controls of a running dialog, for the tests: each action goes through the GTK
// widget, so the control notifies its dialog as it does for a real click, keystroke or drag.
#include <gtk/gtk.h>

#include <string>

#include "comctl/ComctlState.h"
#include "comctl/ComctlTestHooks.h"

namespace plat::test {

using plat::comctl::Control;
using plat::comctl::FindControl;
using plat::comctl::Kind;

void ClickControl(HWND control) {
    Control* c = FindControl(control);
    if (!c || !c->enabled) return;
    if (c->kind == Kind::PushButton || c->kind == Kind::CheckBox || c->kind == Kind::Radio) {
        gtk_button_clicked(GTK_BUTTON(c->widget));
    } else if ((c->kind == Kind::Bitmap || c->kind == Kind::Text || c->kind == Kind::Icon) && (c->style & SS_NOTIFY)) {
        plat::comctl::Notify(c, STN_CLICKED);
    }
}

void TypeText(HWND edit, const char* text) {
    Control* c = FindControl(edit);
    if (!c || c->kind != Kind::Edit || !c->enabled) return;
    // Select all, then one character at a time through the entry, so its length limit and ES_NUMBER hold
    // as they do for a user.
    GtkEditable* editable = GTK_EDITABLE(c->widget);
    gtk_editable_delete_text(editable, 0, -1);
    const std::string utf8 = plat::comctl::AnsiToUtf8(text ? text : "");
    for (const char* p = utf8.c_str(); *p; p = g_utf8_next_char(p)) {
        gint at = gtk_editable_get_position(editable);
        gtk_editable_insert_text(editable, p, static_cast<gint>(g_utf8_next_char(p) - p), &at);
        gtk_editable_set_position(editable, at);
    }
}

void DragTrackbar(HWND trackbar, int position) {
    Control* c = FindControl(trackbar);
    if (c && c->kind == Kind::Trackbar && c->enabled) gtk_range_set_value(GTK_RANGE(c->widget), position);
}

void SelectComboItem(HWND combo, int index) {
    Control* c = FindControl(combo);
    if (c && c->kind == Kind::Combo && c->enabled) gtk_combo_box_set_active(GTK_COMBO_BOX(c->widget), index);
}

void SelectTab(HWND tab, int index) {
    Control* c = FindControl(tab);
    if (c && c->kind == Kind::Tab && c->enabled) gtk_notebook_set_current_page(GTK_NOTEBOOK(c->widget), index);
}

void ClickUpDown(HWND upDown, bool up) {
    Control* c = FindControl(upDown);
    if (!c || c->kind != Kind::UpDown) return;
    GList* children = gtk_container_get_children(GTK_CONTAINER(c->widget));
    const bool horizontal = (c->style & UDS_HORZ) != 0;
    // Vertical: up first; horizontal: down (left) first.
    GList* pick = (up != horizontal) ? children : g_list_next(children);
    if (pick) gtk_button_clicked(GTK_BUTTON(pick->data));
    g_list_free(children);
}

bool ControlHasImage(HWND control) {
    Control* c = FindControl(control);
    return c && (c->kind == Kind::Bitmap || c->kind == Kind::Icon) &&
           gtk_image_get_storage_type(GTK_IMAGE(c->widget)) == GTK_IMAGE_PIXBUF;
}

}  // namespace plat::test
