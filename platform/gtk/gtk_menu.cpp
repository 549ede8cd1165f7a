// The menu bar of the window, shown from the host's menu model. Each GTK
// item keeps a pointer to its model item ("zan-item"), each GTK menu to its
// model menu ("zan-menu"); the model owns both and builds anew only what it
// tells us to (menu_changed), so the pointers stay valid between builds.
//
// Key equivalents (docs/menus.md): Command is Ctrl, Option is Alt, Shift is
// Shift, and Control together with Command is Shift (Ctrl is taken).
//
// Menu tracking: the first menu of the bar that opens begins it (the host
// pauses, the frame is shown again, the states are refreshed); the bar's
// deactivation ends it. A mirrored game menu is filled from the game just
// before it opens.
#include "platform/gtk/gtk_menu.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "platform/gtk/gtk_dialogs.h"
#include "platform/gtk/gtk_window.h"
#include "platform/host/host_backend.h"
#include "platform/host/host_menu.h"
#include "platform/host/host_window.h"

namespace gtkm {

namespace {

GtkWidget *g_bar = nullptr;
GtkWidget *g_window = nullptr;
GtkAccelGroup *g_accel = nullptr;
bool g_tracking = false;
bool g_full = false;  // full screen: the bar shows only at the top edge
// How close to the top edge (points) the pointer brings the bar back.
constexpr double kRevealPoints = 1.0;
bool g_updating = false;  // setting check marks: not a choice of the player

HostMenuItem *item_of(GtkWidget *w) {
    return static_cast<HostMenuItem *>(g_object_get_data(G_OBJECT(w), "zan-item"));
}

guint keyval_of(char key) {
    switch (key) {
        case '-':
            return GDK_KEY_minus;
        case '=':
            return GDK_KEY_equal;
        case 0x7F:
            return GDK_KEY_Delete;
        default:
            return gdk_unicode_to_keyval(static_cast<guint32>(static_cast<unsigned char>(key)));
    }
}

GdkModifierType mods_of(uint32_t m) {
    int g = 0;
    if (m & kMenuModCommand) g |= GDK_CONTROL_MASK;
    if (m & kMenuModShift) g |= GDK_SHIFT_MASK;
    if (m & kMenuModOption) g |= GDK_MOD1_MASK;
    if ((m & kMenuModControl) && (m & kMenuModCommand)) g |= GDK_SHIFT_MASK;
    return static_cast<GdkModifierType>(g);
}

inline constexpr int32_t kFullScreenTag = 9;  // the host's "Full Screen" command

// Items whose state shows as a check mark: not a submenu's title, which has
// no state of its own.
bool checkable(const HostMenuItem &it) {
    if (it.system != kSysNone || it.submenu) return false;
    if (it.game) return true;
    switch (it.tag) {
        case 10:
        case 13:
        case 14:
        case 15:
        case 17:
        case 21:
            return false;
        default:
            return true;
    }
}

const char *title_of(const HostMenuItem &it);

void show_state(GtkWidget *w, const HostMenuItem &it) {
    g_updating = true;
    if (std::strcmp(gtk_menu_item_get_label(GTK_MENU_ITEM(w)), title_of(it)) != 0)
        gtk_menu_item_set_label(GTK_MENU_ITEM(w), title_of(it));
    gtk_widget_set_sensitive(w, it.enabled);
    if (GTK_IS_CHECK_MENU_ITEM(w))
        gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(w), it.checked);
    g_updating = false;
}

void on_activate(GtkWidget *w, gpointer) {
    if (g_updating) return;
    // A choice of an either/or group turns its former choice off: only the
    // item chosen acts.
    if (GTK_IS_RADIO_MENU_ITEM(w) && !gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(w)))
        return;
    HostMenuItem *it = item_of(w);
    if (!it) return;
    hm_menu_choose(*it);
    // A check item toggled itself: show the model's state again.
    if (HostMenuItem *again = item_of(w)) show_state(w, *again);
}

void fill_menu(GtkWidget *menu, HostMenu &model);

