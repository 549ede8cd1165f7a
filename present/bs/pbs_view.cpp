// The Birth view (pbs_view.h): the warp table, the probes that start and end
// it, the advance that moves the interpreter to the DOS sequence's pace, and
// the composition of its frame.
#include "present/bs/pbs_view.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/w16/obs/w16q.h"
#include "present/bs/pbs_game.h"
#include "present/present_dos_look.h"

namespace {

// The longest reason kept, not counting its terminator. last_reason has one byte more, and
// set_reason cuts longer texts to fit.
constexpr int32_t kReasonChars = 159;
// log_line cuts anything longer than this. start_view builds its long line in a buffer of the same
// size, so the line goes through log_line without a second cut.
constexpr size_t kLogLineBytes = 1400;
constexpr size_t kDiagBytes = 320;
// The god palette entries whose colours the view takes from the interpreter:
// before the first caption, the last two (the captions' colours) stay the
// core's.
constexpr int32_t kTakenEntries = 224;
constexpr int32_t kTakenEntriesWithCaptions = 226;
// While the god palette is not realized, entry i is taken to sit at system index i + 10, so entry
// 0 is index 10 and entry 225 is index 235.
constexpr int32_t kFirstGodIndex = 10;

// What the last frame was composed from. compose compares its new inputs with these to decide
// between doing nothing, redrawing part of the frame and redrawing all of it. With valid false the
// other fields mean nothing and the whole frame is redrawn.
struct Composition {
    bool valid = false;
    // The core's system palette as read, before the interpreter's colours go in. It is compared on
    // its own so that an unchanged palette can be recognized without merging again.
    uint8_t sys[kBirthPaletteBytes] = {};
    int32_t f = 0;
    // The merged palette the pixels were converted with. The frame holds finished colours, so a
    // difference here makes every pixel out of date.
    uint8_t palette[kBirthPaletteBytes] = {};
    uint32_t client_version = 0;
    int32_t ox = 0, oy = 0;
    Rgn region;
};

// All the state of the view, in one instance. The state field says what the view is doing and
// shown says whether its frame is offered to the presenter; they differ in the start state, where
// nothing has been composed yet, and in the done state, where the last frame stays up until the
// next advance.
struct BirthView {
    int32_t state = kBsOff;
    BirthCore core;
    BirthWarp warp;
    // The movie frame the view has reached. All items of this frame have run, except right after a
    // start, when it is one less than the start frame. It does not go down within a run.
    int32_t f = 0;
    BirthSync last_sync;
    int32_t last_logged_f = 0;
    bool sync_logged = false;
    int32_t shown = 0;
    // Set when shown changes and kept until pbs_view_take_switch collects it.
    int32_t switched = 0;
    XrgbFrame frame;
    bool frame_exists = false;
    // The core's screen with the interpreter's client pixels laid over it, still as palette
    // indexes. The buffer only grows and is kept from one start to the next; pbs_view_reset
    // releases it.
    uint8_t *indexed = nullptr;  // malloc'd screen copy
    size_t indexed_bytes = 0;
    Composition previous;
    // Screen areas the core has changed since the last composition. compose empties it once it has
    // worked out what to redraw.
    DirtyRect core_damage;
    // These count over all runs. Neither a start nor a stop clears them, only pbs_view_reset.
    uint32_t starts = 0, offs = 0, shows = 0, advances = 0, fails = 0;
    char last_reason[kReasonChars + 1] = {};
    int32_t enabled = 0;
    void (*log)(void *context, const char *line) = nullptr;
    void *log_context = nullptr;
};

BirthView g_view;
// pbs_view_diag returns this buffer, so its text lasts only until the next call.
char g_view_diag[kDiagBytes];

// The state's value is the index into the names, so the table must stay in the order of the state
// values. Values outside it give "?".
const char *state_name(int32_t s) {
    static constexpr const char *kNames[] = {"off", "start", "on", "hold", "done"};
    return s >= kBsOff && s <= kBsDone ? kNames[s] : "?";
}

// The attribute lets the compiler check the arguments against the format string. Without a log
// function nothing is formatted.
__attribute__((format(printf, 1, 2))) void log_line(const char *format, ...) {
    if (g_view.log == nullptr) return;
    char line[kLogLineBytes];
    va_list a;
    va_start(a, format);
    std::vsnprintf(line, sizeof line, format, a);
    va_end(a);
    g_view.log(g_view.log_context, line);
}

// The reason, cut to the room it has.
void set_reason(const char *reason) {
    const size_t n = strnlen(reason, kReasonChars);
    std::memcpy(g_view.last_reason, reason, n);
    g_view.last_reason[n] = '\0';
}

// Ends a run from any state. The switch is raised only if the view was shown, so a start that
// never got as far as a frame ends unnoticed by the presenter. The frame itself stays allocated,
// but pbs_view_frame and pbs_view_peek stop handing it out because shown is 0.
void stop() {
    pbs_core_free(&g_view.core);
    g_view.state = kBsOff;
    if (g_view.shown) {
        g_view.shown = 0;
        g_view.switched = 1;
    }
}

// The record of the previous composition describes this frame's pixels, so it must become invalid
// together with the frame.
void free_frame() {
    present_frame_free(&g_view.frame);
    g_view.frame_exists = false;
    g_view.previous.valid = false;
}

// A failure of the running view: counted, logged, its reason kept, stopped.
void fail_view(uint64_t now_us, const char *why) {
    // The reason may be the movie's own message, so it is logged and copied before stop frees the
    // core.
    ++g_view.fails;
    log_line("bs %s virtual_us %llu: %s", "failed", static_cast<unsigned long long>(now_us), why);
    set_reason(why);
    stop();
}

// Appends " name v1,v2,..." to the line.
void append_list(char *line, size_t room, const char *name, const int32_t *values, int32_t n) {
    // The length is measured again before each write because snprintf returns the length it
    // wanted, not the length it stored after a cut. Values 100 and 250 under the name "sw" add "
    // sw 100,250"; a full line ends the list early.
    size_t used = std::strlen(line);
    int w = std::snprintf(line + used, room - used, " %s", name);
    for (int32_t i = 0; i < n && w >= 0; ++i) {
        used = std::strlen(line);
        if (used + 1 >= room) return;
        w = std::snprintf(line + used, room - used, "%s%ld", i == 0 ? " " : ",",
                          static_cast<long>(values[i]));
    }
}

void start_view(const ObsProbe *probe) {
    // An earlier run ends even when the view is disabled or the new start fails below.
    stop();
    if (!g_view.enabled) return;
    ++g_view.starts;
    const unsigned long long t = probe->time_us;
    if (pbs_assets_status() != kBirthStoreOk) {
        ++g_view.offs;
        set_reason("the Windows Birth's store is not open (bs_assets)");
        log_line("bs %s virtual_us %llu: %s", "off", t, g_view.last_reason);
        return;
    }
    const uint32_t player = w16q_argptr(probe, 0);
    const int32_t start_frame = static_cast<int32_t>(w16q_arg32(probe, 2));
    // This text lives on the stack, so set_reason has to copy it before the function returns.
    char message[kBsCoreMessageChars + 1];
    const char *why = nullptr;
    const char *warp_message = "";
    if (pbs_core_start(&g_view.core, player, start_frame, message) != 0) {
        why = message;
    } else if (pbs_warp_table(g_view.core.items, g_view.core.item_count, &g_view.warp,
                              &warp_message) != 0) {
        why = warp_message;
        // Here the core has already started and only the script was refused, so the core has to be
        // given back.
        pbs_core_free(&g_view.core);
    }
    if (why != nullptr) {
        ++g_view.offs;
        set_reason(why);
        log_line("bs %s virtual_us %llu: %s", "off", t, g_view.last_reason);
        return;
    }
    g_view.state = kBsStart;
    // Nothing of the start frame has run yet. With a start frame of 1000, f is 999, and the first
    // target of 1000 or more makes the interpreter run.
    g_view.f = start_frame - 1;
    g_view.sync_logged = false;
    // Dropping the frame makes the first composition of this run redraw the whole screen, which is
    // why the damage gathered so far can be thrown away next.
    free_frame();
    g_view.core_damage = DirtyRect{};
    const BirthWarp &w = g_view.warp;
    char line[kLogLineBytes];
    std::snprintf(line, sizeof line, "bs start virtual_us %llu frame %ld items %d end %ld", t,
                  static_cast<long>(start_frame), g_view.core.item_count, static_cast<long>(w.end));
    int32_t fo[kBirthScenes];
    // The warp table counts scenes and captions from 1 and leaves slot 0 unused, hence the + 1
    // here and in the lists below.
    for (int32_t j = 0; j < kBirthScenes; ++j) fo[j] = w.fade_out[j + 1].first;
    append_list(line, sizeof line, "sw", w.sw + 1, kBirthScenes);
    append_list(line, sizeof line, "fo", fo, kBirthScenes);
    append_list(line, sizeof line, "ts", w.ts + 1, kBirthCaptions);
    append_list(line, sizeof line, "te", w.te + 1, kBirthCaptions);
    log_line("%s", line);
}

// Compares the rectangles in order. The same area cut up differently counts as different, which
// costs only a full redraw.
bool same_region(const Rgn &a, const Rgn &b) {
    if (a.count != b.count) return false;
    for (uint32_t i = 0; i < a.count; ++i)
        if (!(a.rects[i] == b.rects[i])) return false;
    return true;
}

// Right and bottom edges are exclusive. {0,0,10,10} with {5,8,20,9} gives {5,8,10,9}; rectangles
// that only touch give the empty rectangle.
DirtyRect intersect(DirtyRect a, DirtyRect b) {
    DirtyRect r{a.x0 > b.x0 ? a.x0 : b.x0, a.y0 > b.y0 ? a.y0 : b.y0, a.x1 < b.x1 ? a.x1 : b.x1,
                a.y1 < b.y1 ? a.y1 : b.y1};
    if (r.x0 >= r.x1 || r.y0 >= r.y1) return DirtyRect{};
    return r;
}

// Builds the view's frame from the screen and the interpreter; false on a
// failure (already reported).
bool compose(uint64_t now_us) {
    // Counts every composition asked for, including those that fail or find nothing to do.
    ++g_view.advances;
    int32_t sw = 0, sh = 0;
    const uint8_t *screen = w16q_screen(&sw, &sh);
    const uint8_t *sys = w16q_system_rgb();
    BirthMovie *m = g_view.core.movie;
    int32_t cw = 0, ch = 0;
    const uint8_t *client = m != nullptr ? pbs_movie_client(m, &cw, &ch) : nullptr;
    const uint8_t *msys = m != nullptr ? pbs_movie_sys(m) : nullptr;
    if (screen == nullptr || sys == nullptr || client == nullptr || msys == nullptr || sw <= 0 ||
        sh <= 0) {
        fail_view(now_us, "the screen or the replica cannot be read");
        return false;
    }
    const uint32_t version = pbs_movie_client_version(m);
    Composition &prev = g_view.previous;
    const bool sized = g_view.frame_exists && g_view.frame.width == sw && g_view.frame.height == sh;
    // Nothing has changed, so the frame stands as it is. An equal f also covers the interpreter's
    // palette and the number of entries taken, since the interpreter is moved only when f rises.
    if (sized && prev.valid && present_rect_empty(g_view.core_damage) &&
        version == prev.client_version && g_view.f == prev.f &&
        std::memcmp(sys, prev.sys, kBirthPaletteBytes) == 0)
        return true;

    static Rgn region;
    int32_t ox = 0, oy = 0;
    // When the visible part of the client area cannot be had, the region is emptied: the frame
    // then shows the core's pixels throughout, still with the merged palette.
    if (pbs_core_client_vis(&g_view.core, &ox, &oy, &region) != 0) rgn_clear(region);
    static uint8_t palette[kBirthPaletteBytes];
    std::memcpy(palette, sys, kBirthPaletteBytes);
    const int32_t taken = g_view.f >= g_view.warp.ts[1] ? kTakenEntriesWithCaptions : kTakenEntries;
    // Each entry is copied at the same index in both palettes. The index comes from the mapping
    // when the palette is realized; entries beyond the mapping fall back to the fixed offset.
    for (int32_t i = 0; i < taken; ++i) {
        const int32_t w = g_view.core.realized && i < g_view.core.mapping_count
                              ? g_view.core.mapping[i]
                              : i + kFirstGodIndex;
        std::memcpy(palette + w * kBirthRgbBytes, msys + w * kBirthRgbBytes, kBirthRgbBytes);
    }
    const DirtyRect client_rect{ox, oy, ox + cw, oy + ch};
    DirtyRect damage;
    // A partial redraw is right only if the palette, the client's position and its visible region
    // are all unchanged, because any of these can alter pixels outside the reported damage.
    if (sized && prev.valid && std::memcmp(palette, prev.palette, kBirthPaletteBytes) == 0 &&
        ox == prev.ox && oy == prev.oy && same_region(region, prev.region)) {
        damage = g_view.core_damage;
        // The interpreter does not say which of its pixels changed, so a new version damages the
        // whole client rectangle. That rectangle may reach past the screen, hence the clip that
        // follows.
        if (version != prev.client_version) present_rect_union(&damage, client_rect);
        present_rect_clip(&damage, sw, sh);
    } else {
        damage = DirtyRect{0, 0, sw, sh};
        if (!sized) {
            const size_t need = size_t(sw) * sh;
            // The old contents need not survive a change of size, because the damage is already
            // the whole screen and every byte is filled again below.
            if (need > g_view.indexed_bytes) {
                void *grown = std::realloc(g_view.indexed, need);
                // After a failed realloc the old block is still valid and still owned by
                // g_view.indexed.
                if (grown == nullptr) {
                    fail_view(now_us, "the screen or the replica cannot be read");
                    return false;
                }
                g_view.indexed = static_cast<uint8_t *>(grown);
                g_view.indexed_bytes = need;
            }
            present_frame_free(&g_view.frame);
            present_frame_init(&g_view.frame, sw, sh);
            g_view.frame_exists = true;
        }
    }
    // The damage is used up and the inputs are recorded even if the clipped damage turns out
    // empty, so that the next call can take the early way out.
    g_view.core_damage = DirtyRect{};
    prev.valid = true;
    std::memcpy(prev.sys, sys, kBirthPaletteBytes);
    prev.f = g_view.f;
    std::memcpy(prev.palette, palette, kBirthPaletteBytes);
    prev.client_version = version;
    prev.ox = ox;
    prev.oy = oy;
    rgn_copy(prev.region, region);

    if (present_rect_empty(damage)) return true;
    // The core's pixels go down first and the interpreter's visible client pixels over them; the
    // other order would cover the movie.
    for (int32_t y = damage.y0; y < damage.y1; ++y)
        std::memcpy(g_view.indexed + size_t(y) * sw + damage.x0,
                    screen + size_t(y) * sw + damage.x0, size_t(damage.x1 - damage.x0));
    for (uint32_t i = 0; i < region.count; ++i) {
        const W16Rect &r = region.rects[i];
        // Cutting to the client rectangle keeps the source position inside the client picture:
        // with ox 100, screen column 130 reads client column 30. Cutting to the damage leaves
        // other pixels alone.
        const DirtyRect part =
            intersect(intersect(DirtyRect{r.left, r.top, r.right, r.bottom}, damage), client_rect);
        for (int32_t y = part.y0; y < part.y1; ++y)
            std::memcpy(g_view.indexed + size_t(y) * sw + part.x0,
                        client + size_t(y - oy) * cw + (part.x0 - ox), size_t(part.x1 - part.x0));
    }
    present_frame_from_indexed(&g_view.frame, g_view.indexed, sw, palette, damage);
    return true;
}

}  // namespace

