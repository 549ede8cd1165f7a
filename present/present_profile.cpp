/*
 * Decides which graphics profile the player sees and supplies the "windows" one. Two slots hold
 * operation tables; g_visible names the shown slot and g_req a switch still waiting, and callers
 * reach a profile through its table, with a default where an operation is missing. At start-up the
 * DOS look must be set before present_profiles_init, which fills slot 1 from it and hooks up the
 * observation listeners. Later switches are only noted in g_req, while present_start_profile acts
 * at once. The windows frame is filled by pwin_core and handed out by win_frame, unless the Birth
 * view is showing and supplies its own.
 */
#include "present/present_profile.h"

#include <cstring>

#include "platform/host/host.h"
#include "platform/host/host_sound.h"
#include "present/bs/pbs_assets.h"
#include "present/map/pmap.h"
#include "present/obs_hub.h"
#include "present/present_core_state.h"
#include "present/present_dos_look.h"
#include "present/present_filter.h"

const PresentProfile *g_prof[2] = {&present_profile_windows, nullptr};
int32_t g_visible = 0;
// Holds the slot asked for, or -1 when no switch is waiting.
int32_t g_req = -1;

namespace {

// The first refusal of a player's choice opens a message box and later ones only beep.
// present_profiles_reset clears the count, present_profiles_init does not.
int32_t g_player_refusals = 0;
int32_t g_dos_located = 0;
XrgbFrame g_win;  // the windows frame
// The DOS look's table: registered once, kept across resets.
const PresentDosLook kNoDosLook{};
const PresentDosLook *g_dos_look = &kNoDosLook;

// ---- The "windows" profile --------------------------------------------------------

int32_t win_available(const char **) {
    return 1;
}
// Keeps the windows frame; releasing that is left to pwin_reset.
void win_reset() {}
// While the Birth view is shown the picture no longer follows the core frames, so the answer turns
// to 0 and win_frame delivers the view's frames.
int32_t win_shows_core_frame() {
    return pbs_view_shown() ? 0 : 1;
}
int32_t win_cursor(PresentCursor *, int32_t *changed) {
    if (changed != nullptr) *changed = 0;
    return 0;  // the game's own cursor is used
}
int32_t win_input_frame() {
    return 0;
}

// ---- Listeners --------------------------------------------------------------------------

void listen_event(void *context, const ObsEvent *event) {
    static_cast<const PresentProfile *>(context)->on_event(event);
}
void listen_probe(void *context, const ObsProbe *probe) {
    static_cast<const PresentProfile *>(context)->on_probe(probe);
}
void listen_bs_probe(void *, const ObsProbe *probe) {
    pbs_view_on_probe(probe);
}
void listen_map_event(void *, const ObsEvent *event) {
    pmap_on_event(event);
}
void listen_map_probe(void *, const ObsProbe *probe) {
    pmap_on_probe(probe);
}

// A listener for the profile's observation slots; 0 when it has none.
int32_t listen_profile(const PresentProfile *p) {
    // Having nothing to observe counts as success, so the windows table, whose two observation
    // entries are null, passes here without a listener.
    if (p->on_event == nullptr && p->on_probe == nullptr) return 0;
    ObsListener l;
    l.on_event = p->on_event != nullptr ? listen_event : nullptr;
    l.on_probe = p->on_probe != nullptr ? listen_probe : nullptr;
    // The listener functions get the profile back through this pointer, so the table must live as
    // long as the listener. The cast only fits the context's type; they read it as const again.
    l.context = const_cast<PresentProfile *>(p);
    return obs_listen(l);
}

// The text of a refused request for the slot.
const char *refusal_text(int32_t slot) {
    const PresentProfile *dos = g_dos_look->profile;
    if (slot == 1 && dos != nullptr) {
        const char *reason = nullptr;
        if (dos->available != nullptr) dos->available(&reason);
        return reason != nullptr ? reason : "";
    }
    return "There is no such graphics profile.";
}

// Checks the range before indexing, so a request for slot -1 or 2 is refused without touching
// g_prof.
bool slot_holds(int32_t slot) {
    return (slot == 0 || slot == 1) && g_prof[slot] != nullptr;
}

}  // namespace

// The initialisers are positional and must follow the field order of PresentProfile; a null entry
// makes callers take that operation's default.
const PresentProfile present_profile_windows = {
    "windows",       win_available, win_reset,  nullptr,
    nullptr,         nullptr,       nullptr,    win_shows_core_frame,
    win_frame,       win_peek,      win_cursor, nullptr,
    win_input_frame, nullptr,       nullptr,
};