void on_menu_show(GtkWidget *menu, gpointer) {
    if (!g_tracking) {
        g_tracking = true;
        hm_notice(HostNotice::MenuTrackingBegan);
    }
    auto *model = static_cast<HostMenu *>(g_object_get_data(G_OBJECT(menu), "zan-menu"));
    if (model && model->owner == HostMenuOwner::Host) hm_menu_will_open(*model);
}

// A mirrored menu is filled when its title is selected, before it pops up.
void on_game_select(GtkWidget *item, gpointer) {
    GtkWidget *menu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(item));
    auto *model =
        menu ? static_cast<HostMenu *>(g_object_get_data(G_OBJECT(menu), "zan-menu")) : nullptr;
    if (!model) return;
    hm_menu_will_open(*model);
    fill_menu(menu, *model);
}

void on_bar_deactivate(GtkMenuShell *, gpointer) {
    if (g_tracking) {
        g_tracking = false;
        hm_notice(HostNotice::MenuTrackingEnded);
    }
}

GtkWidget *new_menu(HostMenu &model) {
    GtkWidget *menu = gtk_menu_new();
    g_object_set_data(G_OBJECT(menu), "zan-menu", &model);
    if (g_accel) gtk_menu_set_accel_group(GTK_MENU(menu), g_accel);
    g_signal_connect(menu, "show", G_CALLBACK(on_menu_show), nullptr);
    fill_menu(menu, model);
    return menu;
}

// The title GNOME programs give a system item, where it differs.
const char *title_of(const HostMenuItem &it) {
    return it.system == kSysZoom ? "Maximize" : it.title.c_str();
}

// The last radio item made in the menu being filled, per either/or group.
constexpr int32_t kRadioGroups = 8;
GtkWidget *g_radio_last[kRadioGroups] = {};

GtkWidget *new_item(HostMenuItem &it) {
    if (it.separator) return gtk_separator_menu_item_new();
    GtkWidget *w = nullptr;
    if (it.radio > 0 && it.radio < kRadioGroups && checkable(it)) {
        GtkWidget *&last = g_radio_last[it.radio];
        w = gtk_radio_menu_item_new_with_label_from_widget(
            last ? GTK_RADIO_MENU_ITEM(last) : nullptr, it.title.c_str());
        last = w;
    } else if (checkable(it)) {
        w = gtk_check_menu_item_new_with_label(it.title.c_str());
    } else {
        w = gtk_menu_item_new_with_label(title_of(it));
    }
    g_object_set_data(G_OBJECT(w), "zan-item", &it);
    if (it.submenu) {
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(w), new_menu(*it.submenu));
        return w;
    }
    show_state(w, it);
    if (it.key && g_accel)
        gtk_widget_add_accelerator(w, "activate", g_accel, keyval_of(it.key), mods_of(it.modifiers),
                                   GTK_ACCEL_VISIBLE);
    // Linux programs take F11 for full screen, and the item shows it; the
    // menu's own key stays.
    if (it.tag == kFullScreenTag && !it.game && it.system == kSysNone && g_accel) {
        gtk_widget_add_accelerator(w, "activate", g_accel, GDK_KEY_F11,
                                   static_cast<GdkModifierType>(0), GtkAccelFlags(0));
        if (GtkWidget *label = gtk_bin_get_child(GTK_BIN(w)); GTK_IS_ACCEL_LABEL(label))
            gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), GDK_KEY_F11,
                                      static_cast<GdkModifierType>(0));
    }
    g_signal_connect(w, "activate", G_CALLBACK(on_activate), nullptr);
    return w;
}

void clear(GtkWidget *shell) {
    GList *children = gtk_container_get_children(GTK_CONTAINER(shell));
    for (GList *l = children; l; l = l->next) gtk_widget_destroy(GTK_WIDGET(l->data));
    g_list_free(children);
}