// ---- The warp table ------------------------------------------------------------------

int32_t pbs_warp_table(const BirthItem *items, int32_t count, BirthWarp *warp,
                       const char **message) {
    *warp = BirthWarp{};
    *message = "";
    // On failure the table may be partly filled, so a caller must not use it after -1.
    auto fail = [message](const char *why) {
        *message = why;
        return -1;
    };
    if (items == nullptr || count <= 0) return fail("no script");
    int32_t largest = items[0].last;
    int32_t scenes = 0, captions = 0;
    for (int32_t i = 0; i < count; ++i) {
        const BirthItem &it = items[i];
        if (it.last > largest) largest = it.last;
        if (it.type == kBirthSwapAndShow) {
            // The count is tested first, so a ninth item is refused before anything is written
            // past the table. Start frames must rise strictly.
            if (scenes == kBirthScenes || (scenes > 0 && it.first <= warp->sw[scenes]))
                return fail("the SwapAndShow items are not eight in frame order");
            warp->sw[++scenes] = it.first;
        } else if (it.type == kBirthText) {
            // Captions must come numbered 1, 2, 3 and so on, each starting after the one before
            // has ended and lasting at least one frame. pbs_warp_frame relies on this to find a
            // caption by its number alone.
            if (it.p1 != kBirthCaptionList || it.p2 != captions + 1 || captions == kBirthCaptions ||
                (captions > 0 && it.first <= warp->te[captions]) || it.first >= it.last)
                return fail("the texts are not STR# 139 #1..#44 in frame order");
            ++captions;
            warp->ts[captions] = it.first;
            warp->te[captions] = it.last;
        } else if (it.type < kBirthLoadClut || it.type > kBirthLoadPicture) {
            // Texts and SwapAndShow were taken above, so types 2 to 6 pass here and all others, 8
            // included, are refused.
            return fail("an item type the Birth script does not have");
        }
    }
    if (scenes != kBirthScenes || captions != kBirthCaptions)
        return fail("not eight SwapAndShow items and 44 texts");
    // The fades need a second pass: a FadeIn is matched to its scene by the SwapAndShow frames,
    // which are complete only now.
    int32_t fade_outs = 0;
    for (int32_t i = 0; i < count; ++i) {
        const BirthItem &it = items[i];
        if (it.type != kBirthFadeIn && it.type != kBirthFadeOut) continue;
        // p1 is the divisor below, so zero and negative values must go first. The second test
        // makes sure of at least one step.
        if (it.p1 <= 0 || it.last - it.first < it.p1)
            return fail("a fade that does not reach its full level");
        // The division drops a remainder: a fade from 1000 to 1050 with p1 4 has 12 steps, and its
        // full level is reached at 1048.
        const BirthWarpFade fd{it.first, it.last, it.p1, (it.last - it.first) / it.p1};
        if (it.type == kBirthFadeIn) {
            int32_t scene = 0;
            // Zero steps marks a scene that has no FadeIn yet, so a second FadeIn at the same
            // frame finds no scene and is refused.
            for (int32_t j = 1; j <= kBirthScenes && scene == 0; ++j)
                if (warp->sw[j] == it.first && warp->fade_in[j].steps == 0) scene = j;
            if (scene == 0) return fail("a FadeIn that does not start at a SwapAndShow");
            warp->fade_in[scene] = fd;
        } else {
            if (fade_outs == kBirthScenes ||
                (fade_outs > 0 && it.first <= warp->fade_out[fade_outs].first))
                return fail("the FadeOut items are not eight in frame order");
            warp->fade_out[++fade_outs] = fd;
        }
    }
    // More than eight were refused in the loop, so only too few can be left.
    if (fade_outs < kBirthScenes) return fail("not eight FadeOut items");
    for (int32_t j = 1; j <= kBirthScenes; ++j) {
        if (warp->fade_in[j].steps == 0) return fail("a SwapAndShow without its FadeIn");
        // Each scene must start before its own FadeOut and not before the previous FadeOut has
        // ended; starting on that very frame is allowed.
        if (warp->sw[j] >= warp->fade_out[j].first ||
            (j >= 2 && warp->sw[j] < warp->fade_out[j - 1].last))
            return fail("a FadeOut outside its scene");
    }
    // One past the last frame of any item, so at this frame no item of the script is left to run.
    warp->end = largest + 1;
    return 0;
}