namespace {

// Slot 1, with the input filter's note that its release step (which only
// the DOS profile feeds) may give keys.
void set_dos_slot(const PresentProfile *profile) {
    g_prof[1] = profile;
    g_release_ready = profile != nullptr ? 1 : 0;
}

}  // namespace

void present_profiles_reset() {
    g_prof[0] = &present_profile_windows;
    set_dos_slot(nullptr);
    g_visible = 0;
    g_req = -1;
    g_player_refusals = 0;
    g_dos_located = 0;
}

int32_t present_profiles_init() {
    set_dos_slot(nullptr);
    g_prof[0] = &present_profile_windows;
    g_visible = 0;
    g_req = -1;
    pbs_view_reset();
    if (g_prof[0]->reset != nullptr) g_prof[0]->reset();
    if (listen_profile(g_prof[0]) != 0) return -1;
    const PresentProfile *dos = g_dos_look->profile;
    // The reason is not wanted here; refusal_text asks for it again when a request fails.
    if (dos != nullptr && dos->available != nullptr && dos->available(nullptr) == 1) {
        set_dos_slot(dos);
        // Old state is dropped before the listener exists, so no observation can reach a profile
        // that has yet to be reset.
        if (dos->reset != nullptr) dos->reset();
        if (listen_profile(dos) != 0) return -1;
    }
    // The Birth view listens only when the DOS profile really took slot 1; the map listener below
    // is added either way.
    if (dos != nullptr && g_prof[1] == dos) {
        ObsListener bs;
        bs.on_probe = listen_bs_probe;
        if (obs_listen(bs) != 0) return -1;
    }
    pmap_reset();
    ObsListener map;
    map.on_event = listen_map_event;
    map.kinds = kPmapEventKinds;
    map.draw_heard = pmap_draw_heard;
    map.on_probe = listen_map_probe;
    return obs_listen(map) != 0 ? -1 : 0;
}

void present_profile_register(int32_t slot, const PresentProfile *profile) {
    if (slot != 0 && slot != 1) return;
    // Slot 0 is what the display falls back to when slot 1 is emptied, so it must keep a profile.
    if (slot == 0 && profile == nullptr) return;
    if (slot == 1) {
        set_dos_slot(profile);
    } else {
        g_prof[slot] = profile;
    }
    if (profile != nullptr && profile->reset != nullptr) profile->reset();
    if (slot == 1 && profile == nullptr) {
        if (g_visible == 1) g_visible = 0;
        if (g_req == 1) g_req = -1;
    }
}

const PresentProfile *present_profile(int32_t slot) {
    return (slot == 0 || slot == 1) ? g_prof[slot] : nullptr;
}

const char *present_profile_name(int32_t slot) {
    return slot == 0 ? "windows" : slot == 1 ? "dos" : "?";
}

int32_t present_request_profile(int32_t slot, const char **text) {
    if (slot_holds(slot)) {
        g_req = slot;
        return 0;
    }
    if (text != nullptr) *text = refusal_text(slot);
    return -1;
}

int32_t present_start_profile(int32_t slot, const char **text) {
    if (!slot_holds(slot)) {
        if (text != nullptr) *text = refusal_text(slot);
        return -1;
    }
    // Drops a waiting switch, which would otherwise replace the slot chosen here.
    g_req = -1;
    g_visible = slot;
    if (g_core.view != nullptr) show_all();
    cursor_issue();
    return 0;
}

int32_t present_profile_visible() {
    return g_visible;
}

int32_t present_profile_pending() {
    return g_req;
}

int32_t present_visible_shows_core() {
    const PresentProfile *p = present_visible_profile();
    return p->shows_core_frame != nullptr ? p->shows_core_frame() : 0;
}

int32_t present_input_frame() {
    const PresentProfile *p = present_visible_profile();
    return p->input_frame != nullptr ? p->input_frame() : 0;
}