void fill_menu(GtkWidget *menu, HostMenu &model) {
    clear(menu);
    // A submenu is filled inside its parent's filling: the parent's groups
    // come back after it.
    GtkWidget *outer[kRadioGroups];
    std::copy(std::begin(g_radio_last), std::end(g_radio_last), outer);
    std::fill(std::begin(g_radio_last), std::end(g_radio_last), nullptr);
    for (HostMenuItem &it : model.items) {
        // Hiding the program, hiding the other applications and showing them
        // all again have nothing to act on in a Linux desktop ("Minimize"
        // hides the window).
        if (it.system == kSysHide || it.system == kSysHideOthers || it.system == kSysShowAll)
            continue;
        // A mirrored menu's placeholder shows as an empty, disabled line.
        GtkWidget *w = new_item(it);
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), w);
    }
    std::copy(std::begin(outer), std::end(outer), g_radio_last);
    gtk_widget_show_all(menu);
}

void build() {
    if (!g_bar) return;
    clear(g_bar);
    HostMenu *main_menu = hm_main_menu();
    if (!main_menu) return;
    for (HostMenuItem &top : main_menu->items) {
        GtkWidget *w = gtk_menu_item_new_with_label(top.title.c_str());
        g_object_set_data(G_OBJECT(w), "zan-item", &top);
        if (top.submenu) gtk_menu_item_set_submenu(GTK_MENU_ITEM(w), new_menu(*top.submenu));
        if (top.submenu && top.submenu->owner == HostMenuOwner::Game)
            g_signal_connect(w, "select", G_CALLBACK(on_game_select), nullptr);
        gtk_menu_shell_append(GTK_MENU_SHELL(g_bar), w);
    }
    gtk_widget_show_all(g_bar);
    if (g_full) gtk_widget_hide(g_bar);
}

void refresh(GtkWidget *shell) {
    GList *children = gtk_container_get_children(GTK_CONTAINER(shell));
    for (GList *l = children; l; l = l->next) {
        GtkWidget *w = GTK_WIDGET(l->data);
        if (!GTK_IS_MENU_ITEM(w) || GTK_IS_SEPARATOR_MENU_ITEM(w)) continue;
        GtkWidget *sub = gtk_menu_item_get_submenu(GTK_MENU_ITEM(w));
        HostMenuItem *it = item_of(w);
        if (sub) {
            auto *model = static_cast<HostMenu *>(g_object_get_data(G_OBJECT(sub), "zan-menu"));
            if (model && model->owner != HostMenuOwner::Game) refresh(sub);
        } else if (it && shell != g_bar) {
            show_state(w, *it);
        }
    }
    g_list_free(children);
}

GtkWidget *find_child(GtkWidget *shell, const std::string &label) {
    GList *children = gtk_container_get_children(GTK_CONTAINER(shell));
    GtkWidget *found = nullptr;
    for (GList *l = children; l && !found; l = l->next) {
        GtkWidget *w = GTK_WIDGET(l->data);
        if (GTK_IS_MENU_ITEM(w) && !GTK_IS_SEPARATOR_MENU_ITEM(w)) {
            const char *t = gtk_menu_item_get_label(GTK_MENU_ITEM(w));
            if (t && label == t) found = w;
        }
    }
    g_list_free(children);
    return found;
}

}  // namespace

void attach(GtkWidget *slot, GtkWidget *window) {
    g_window = window;
    g_accel = gtk_accel_group_new();
    gtk_window_add_accel_group(GTK_WINDOW(window), g_accel);
    g_bar = gtk_menu_bar_new();
    g_signal_connect(g_bar, "deactivate", G_CALLBACK(on_bar_deactivate), nullptr);
    gtk_box_pack_start(GTK_BOX(slot), g_bar, FALSE, FALSE, 0);
    build();
}

int bar_height() {
    if (!g_bar) return 0;
    int natural = 0;
    gtk_widget_get_preferred_height(g_bar, nullptr, &natural);
    return natural;
}

void menu_changed(bool states) {
    if (!g_bar) return;
    if (states)
        refresh(g_bar);
    else
        build();
}

void full_screen(bool on) {
    g_full = on;
    if (!g_bar) return;
    if (on)
        gtk_widget_hide(g_bar);
    else
        gtk_widget_show(g_bar);
}