int32_t pbs_warp_frame(const BirthWarp *warp, const BirthSync *sync, int32_t f) {
    // Frames passed since the phase began, held at 0 if the phase start lies ahead, since the
    // unsigned difference would wrap to a huge number.
    const uint32_t n = sync->frame >= sync->phase_start ? sync->frame - sync->phase_start : 0;
    // Spreads the fade's steps evenly over the phase's length, whatever the script's own pace.
    // With 12 steps of 4 ticks, n 30 of length 60 gives level 6, so first + 24. From n = length on
    // the level stays full, which also keeps a zero length from being divided by.
    auto fade_frame = [&](const BirthWarpFade &fd) {
        // Taken in 64 bits: steps x n of a long phase does not fit in 32.
        const uint64_t level =
            n < sync->length ? uint64_t(fd.steps) * n / sync->length : uint64_t(fd.steps);
        return fd.first + static_cast<int32_t>(level) * fd.ticks;
    };
    const int32_t k = sync->k;
    // A phase without a case, or a k outside its range, leaves the view on the frame it has.
    int32_t target = f;
    switch (sync->phase) {
        case kBsyncPre:
            target = warp->sw[1];
            break;
        case kBsyncFadeOut:
            // k is the scene about to come, so the fade is that of the scene before it; scene 1
            // has none.
            if (k >= 2 && k <= kBirthScenes) target = fade_frame(warp->fade_out[k - 1]);
            break;
        case kBsyncFadeIn:
            if (k >= 1 && k <= kBirthScenes) target = fade_frame(warp->fade_in[k]);
            break;
        case kBsyncPic:
            if (k >= 1 && k <= kBirthScenes) target = warp->fade_in[k].last - 1;
            break;
        case kBsyncText:
            if (k >= 1 && k <= kBirthCaptions) target = warp->ts[k];
            break;
        case kBsyncClear:
            if (k >= 1 && k <= kBirthCaptions) target = warp->te[k];
            break;
        case kBsyncBuilding:
            target = warp->te[kBirthCaptions];
            break;
        case kBsyncPostFade:
            target = fade_frame(warp->fade_out[kBirthScenes]);
            break;
        case kBsyncSetup:
            target = warp->end;
            break;
        default:
            break;
    }
    // The interpreter cannot run backwards, so a target behind f is ignored: with f 1500 and a
    // target of 1400 the result is 1500.
    return target > f ? target : f;
}

