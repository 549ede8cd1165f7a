#include "platform/gtk/gtk_dialogs.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>

#include "platform/gtk/gtk_window.h"
#include "platform/host/host_window.h"

namespace gtkd {

namespace {

constexpr int kOk = 0, kCancel = 1, kFolder = 2;
GtkWidget *g_running = nullptr;
bool g_ending = false;  // the program was asked to end while a dialog ran

bool copy_out(const char *text, char *out, size_t size) {
    const size_t n = std::strlen(text);
    std::snprintf(out, size, "%s", text);
    return n < size;
}

}  // namespace

// An alert with an editable combo box of the names, which completes what is
// typed; Return chooses OK.
bool name_dialog(const HostNameDialog &dialog, char *out, size_t size) {
    GtkWidget *d = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                                          GTK_BUTTONS_NONE, "%s", dialog.headline);
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(d), "%s", dialog.body);
    gtk_window_set_title(GTK_WINDOW(d), kWindowTitle);
    gtk_dialog_add_button(GTK_DIALOG(d), "OK", kOk);
    gtk_dialog_add_button(GTK_DIALOG(d), "Cancel", kCancel);
    gtk_dialog_set_default_response(GTK_DIALOG(d), kOk);

    GtkWidget *combo = gtk_combo_box_text_new_with_entry();
    GtkListStore *names = gtk_list_store_new(1, G_TYPE_STRING);
    for (int32_t i = 0; i < dialog.name_count; ++i) {
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(combo), dialog.names[i]);
        GtkTreeIter iter;
        gtk_list_store_append(names, &iter);
        gtk_list_store_set(names, &iter, 0, dialog.names[i], -1);
    }
    GtkWidget *entry = gtk_bin_get_child(GTK_BIN(combo));
    GtkEntryCompletion *completion = gtk_entry_completion_new();
    gtk_entry_completion_set_model(completion, GTK_TREE_MODEL(names));
    gtk_entry_completion_set_text_column(completion, 0);
    gtk_entry_completion_set_inline_completion(completion, TRUE);
    gtk_entry_set_completion(GTK_ENTRY(entry), completion);
    g_object_unref(completion);
    g_object_unref(names);
    gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
    gtk_widget_set_size_request(combo, 240, 26);
    gtk_widget_set_halign(combo, GTK_ALIGN_START);
    GtkWidget *area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(d));
    gtk_box_pack_start(GTK_BOX(area), combo, FALSE, FALSE, 0);
    gtk_widget_show_all(combo);
    gtk_widget_grab_focus(entry);

    const bool ok = run(d) == kOk;
    if (ok) copy_out(gtk_entry_get_text(GTK_ENTRY(entry)), out, size);
    gtk_widget_destroy(d);
    return ok;
}

// GTK's chooser opens a folder when "Choose" is pressed on it, so a second
// button chooses the folder: the selected one, else the one shown.
int pick(const char *message, char *out, size_t size, bool *fits) {
    GtkWidget *d =
        gtk_file_chooser_dialog_new(message, nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, "Cancel",
                                    kCancel, "Choose Folder", kFolder, "Choose", kOk, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(d), kOk);
    gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(d), FALSE);
    // It opens in the home folder, where a player's files are, rather than
    // in GTK's list of recent files, which is empty for a new user.
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(d), g_get_home_dir());
    const int r = run(d);  // placed there, before it is shown
    char *path = nullptr;
    if (r == kOk || r == kFolder) {
        path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(d));
        if (r == kFolder && (!path || !g_file_test(path, G_FILE_TEST_IS_DIR))) {
            g_free(path);
            path = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(d));
        }
    }
    gtk_widget_destroy(d);
    if (!path) return 0;
    *fits = copy_out(path, out, size);
    g_free(path);
    return 1;
}

void beep() {
    if (GdkDisplay *d = gdk_display_get_default()) gdk_display_beep(d);
}

void sleep(double seconds) {
    if (seconds > 0) g_usleep(static_cast<gulong>(seconds * 1e6));
}

int run(GtkWidget *d) {
    gtkw::place_dialog(d);
    GtkWidget *outer = g_running;
    g_running = d;
    const int r = g_ending ? GTK_RESPONSE_DELETE_EVENT : gtk_dialog_run(GTK_DIALOG(d));
    g_running = outer;
    if (g_ending) {
        // A dialog shown over another closes that one too; the last to close
        // ends the program (the caller's own destroy never comes).
        if (outer) {
            gtk_dialog_response(GTK_DIALOG(outer), GTK_RESPONSE_DELETE_EVENT);
        } else {
            gtk_widget_destroy(d);
            hm_notice(HostNotice::ShouldTerminate);
        }
    }
    return r;
}

bool end_during_dialog() {
    if (!g_running) return false;
    g_ending = true;
    gtk_dialog_response(GTK_DIALOG(g_running), GTK_RESPONSE_DELETE_EVENT);
    return true;
}

GtkWidget *running() {
    return g_running;
}

}  // namespace gtkd
