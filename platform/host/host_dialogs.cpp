/*
 * Gets a file name from the player for the game's open and save, asks before a file is replaced,
 * and handles the request to exit. A file choice tries a waiting scripted answer, then the
 * installed slot screen, then the backend's name dialog over a listing of the data folder. A save
 * settled by one of the first two can leave its name in g_slot_name, which lets the next overwrite
 * question for that name pass unasked. The slot screen and the dialog scope raise g_host_box while
 * they run, and an exit request arriving meanwhile is ignored.
 */
#include "platform/host/host_dialogs.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "platform/host/host.h"
#include "platform/host/host_backend.h"
#include "platform/host/host_files.h"
#include "platform/host/host_input.h"
#include "platform/host/host_paths.h"
#include "platform/host/host_present.h"
#include "platform/host/host_sound.h"
#include "platform/host/host_text.h"
#include "platform/host/host_time.h"
#include "platform/host/host_window.h"

// Stays empty after the native name dialog, so a save named there is still asked about.
char g_slot_name[kSlotNameBytes] = "";

namespace {

constexpr int32_t kListMax = 256;
constexpr uint64_t kSlotWaitUs = 16'000;

// g_slots points here instead of being null, so its entries can be tested without testing the
// pointer first.
const HostSlotSteps kNoSlots{};
const HostSlotSteps *g_slots = &kNoSlots;
// The scripted answers of the file choices still to come, in order.
std::deque<std::string> g_file_answers;

// A modal dialog of the host: counted, the application in front, and under
// a host pause unless it is the file dialog (the game's time and sound go on
// under that one).
struct HostDialogScope {
    explicit HostDialogScope(bool pause) : paused(pause) {
        hm_init_app();
        ++g_host_box;
        if (paused) hm_pause_begin();
        host_backend().activate();
    }
    ~HostDialogScope() {
        if (paused) hm_pause_end();
        --g_host_box;
    }
    HostDialogScope(const HostDialogScope &) = delete;
    HostDialogScope &operator=(const HostDialogScope &) = delete;
    bool paused;
};

// The slot screen: 1 chosen, 0 cancelled, -1 finished by itself (the native
// dialog follows).
int32_t slot_screen(int32_t save, char *out) {
    static HostEvent keep[kSlotKeep];
    int32_t kept = 0;
    ++g_host_box;
    const HostPresentHooks &present = host_present_hooks();
    if (present.arrive_focus_lost) present.arrive_focus_lost();
    // Records already waiting are set aside so that the slot screen does not take them as its own
    // input. The ring is empty when head equals tail, and the modulo wraps head from the last slot
    // to 0.
    while (g_ev_head != g_ev_tail) {
        if (kept < kSlotKeep) keep[kept++] = g_ev[g_ev_head];
        g_ev_head = (g_ev_head + 1) % kHostRingSlots;
    }
    int32_t result = -1;
    // Stays true only when tick ends the loop by answering 2; a choice, a cancel or a close clears
    // it.
    bool fallback = true;
    const HostBackend &be = host_backend();
    while (g_slots->tick() != 2) {
        HostEvent record;
        if (host_poll_event(&record)) {
            if (record.type == static_cast<uint16_t>(HostEventType::Close)) {
                // The close ends the choice as cancelled and is also kept, so that it is handed
                // back afterwards instead of being lost with the screen.
                if (kept < kSlotKeep - 1) keep[kept++] = record;
                result = 0;
                fallback = false;
                break;
            }
            char name[kSlotChoiceBytes] = "";
            const int32_t answer = g_slots->event(&record, name);
            if (answer == -1) {
                result = 0;
                fallback = false;
                break;
            }
            if (answer == 1) {
                // The choice buffer has 64 bytes but out may have just 13, so the name is cut to
                // 12 characters before it is copied.
                name[kSlotNameBytes - 1] = 0;
                std::memcpy(out, name, std::strlen(name) + 1);
                if (save) std::memcpy(g_slot_name, out, std::strlen(out) + 1);
                result = 1;
                fallback = false;
                break;
            }
        } else {
            // Waits only when no record was there, so waiting records are taken one per tick with
            // no pause between them.
            be.wait_event(kSlotWaitUs);
        }
    }
    g_slots->tick();
    if (g_slots->end) g_slots->end();
    // Input left over from the slot screen is dropped first; emptying the ring after the kept
    // records went back would lose them too.
    g_ev_head = g_ev_tail = 0;
    host_input_add(keep, kept);
    --g_host_box;
    return fallback ? -1 : result;
}

// The name a scripted answer gives: the answer itself, or the last part of a
// path whose folder is the data folder. False when the folder is another.
bool scripted_name(const std::string &answer, std::string *name) {
    const size_t slash = answer.find_last_of('/');
    if (slash == std::string::npos) {
        *name = answer;
        return true;
    }
    // For "/saves/A.SAV" the folder is "/saves"; for "/A.SAV" the slash is at 0 and the folder is
    // the root, not an empty string.
    const std::string folder = slash == 0 ? "/" : answer.substr(0, slash);
    char here[PATH_MAX], data[PATH_MAX];
    // Both folders go through realpath, so a relative path or a symbolic link to the data folder
    // still matches. A folder that does not exist, or a data folder not yet set, gives false.
    if (g_datadir[0] == 0 || !realpath(folder.c_str(), here) || !realpath(g_datadir, data) ||
        std::strcmp(here, data) != 0)
        return false;
    *name = answer.substr(slash + 1);
    return true;
}

// Takes the first scripted answer: 1 with the name in out, 0 cancelled.
int32_t scripted_choice(int32_t save, const char *ext, char *out) {
    const std::string answer = g_file_answers.front();
    // Removed before it is checked, so a refused answer is used up and cannot block the ones
    // behind it.
    g_file_answers.pop_front();
    const char *what = save ? "save" : "open";
    if (answer.empty()) {
        std::fprintf(stderr, "zan64: scripted %s dialog: cancelled\n", what);
        return 0;
    }
    std::string name;
    if (!scripted_name(answer, &name) || !host_file_name_ok(name.c_str(), out)) {
        std::fprintf(stderr,
                     "zan64: scripted %s dialog: \"%s\" names no file of the data folder; "
                     "cancelled\n",
                     what, answer.c_str());
        return 0;
    }
    std::fprintf(stderr, "zan64: scripted %s dialog: %s\n", what, out);
    // The script chose the name: the file it names (with the default
    // extension when it has no dot, as the game's dialog adds it) is replaced
    // without asking.
    if (save) {
        std::string file = out;
        if (file.find('.') == std::string::npos && ext && ext[0]) {
            file += '.';
            for (const char *e = ext; *e; ++e)
                file += static_cast<char>(*e >= 'a' && *e <= 'z' ? *e - 'a' + 'A' : *e);
        }
        // With the extension "sav", "SLOT1" is remembered as "SLOT1.SAV". A name that grows past
        // 12 characters is not remembered, and the overwrite question is then asked. The name in
        // out stays without the added extension.
        if (file.size() < sizeof g_slot_name)
            std::memcpy(g_slot_name, file.c_str(), file.size() + 1);
    }
    return 1;
}

}  // namespace