// ---- Probes ----------------------------------------------------------------------------

void pbs_view_on_probe(const ObsProbe *probe) {
    if (probe->phase != 1) return;
    // Tested before the state, so a new Birth restarts the view from any state, even while an
    // earlier one is still running.
    if (probe->routine == kBsSeekSequence && probe->ret == kBsBirthStartSeek) {
        start_view(probe);
        return;
    }
    if (g_view.state < kBsStart || g_view.state > kBsHold) return;
    const unsigned long long t = probe->time_us;
    if (probe->routine == kBsDestroySequencePlayer && probe->ret == kBsBirthEndDestroy) {
        log_line("bs end virtual_us %llu f %ld (the core's Birth end)", t,
                 static_cast<long>(g_view.f));
        // In the start state nothing has been shown, so the view can stop at once. Otherwise the
        // last frame stays up until the next advance gives the screen back.
        if (g_view.state == kBsStart)
            stop();
        else
            g_view.state = kBsDone;
    } else if (probe->routine == kBsSetGameCursor && probe->ret == kBsBirthSkipCursor &&
               g_view.state != kBsHold) {
        if (g_view.state == kBsStart) {
            stop();
        } else {
            // While held, the interpreter stays at f, but advances go on composing, so the core's
            // changes on the rest of the screen still come through.
            g_view.state = kBsHold;
            log_line("bs hold virtual_us %llu f %ld (the core's skip)", t,
                     static_cast<long>(g_view.f));
        }
    }
}