int32_t present_player_profile(int32_t wanted) {
    // A waiting switch counts as the current choice, so two quick toggles cancel out. With slot 0
    // visible, the first call sets g_req to 1; the second sees current 1, picks target 0, finds it
    // already visible and puts g_req back to -1.
    const int32_t current = g_req >= 0 ? g_req : g_visible;
    const int32_t target = wanted != -1 ? wanted : current == 0 ? 1 : 0;
    if (slot_holds(target)) {
        if (target == current) return 1;
        g_req = target == g_visible ? -1 : target;
        return 0;
    }
    ++g_player_refusals;
    if (g_player_refusals > 1) {
        host_beep();
        return -1;
    }
    static const char kHintLocated[] =
        " The DOS files you located are used from the next start: restart zan64 to use the DOS "
        "graphics.";
    // The ellipsis is the one Windows-1252 character 0x85.
    static const char kHintLocate[] =
        " To use them, choose Graphics > \"Locate DOS files\x85\" in the window menu; the DOS "
        "graphics become available the next time zan64 starts.";
    const char *hint = g_dos_located ? kHintLocated : kHintLocate;
    constexpr size_t kBox = 640;  // bytes for text and hint, the terminator included
    char box[kBox];
    const size_t hint_n = std::strlen(hint);
    const char *text = refusal_text(target);
    size_t text_n = std::strlen(text);
    // The refusal text is shortened rather than the hint, which tells the player what to do. With
    // a 140-byte hint, at most 639 - 140 = 499 bytes of text remain. The inner test keeps the
    // unsigned subtraction from wrapping when the hint alone fills the box.
    if (text_n + hint_n > kBox - 1) text_n = hint_n < kBox - 1 ? kBox - 1 - hint_n : 0;
    std::memcpy(box, text, text_n);
    const size_t room = kBox - 1 - text_n;
    const size_t h = hint_n < room ? hint_n : room;
    std::memcpy(box + text_n, hint, h);
    // memcpy brought no terminator. The index is at most 639, the last byte of the box.
    box[text_n + h] = 0;
    host_message("Zanovia 64bit", box);
    return -1;
}

int32_t present_player_refusals() {
    return g_player_refusals;
}

void present_set_dos_located(int32_t flag) {
    g_dos_located = flag != 0 ? 1 : 0;
}

int32_t present_birth_sync(int32_t on, const char **text) {
    // The view receives the switch before the checks, and a return of -1 does not take it back.
    pbs_view_set_enabled(on);
    if (!on) return 0;
    if (g_prof[1] == nullptr) {
        if (text != nullptr)
            *text =
                "The DOS graphics are not available in this run: the Windows Birth plays "
                "natively.";
        return -1;
    }
    // Opening is tried only when the status is not already 0; a 0 from either call means success.
    if (pbs_assets_status() == 0 || pbs_assets_open() == 0) return 0;
    if (text != nullptr) *text = pbs_assets_message();
    return -1;
}

int32_t present_birth_sync_active() {
    return pbs_view_active();
}

// ---- The windows frame ---------------------------------------------------------------

XrgbFrame *pwin_frame() {
    // Made on first use, so win_peek and win_frame have a frame before any core screen arrives;
    // pwin_core remakes it when the size differs.
    if (g_win.pixels == nullptr) present_frame_init(&g_win, 640, 480);
    return &g_win;
}

void pwin_reset() {
    present_frame_free(&g_win);
}

int32_t pwin_core(const uint8_t *pixels, int32_t width, int32_t height, const uint8_t *palette,
                  DirtyRect *damage) {
    XrgbFrame *f = pwin_frame();
    int32_t resized = 0;
    // A size that is not positive leaves the frame as it is. An 800 x 600 screen arriving at a 640
    // x 480 frame remakes it, widens the damage to 0, 0, 800, 600 and returns 1, since the new
    // frame holds none of the old picture.
    if (width > 0 && height > 0 && (width != f->width || height != f->height)) {
        present_frame_init(f, width, height);
        *damage = DirtyRect{0, 0, width, height};
        resized = 1;
    }
    present_frame_from_indexed(f, pixels, f->width, palette, *damage);
    return resized;
}

XrgbFrame *win_frame(DirtyRect *damage) {
    if (pbs_view_shown()) return pbs_view_frame(damage);
    XrgbFrame *f = pwin_frame();
    if (damage != nullptr) *damage = f->damage;
    // The damage is cleared even when the caller passes null, so such a call loses it; win_peek
    // leaves it in place.
    f->damage = DirtyRect{};
    return f;
}

XrgbFrame *win_peek() {
    return pbs_view_shown() ? pbs_view_peek() : pwin_frame();
}

void present_set_dos_look(const PresentDosLook *look) {
    // Only the pointer is kept, so the look must outlive its use here. Null selects the empty
    // look, which lets the other functions dereference g_dos_look without a check.
    g_dos_look = look != nullptr ? look : &kNoDosLook;
}

const PresentDosLook &present_dos_look() {
    return *g_dos_look;
}