void pointer_at(double y) {
    if (!g_full || !g_bar) return;
    const bool at_top = y < kRevealPoints;
    const bool shown = gtk_widget_get_visible(g_bar);
    if (at_top && !shown) gtk_widget_show(g_bar);
    if (!at_top && shown && !g_tracking) gtk_widget_hide(g_bar);
}

void system_action(int32_t action) {
    if (!g_window) return;
    GtkWindow *w = GTK_WINDOW(g_window);
    switch (action) {
        case kSysHide:
        case kSysMinimize:
            gtk_window_iconify(w);
            break;
        case kSysZoom:
            if (gtk_window_is_maximized(w))
                gtk_window_unmaximize(w);
            else
                gtk_window_maximize(w);
            break;
        default:
            break;
    }
}

void about(const char *headline, const char *notice, const char *link) {
    GtkWidget *d = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO,
                                          GTK_BUTTONS_NONE, "%s", headline);
    gtkw::place_dialog(d);
    gtk_window_set_title(GTK_WINDOW(d), kWindowTitle);
    gtk_dialog_add_button(GTK_DIALOG(d), "OK", 0);
    gtk_dialog_set_default_response(GTK_DIALOG(d), 0);
    GtkWidget *area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(d));
    GtkWidget *box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    gtk_widget_set_size_request(box, 400, 214);
    GtkWidget *button = gtk_link_button_new_with_label(link, "The licence of zan64");
    gtk_widget_set_halign(button, GTK_ALIGN_START);
    GtkWidget *scroll = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_widget_set_vexpand(scroll, TRUE);
    GtkWidget *text = gtk_text_view_new();
    gtk_text_view_set_editable(GTK_TEXT_VIEW(text), FALSE);
    gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(text), FALSE);
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(text), GTK_WRAP_WORD);
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(text)), notice, -1);
    GtkCssProvider *css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, "textview { font-size: 11pt; }", -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(text), GTK_STYLE_PROVIDER(css),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
    gtk_container_add(GTK_CONTAINER(scroll), text);
    gtk_box_pack_start(GTK_BOX(box), button, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), scroll, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(area), box, TRUE, TRUE, 0);
    gtk_widget_show_all(box);
    gtkd::run(d);
    gtk_widget_destroy(d);
}

void detach() {
    g_bar = nullptr;
    g_window = nullptr;
    g_full = false;
    if (g_accel) g_object_unref(g_accel);
    g_accel = nullptr;
    g_tracking = false;
}

bool item_center(const char *path, int *x, int *y) {
    if (!g_bar) return false;
    std::string p = path;
    const size_t slash = p.find('/');
    GtkWidget *w = find_child(g_bar, p.substr(0, slash));
    if (w && slash != std::string::npos) {
        GtkWidget *sub = gtk_menu_item_get_submenu(GTK_MENU_ITEM(w));
        w = sub ? find_child(sub, p.substr(slash + 1)) : nullptr;
    }
    if (!w || !gtk_widget_get_mapped(w)) return false;
    GdkWindow *gw = gtk_widget_get_window(w);
    int ox = 0, oy = 0;
    gdk_window_get_origin(gw, &ox, &oy);
    GtkAllocation a;
    gtk_widget_get_allocation(w, &a);
    if (a.width <= 1 || a.height <= 1) return false;  // not laid out yet
    const int k = gtk_widget_get_scale_factor(w);     // root coordinates are device pixels
    *x = (ox + a.x + a.width / 2) * k;
    *y = (oy + a.y + a.height / 2) * k;
    return true;
}

bool item_activate(const char *path) {
    if (!g_bar) return false;
    std::string p = path;
    const size_t slash = p.find('/');
    GtkWidget *top = find_child(g_bar, p.substr(0, slash));
    GtkWidget *sub = top ? gtk_menu_item_get_submenu(GTK_MENU_ITEM(top)) : nullptr;
    GtkWidget *w =
        sub && slash != std::string::npos ? find_child(sub, p.substr(slash + 1)) : nullptr;
    if (!w || !gtk_widget_get_mapped(w)) return false;
    gtk_menu_shell_activate_item(GTK_MENU_SHELL(sub), w, TRUE);
    return true;
}

}  // namespace gtkm