// ---- Advance ---------------------------------------------------------------------------

void pbs_view_advance(uint64_t now_us) {
    const unsigned long long t = now_us;
    if (g_view.state == kBsOff) return;
    if (g_view.state == kBsDone) {
        log_line("bs native virtual_us %llu", t);
        stop();
        return;
    }
    if (g_view.state == kBsStart || g_view.state == kBsOn) {
        BirthSync sync;
        const PresentDosLook &dos = present_dos_look();
        if (dos.bsync != nullptr) dos.bsync(&sync);
        // The first frame waits until the DOS sequence reports a phase, and the core's own picture
        // stays up until then. Once the view is on, this phase merely keeps f where it is.
        if (sync.phase == kBsyncNone && g_view.state == kBsStart) return;
        const int32_t m = pbs_warp_frame(&g_view.warp, &sync, g_view.f);
        // The target is the start of frame m + 1, which means that every item of frame m has run.
        // Any result other than 0 ends the view.
        if (m > g_view.f && pbs_movie_run_to(g_view.core.movie, pbs_pos_frame(m + 1)) != 0) {
            fail_view(now_us, pbs_movie_message(g_view.core.movie));
            return;
        }
        g_view.f = m;
        const BirthSync &last = g_view.last_sync;
        // Logs only when the phase, its number, its start or the movie frame has changed, so
        // steady advances do not fill the log.
        if (!g_view.sync_logged || sync.phase != last.phase || sync.k != last.k ||
            sync.phase_start != last.phase_start || g_view.f != g_view.last_logged_f) {
            const uint32_t n = sync.frame >= sync.phase_start ? sync.frame - sync.phase_start : 0;
            log_line(
                "bs f virtual_us %llu dos_frame %lu phase %s k %d n %lu len %lu f %ld pic %d "
                "text %d",
                t, static_cast<unsigned long>(sync.frame),
                dos.bsync_name != nullptr ? dos.bsync_name(sync.phase) : "none", sync.k,
                static_cast<unsigned long>(n), static_cast<unsigned long>(sync.length),
                static_cast<long>(g_view.f), pbs_movie_front_pic(g_view.core.movie),
                pbs_movie_text_shown(g_view.core.movie));
            g_view.sync_logged = true;
            g_view.last_sync = sync;
            g_view.last_logged_f = g_view.f;
        }
    }
    // A failed composition has already stopped the view, so going on would mark a stopped view as
    // shown.
    if (!compose(now_us)) return;
    // The view counts as shown only once its first frame is complete, so the presenter does not
    // switch to an empty one.
    if (g_view.state == kBsStart) {
        g_view.state = kBsOn;
        ++g_view.shows;
        g_view.shown = 1;
        g_view.switched = 1;
        log_line("bs show virtual_us %llu f %ld", t, static_cast<long>(g_view.f));
    }
}