void host_script_file_answer(const char *answer) {
    g_file_answers.emplace_back(answer ? answer : "");
}

int32_t host_script_file_answers() {
    return static_cast<int32_t>(g_file_answers.size());
}

bool host_file_name_ok(const char *typed, char *out) {
    std::string name;
    // The length is checked after conversion because the limit counts Windows-1252 bytes, not
    // UTF-8 ones. Nothing is written to out until every check has passed.
    if (!typed || !host_utf8_to_cp1252(typed, std::strlen(typed), name)) return false;
    if (name.empty() || name.size() > kSlotNameBytes - 1) return false;
    for (char &c : name) {
        const auto b = static_cast<unsigned char>(c);
        // Leaves out the space, control codes and accented letters: "slot1.sav" becomes
        // "SLOT1.SAV", while "slot 1" is refused.
        if (b < 0x21 || b > 0x7E) return false;
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    std::memcpy(out, name.c_str(), name.size() + 1);
    return true;
}

void host_file_pattern(const char *ext, char *out, size_t size) {
    const size_t n = ext ? std::strlen(ext) : 0;
    // "SAV" gives "*.SAV"; an empty extension, or one longer than the three characters of an 8.3
    // name, lists everything.
    if (n > 0 && n < 4)
        std::snprintf(out, size, "*.%s", ext);
    else
        std::snprintf(out, size, "*");
}

int32_t host_choose_file(int32_t save, const char *title, const char *ext, char *out) {
    // Cleared before anything else, so that a name left from an earlier save cannot excuse this
    // one from the question.
    g_slot_name[0] = 0;
    if (!g_file_answers.empty()) return scripted_choice(save, ext, out);
    // begin runs last, once the three needed entries are known to be there; its 0 means no slot
    // screen for this choice.
    if (g_slots->begin && g_slots->event && g_slots->tick && g_slots->begin(save) != 0) {
        const int32_t r = slot_screen(save, out);
        if (r >= 0) return r;
    }
    char pattern[16];
    host_file_pattern(ext, pattern, sizeof pattern);
    // The names handed to the dialog point into this array, which the next choice overwrites.
    static HostDirEntry found[kListMax];
    const int32_t count = host_dir_list(nullptr, pattern, found, kListMax);
    const char *names[kListMax];
    for (int32_t i = 0; i < count; ++i) names[i] = found[i].name;
    // Kept in a local string because the dialog record holds only a pointer to its text.
    const std::string headline =
        title && title[0] ? from_cp1252(title) : std::string(save ? "Save As" : "Open");
    HostNameDialog d;
    d.save = save;
    d.title = title ? title : "";
    d.ext = ext ? ext : "";
    d.headline = headline.c_str();
    d.body = save ? "Type a file name, or choose a saved game to replace."
                  : "Choose a saved game, or type its file name.";
    d.names = names;
    d.name_count = count;
    const HostBackend &be = host_backend();
    // Repeats until the name is acceptable or the dialog is cancelled. A backend without a name
    // dialog counts as cancelled.
    for (;;) {
        char typed[1024] = "";
        bool ok = false;
        {
            HostDialogScope scope(false);
            ok = be.name_dialog && be.name_dialog(d, typed, sizeof typed);
        }
        if (!ok) return 0;
        if (host_file_name_ok(typed, out)) return 1;
        host_beep();
    }
}

int32_t host_confirm_overwrite(const char *name) {
    if (!name) name = "";
    if (g_slot_name[0] && ascii_casecmp(g_slot_name, name) == 0) {
        // The pass is good for one question; asking again about the same file shows the message
        // box.
        g_slot_name[0] = 0;
        return 1;
    }
    char body[96];
    std::snprintf(body, sizeof body, "%s already exists.\nDo you want to replace it?", name);
    return hm_message_box(body, "Save As", 52) == kIdYes ? 1 : 0;
}

int32_t hm_pick(const char *message, int32_t mode, char *out, size_t size) {
    (void)mode;
    hm_init_app();
    const HostBackend &be = host_backend();
    be.activate();
    bool fits = false;
    // Tested before the buffer, so a backend without a picker answers -1 even when out is null.
    if (!be.pick) return -1;
    if (!out || size == 0) return 0;
    const int r = be.pick(message ? message : "", out, size, &fits);
    if (r <= 0) return r;
    return fits ? 1 : 0;
}

void exit_request() {
    // The alert below raises this count through its scope, so a second exit request during the
    // question cannot open another one.
    if (g_host_box > 0) return;
    if (g_in_game == 1) {
        host_game_present_view();
        HostAlert a;
        a.headline = kWindowTitle;
        a.body = "A game is in progress. If you exit now, any unsaved progress will be lost.";
        a.style = AlertStyle::Warning;
        a.buttons[0] = "Cancel";
        a.buttons[1] = "Exit Anyway";
        a.button_count = 2;
        int chosen;
        {
            // The inner block ends the pause and lowers the count before the answer is acted on,
            // whether the game goes on or the program exits.
            HostDialogScope scope(true);
            chosen = host_backend().alert(a);
        }
        // Buttons count from 0, so 1 is "Exit Anyway"; any other answer keeps the game running.
        if (chosen != 1) return;
    }
    host_exit(0);
}

void host_set_slot_steps(const HostSlotSteps *steps) {
    // Only the pointer is kept, so the caller's record must live as long as it is installed.
    g_slots = steps ? steps : &kNoSlots;
}

void host_dialogs_reset() {
    g_slots = &kNoSlots;
    g_slot_name[0] = 0;
    g_file_answers.clear();
}