void pbs_view_core_damage(DirtyRect damage) {
    // In the off state there is nothing to compose, and the next start redraws everything anyway.
    if (g_view.state != kBsOff) present_rect_union(&g_view.core_damage, damage);
}

int32_t pbs_view_take_switch() {
    // Reading the switch clears it, so each one is reported once.
    const int32_t s = g_view.switched;
    g_view.switched = 0;
    return s;
}

int32_t pbs_view_shown() {
    return g_view.shown;
}

XrgbFrame *pbs_view_frame(DirtyRect *damage) {
    if (!g_view.shown || !g_view.frame_exists) {
        if (damage != nullptr) *damage = DirtyRect{};
        return nullptr;
    }
    if (damage != nullptr) *damage = g_view.frame.damage;
    // The damage passes to the caller and starts again from empty. A caller that gives no pointer
    // loses it; pbs_view_peek returns the frame without touching it.
    g_view.frame.damage = DirtyRect{};
    return &g_view.frame;
}

XrgbFrame *pbs_view_peek() {
    return g_view.shown && g_view.frame_exists ? &g_view.frame : nullptr;
}

int32_t pbs_view_active() {
    // The done state does not count as active, although the last frame is still shown then.
    return g_view.state >= kBsStart && g_view.state <= kBsHold ? 1 : 0;
}

int32_t pbs_view_idle() {
    // Not idle until the switch back to the core's picture has been collected.
    return g_view.state == kBsOff && !g_view.switched ? 1 : 0;
}

void pbs_view_reset() {
    // The owned memory must go before the state is overwritten, since the assignment below drops
    // the pointers. The setting and the log function carry over; a pending switch does not.
    pbs_core_free(&g_view.core);
    present_frame_free(&g_view.frame);
    std::free(g_view.indexed);
    const int32_t enabled = g_view.enabled;
    auto *log = g_view.log;
    void *context = g_view.log_context;
    g_view = BirthView{};
    g_view.enabled = enabled;
    g_view.log = log;
    g_view.log_context = context;
}

int32_t pbs_view_enabled() {
    return g_view.enabled;
}

void pbs_view_set_enabled(int32_t on) {
    // Only start_view looks at this setting, so turning it off leaves a running view to finish.
    g_view.enabled = on != 0 ? 1 : 0;
}

void pbs_view_set_log(void (*log)(void *context, const char *line), void *context) {
    g_view.log = log;
    g_view.log_context = context;
}

const char *pbs_view_diag() {
    // A successful start does not clear the reason, so the one printed may belong to an earlier
    // run.
    const bool reason = g_view.last_reason[0] != '\0';
    std::snprintf(
        g_view_diag, sizeof g_view_diag,
        "bs enabled %d starts %u offs %u shows %u advances %u fails %u state %s f %ld%s%s",
        g_view.enabled, g_view.starts, g_view.offs, g_view.shows, g_view.advances, g_view.fails,
        state_name(g_view.state), static_cast<long>(g_view.f), reason ? " last_reason " : "",
        reason ? g_view.last_reason : "");
    return g_view_diag;
}
