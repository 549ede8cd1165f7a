// The Birth check (pbs_check.h): the checks of pictures, bitmaps and
// captions, and the mirror that follows the game's movie player step by step.
#include "present/bs/pbs_check.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/w16/obs/w16q.h"
#include "present/bs/pbs_core.h"
#include "present/bs/pbs_game.h"
#include "present/obs_hub.h"
#include "present/present_core.h"

namespace {

constexpr uint32_t kReadBufferMin = 1024;
// Slots are handed out to distinct port addresses and are not freed during a run, so once eight
// are taken a further port is not remembered and its bitmap is not compared.
constexpr int32_t kPorts = 8;
// Caption numbers run from 1 to 44, and confirm stores number n at index n - 1.
constexpr int32_t kCaptions = 44;
// Fade levels run from 0 to 40, so a fade counts as complete when all 41 have been confirmed.
constexpr int32_t kLevels = 41;
// Mismatch and progress lines each have their own allowance of this many. It limits the text only,
// while the counters go on.
constexpr int32_t kLineLimit = 400;
constexpr int32_t kBehindLines = 20;
constexpr size_t kLineBytes = 512;
constexpr int32_t kTextMax = 300;

// Address 0 marks a free slot, and id 0 means that no picture read into the port is waiting for
// its bitmap check.
struct Port {
    uint32_t address = 0;
    int32_t id = 0;
};

// Each mirrored present ends as compared, as unattributed, or with the replica failing. Frames
// counted in behind are also in unattributed, and client, palette and rgb may all rise for one
// mismatching frame.
struct Counters {
    uint32_t pics = 0, bitmaps = 0, texts = 0, other_texts = 0;
    uint32_t presents = 0, compared = 0, equal = 0, unattributed = 0, behind = 0;
    uint32_t rgb_compared = 0, client = 0, palette = 0, rgb = 0;
    uint32_t mismatches = 0;
};

// All state of one run. It is reset by assigning a fresh Check, which frees nothing, so
// pbs_check_end must release the two buffers and the core before it does so.
struct Check {
    bool running = false;
    int32_t mode = 0;
    void (*report)(void *context, const char *line) = nullptr;
    void *context = nullptr;
    uint8_t *buffer = nullptr;  // game memory read for the comparisons
    uint32_t buffer_bytes = 0;
    uint8_t *screen = nullptr;  // the mirror's screen-sized buffer
    size_t screen_bytes = 0;
    Port ports[kPorts];
    // Text tracking.
    uint32_t advance_player = 0;
    // With texts_in_frame this numbers the draws within a movie frame; the number restarts
    // whenever the frame read from the player changes.
    int32_t last_text_frame = -1;
    int32_t texts_in_frame = 0;
    // The mirror.
    bool mirror = false;
    // Stays set after the mirror stops, so the summary can tell a run whose replica ended from one
    // where none ever started.
    bool mirror_started = false;
    BirthCore core;
    // The point the game is known to have reached. The probes and events move it, and
    // pbs_check_frame then runs the replica up to it.
    BirthPosition pos;
    // The frame named by the movie callback, or -1 until that callback is seen within the current
    // AdvanceMovie. No step is followed while it is -1.
    int32_t game_frame = -1;
    // True between the entry and the exit of the watched player's AdvanceMovie.
    bool inside = false;
    bool fade_begun = false;
    // While set, presents are counted as unattributed. The next AdvanceMovie probe or movie
    // callback gives a known frame again and clears it.
    bool lost = false;
    // Whether the latest god palette animation since the last present changed any colour. Each
    // present takes the value and clears it.
    bool forced = false;
    uint32_t player = 0, script = 0;
    uint16_t window = 0, god_palette = 0;
    // Confirmations.
    bool pictures[kBirthPictures] = {};
    bool captions[kCaptions] = {};
    bool levels[kBirthMaxItems][kLevels] = {};
    Counters n;
    int32_t mismatch_lines = 0;
    int32_t progress_lines = 0;
};

Check g_check;
// Outlives the reset of g_check, so the count can still be asked for after the run has ended.
uint32_t g_last_mismatches = 0;
// Listeners cannot be withdrawn from the hub: each start has a generation,
// and a listener of an earlier one hears nothing.
uintptr_t g_generation = 0;

// Free lines have no limit; the other two kinds are counted against kLineLimit separately.
enum class Line { Free, Mismatch, Progress };

// Formats one line and hands it to the caller's function, cutting it at kLineBytes. The line is a
// local buffer, so the receiver must copy it if it wants to keep it.
__attribute__((format(printf, 2, 3))) void say(Line kind, const char *format, ...) {
    if (g_check.report == nullptr) return;
    // The count is tested before it is raised, so counts 0 to 399 print and the 401st line is the
    // first to be dropped.
    if (kind == Line::Mismatch && g_check.mismatch_lines++ >= kLineLimit) return;
    if (kind == Line::Progress && g_check.progress_lines++ >= kLineLimit) return;
    char line[kLineBytes];
    va_list a;
    va_start(a, format);
    std::vsnprintf(line, sizeof line, format, a);
    va_end(a);
    g_check.report(g_check.context, line);
}

// Kept apart from say so that the total stays exact after the line limit has silenced the
// messages.
void mismatch() {
    ++g_check.n.mismatches;
}

// Ends only the replica: the counters and confirmations stay for the summary, and a later start
// seek may begin a new mirror. pbs_check_end frees the same core once more.
void stop_mirror() {
    pbs_core_free(&g_check.core);
    g_check.mirror = false;
}

// Reports only the first reason. Until the position is known again, later surprises are
// consequences of that one and would only add noise.
void lose(uint64_t t, const char *why) {
    if (g_check.lost) return;
    g_check.lost = true;
    say(Line::Progress, "bs mirror position lost virtual_us %llu frame %ld: %s",
        static_cast<unsigned long long>(t), static_cast<long>(g_check.game_frame), why);
}

// ---- Checks -----------------------------------------------------------------------------

void remember_port(uint32_t port, int32_t id) {
    // Known addresses are looked for first, so a reused port keeps its one slot and simply takes
    // the new picture's id.
    for (Port &p : g_check.ports) {
        if (p.address == port) {
            p.id = id;
            return;
        }
    }
    for (Port &p : g_check.ports) {
        if (p.address == 0) {
            p.address = port;
            p.id = id;
            return;
        }
    }
}

Port *port_of(uint32_t port) {
    // The test against 0 matters because free slots hold address 0, and a null port would
    // otherwise match one of them.
    for (Port &p : g_check.ports)
        if (p.address == port && port != 0) return &p;
    return nullptr;
}

// The script entry drawn by the n-th text of the frame, or -1.
int32_t drawn_text_item(const BirthItem *items, int32_t count, int32_t frame, int32_t nth) {
    // Counts the drawn texts in script order. If items 4, 7 and 9 are drawn in the frame, nth 0
    // gives 4 and nth 1 gives 7.
    int32_t seen = 0;
    for (int32_t i = 0; i < count; ++i) {
        const BirthItem &it = items[i];
        if (it.type != kBirthText || frame < it.first || frame > it.last) continue;
        // Without the every-frame flag a text is drawn only on its first frame. An item spanning
        // frames 10 to 20 is then counted at 10 and passed over from 11 on.
        if (frame != it.first && (it.p3 & kBirthTextEveryFrame) == 0) continue;
        if (seen++ == nth) return i;
    }
    return -1;
}

// Works out which script entry the game is drawing from the player's tick and the order of draws
// within the frame, then compares the string passed to the routine with the store's caption byte
// by byte.
void check_text(const ObsProbe *probe) {
    if (g_check.advance_player == 0) {
        say(Line::Mismatch, "bs text MISMATCH no movie");
        mismatch();
        return;
    }
    const uint32_t player = g_check.advance_player;
    // During the draw the tick has already moved past the frame whose items are running, so a tick
    // of 101 means frame 100.
    const int32_t frame =
        static_cast<int32_t>(w16q_rd32(pbs_far(player, kBsPlayerTick), nullptr)) - 1;
    // This must come before the number is taken: the first text of a new frame gets 0 and the next
    // one in the same frame gets 1.
    if (frame != g_check.last_text_frame) g_check.texts_in_frame = 0;
    g_check.last_text_frame = frame;
    const int32_t nth = g_check.texts_in_frame++;
    const uint32_t script = w16q_rd32(pbs_far(player, kBsPlayerScript), nullptr);
    const int32_t count =
        static_cast<int16_t>(w16q_rd16(pbs_far(player, kBsPlayerEntries), nullptr));
    static BirthItem items[kBirthMaxItems];
    // A script that cannot be read gives -1 as well, and is then reported as a text without an
    // item.
    const int32_t i = pbs_core_read_script(script, count, items) == 0
                          ? drawn_text_item(items, count, frame, nth)
                          : -1;
    ++g_check.n.texts;
    char drawn[kTextMax + 1];
    const int32_t len = w16q_strn(w16q_argptr(probe, 0), drawn, sizeof drawn);
    if (i < 0) {
        say(Line::Mismatch, "bs text frame %ld list %d index %d len %u MISMATCH no item",
            static_cast<long>(frame), 0, 0, unsigned(len));
        mismatch();
        return;
    }
    const int16_t list = items[i].p1;
    const int16_t index = items[i].p2;
    // The store is asked for captions of this one list; a text from another list is counted and
    // left uncompared.
    if (list != kBirthCaptionList) {
        ++g_check.n.other_texts;
        return;
    }
    const uint8_t *ours = nullptr;
    int32_t ours_len = 0;
    if (pbs_text(index, &ours, &ours_len) != 0) ours_len = -1;
    // The stored bytes may hold a zero before their end. The game's string stops at its zero, so
    // ours is cut there too: 12 bytes with a zero at offset 11 compare as 11.
    if (ours_len > 0) {
        const void *zero = std::memchr(ours, 0, size_t(ours_len));
        if (zero != nullptr) ours_len = int32_t(static_cast<const uint8_t *>(zero) - ours);
    }
    char head[128];
    std::snprintf(head, sizeof head, "bs text frame %ld list %d index %d len %u",
                  static_cast<long>(frame), list, index, unsigned(len));
    // Here -1 stands for a caption the store could not give, which differs from an empty caption
    // of length 0.
    if (ours_len < 0) {
        say(Line::Mismatch, "%s MISMATCH no item", head);
        mismatch();
        return;
    }
    int32_t first = -1;
    const int32_t common = len < ours_len ? len : ours_len;
    for (int32_t k = 0; k < common && first < 0; ++k)
        if (static_cast<uint8_t>(drawn[k]) != ours[k]) first = k;
    // When the shared part agrees but the lengths differ, the first difference is where the
    // shorter one ends: lengths 10 and 12 give 10.
    if (first < 0 && len != ours_len) first = common;
    if (first >= 0) {
        say(Line::Mismatch, "%s MISMATCH ours len %u first %ld", head, unsigned(ours_len),
            static_cast<long>(first));
        mismatch();
        return;
    }
    say(Line::Free, "%s ok", head);
}

// Copies the first need bytes of a game memory block into the shared buffer, replacing what the
// last call left there. A block that is too small still has its size reported, so the caller can
// print it.
bool read_block(uint16_t handle, uint32_t need, uint32_t *size) {
    uint32_t base = 0;
    *size = 0;
    if (!w16q_block(handle, &base, size)) return false;
    if (*size < need) return false;
    return need <= g_check.buffer_bytes &&
           w16q_read(base, g_check.buffer, int32_t(need)) == int32_t(need);
}

// Runs when GR_PicRead returns, since the port is filled by then. The tests form one chain that
// stops at the first difference, so a picture adds at most one mismatch, and only a full match
// returns before the count is raised.
void check_picture(const ObsProbe *probe) {
    const int32_t id = w16q_arg16(probe, 0);
    const uint32_t base = static_cast<uint16_t>(w16q_arg16(probe, 1));
    const uint32_t port = w16q_argptr(probe, 2);
    const BirthPicture *pic = pbs_pic(id);
    if (pic == nullptr) {
        // The port now holds a picture the store does not have, so the earlier id is dropped;
        // otherwise its next bitmap would be compared with the wrong picture.
        if (Port *p = port_of(port)) p->id = 0;
        return;
    }
    ++g_check.n.pics;
    // Remembered before the comparisons, so the bitmap made from this port is checked even when
    // the picture itself mismatches.
    remember_port(port, id);
    const int32_t w = static_cast<int16_t>(w16q_rd16(pbs_far(port, kBsGrPortWidth), nullptr));
    const int32_t h = static_cast<int16_t>(w16q_rd16(pbs_far(port, kBsGrPortHeight), nullptr));
    const int32_t row = static_cast<int16_t>(w16q_rd16(pbs_far(port, kBsGrPortRowBytes), nullptr));
    char head[128];
    // The caller's address is printed as high word and low word, so 0x12345678 appears as
    // 1234:5678.
    std::snprintf(head, sizeof head, "bs pic %d ra %04X:%04X base %u %dx%d", id,
                  unsigned(probe->ret >> 16), unsigned(probe->ret & 0xFFFF), unsigned(base), w, h);
    uint32_t size = 0;
    if (base != pic->base) {
        say(Line::Mismatch, "%s MISMATCH base (the store's %u)", head, unsigned(pic->base));
    } else if (w != pic->width || h != pic->height || row != pic->width) {
        say(Line::Mismatch, "%s MISMATCH size (the store's %ux%u)", head, unsigned(pic->width),
            unsigned(pic->height));
    } else if (!read_block(w16q_rd16(pbs_far(port, kBsGrPortPixels), nullptr), pic->pixel_bytes,
                           &size)) {
        say(Line::Mismatch, "%s MISMATCH raw-bits block (size %u)", head, unsigned(size));
    } else if (std::memcmp(g_check.buffer, pic->pixels.get(), pic->pixel_bytes) != 0) {
        // The memcmp above found a difference within pixel_bytes, so this loop stops without a
        // bound of its own.
        uint32_t k = 0;
        while (g_check.buffer[k] == pic->pixels[k]) ++k;
        say(Line::Mismatch, "%s MISMATCH pixels first %ld core %u ours %u", head, long(k),
            unsigned(g_check.buffer[k]), unsigned(pic->pixels[k]));
    } else if (!read_block(w16q_rd16(pbs_far(port, kBsGrPortColorTable), nullptr),
                           kBirthColourTableBytes, &size)) {
        say(Line::Mismatch, "%s MISMATCH colour-table block (size %u)", head, unsigned(size));
    } else {
        uint8_t table[kBirthColourTableBytes];
        // The expected table has two forms; the flag is 1 when the game's word at
        // kBsNoPaletteDevice reads zero.
        pbs_pic_color_table(pic, w16q_rd16(kBsNoPaletteDevice, nullptr) == 0 ? 1 : 0, table);
        int32_t k = 0;
        while (k < kBirthColourTableBytes && g_check.buffer[k] == table[k]) ++k;
        if (k < kBirthColourTableBytes) {
            // Entries are four bytes wide, so a difference at offset 10 is reported as entry 2,
            // byte 2.
            say(Line::Mismatch, "%s MISMATCH colour table entry %ld byte %ld core %u ours %u", head,
                long(k / 4), long(k % 4), unsigned(g_check.buffer[k]), unsigned(table[k]));
        } else {
            say(Line::Free, "%s ok", head);
            return;
        }
    }
    mismatch();
}

// Checks the bitmap made from a port that check_picture has remembered. Conversions of other ports
// are passed over without being counted.
void check_bitmap(const ObsProbe *probe) {
    Port *p = port_of(w16q_argptr(probe, 0));
    if (p == nullptr || p->id == 0) return;
    const int32_t id = p->id;
    // The id is used up here, so converting the same port again is ignored until another picture
    // is read into it.
    p->id = 0;
    ++g_check.n.bitmaps;
    const BirthPicture *pic = pbs_pic(id);
    BitmapInfo bm;
    if (pic == nullptr ||
        !w16q_bitmap(w16q_rd16(pbs_far(p->address, kBsGrPortBitmap), nullptr), &bm)) {
        say(Line::Mismatch, "bs bitmap %d MISMATCH no bitmap", id);
    } else if (bm.width != pic->width || bm.height != pic->height || bm.bits_per_pixel != 8 ||
               bm.pixels == nullptr) {
        say(Line::Mismatch, "bs bitmap %d MISMATCH size %dx%dx%u", id, bm.width, bm.height,
            unsigned(bm.bits_per_pixel));
    } else {
        // Both images are compared as one run of width times height bytes, one byte per pixel,
        // which is why 8 bits per pixel was required above.
        const uint32_t n = uint32_t{pic->width} * pic->height;
        uint32_t k = 0;
        while (k < n && bm.pixels[k] == pic->pixels[k]) ++k;
        if (k == n) {
            say(Line::Free, "bs bitmap %d %dx%d ok", id, bm.width, bm.height);
            return;
        }
        say(Line::Mismatch, "bs bitmap %d MISMATCH pixels first %ld core %u ours %u", id, long(k),
            unsigned(bm.pixels[k]), unsigned(pic->pixels[k]));
    }
    mismatch();
}

// ---- The mirror ---------------------------------------------------------------------------

void mirror_start(const ObsProbe *probe) {
    const uint32_t player = w16q_argptr(probe, 0);
    const int32_t start = static_cast<int32_t>(w16q_arg32(probe, 2));
    char message[kBsCoreMessageChars + 1];
    if (pbs_core_start(&g_check.core, player, start, message) != 0) {
        say(Line::Progress, "bs mirror off: %s", message);
        return;
    }
    g_check.mirror = true;
    g_check.mirror_started = true;
    g_check.player = player;
    g_check.script = g_check.core.script;
    g_check.window = g_check.core.window;
    g_check.god_palette = g_check.core.god_palette;
    // The game has run nothing of the start frame yet, so the replica's target is the beginning of
    // that frame.
    g_check.pos = pbs_pos_frame(start);
    g_check.game_frame = -1;
    g_check.lost = false;
    int32_t x = 0, y = 0;
    static Rgn region;
    pbs_core_client_vis(&g_check.core, &x, &y, &region);
    say(Line::Free,
        "bs mirror start virtual_us %llu frame %ld items %d client %ldx%ld at %ld,%ld hwnd %04X",
        static_cast<unsigned long long>(probe->time_us), static_cast<long>(start),
        g_check.core.item_count, static_cast<long>(g_check.core.client_width),
        static_cast<long>(g_check.core.client_height), static_cast<long>(x), static_cast<long>(y),
        unsigned(g_check.window));
}

// The script item whose state field is at the address, or -1.
int32_t item_of_state(uint32_t state_field) {
    // Compares addresses and reads no memory: item i has its state field at script + i *
    // kBsEntryBytes + kBsEntryState.
    for (int32_t i = 0; i < g_check.core.item_count; ++i)
        if (pbs_far(g_check.script, uint32_t(i) * kBsEntryBytes + kBsEntryState) == state_field)
            return i;
    return -1;
}

// The fade item whose state field holds the fade.
int32_t item_of_fade(uint32_t fade) {
    // Goes the other way from item_of_state: it reads the state field of each fade item and looks
    // for the one that now contains this fade.
    for (int32_t i = 0; i < g_check.core.item_count; ++i) {
        const uint16_t t = g_check.core.items[i].type;
        if (t != kBirthFadeIn && t != kBirthFadeOut) continue;
        if (w16q_rd32(pbs_far(g_check.script, uint32_t(i) * kBsEntryBytes + kBsEntryState),
                      nullptr) == fade)
            return i;
    }
    return -1;
}

// Turns one call by the game into the script position it belongs to. Each branch searches from the
// current position for a matching item; if there is none, the position is lost rather than
// guessed, and the replica is not run on a wrong assumption.
void mirror_step(const ObsProbe *probe) {
    BirthMovie *m = g_check.core.movie;
    const uint64_t t = probe->time_us;
    BirthPosition found;
    if (probe->routine == kBsDrawTextInRect && probe->ret == kBsMovieTextDraw) {
        const BirthItem *at = pbs_movie_item(m, g_check.pos.item);
        // The text's palette animation has already moved the position to this item, so its draw
        // brings nothing new.
        if (g_check.pos.phase == 1 && at != nullptr && at->type == kBirthText) return;
        if (pbs_movie_find(m, g_check.pos, kBirthText, 0, &found) != 0) {
            lose(t, "DrawTextInRect of an unexpected text");
            return;
        }
        const BirthItem *it = pbs_movie_item(m, found.item);
        // On its first frame a text with the animate flag is expected to reach on_event before it
        // is drawn. Arriving here means that event was not seen.
        if (it->first == found.frame && (it->p3 & kBirthTextAnimate) != 0) {
            lose(t, "a text drawn without its palette animation");
            return;
        }
        g_check.pos = found;
    } else if (probe->routine == kBsCreatePaletteFade) {
        const int32_t i = item_of_state(w16q_argptr(probe, 9));
        const BirthItem *it = pbs_movie_item(m, i);
        if (it == nullptr || pbs_movie_find(m, g_check.pos, it->type, i, &found) != 0) {
            lose(t, "CreatePaletteFade of an unexpected item");
            return;
        }
        g_check.pos = found;
        // From now until the next movie callback, pbs_check_frame is careful with presents that no
        // palette change explains.
        g_check.fade_begun = true;
    } else if (probe->routine == kBsApplyPaletteFadeLevel) {
        const int32_t i = item_of_fade(w16q_argptr(probe, 0));
        const BirthItem *it = pbs_movie_item(m, i);
        if (it == nullptr || pbs_movie_find(m, g_check.pos, it->type, i, &found) != 0) {
            lose(t, "ApplyPaletteFadeLevel of an unexpected fade");
            return;
        }
        g_check.pos = found;
    } else if (probe->routine == kBsGrPicRead && probe->ret == kBsMoviePictureRead) {
        if (pbs_movie_find(m, g_check.pos, kBirthLoadPicture, w16q_arg16(probe, 0), &found) != 0) {
            lose(t, "GR_PicRead of an unexpected picture");
            return;
        }
        g_check.pos = found;
    }
}

// Tells the mirror's start, its end, the limits of AdvanceMovie and the frame callback apart, in
// that order, and passes what remains to mirror_step.
void mirror_probe(const ObsProbe *probe) {
    const uint32_t r = probe->routine;
    // The return address singles out the seek that starts the birth movie from other calls of the
    // same routine.
    if (r == kBsSeekSequence && probe->ret == kBsBirthStartSeek && probe->phase == 1) {
        if (!g_check.mirror) mirror_start(probe);
        return;
    }
    if (!g_check.mirror) return;
    const uint32_t first = w16q_argptr(probe, 0);
    if (r == kBsDestroySequencePlayer && probe->phase == 1 && first == g_check.player) {
        say(Line::Free, "bs mirror end virtual_us %llu (DestroySequencePlayer)",
            static_cast<unsigned long long>(probe->time_us));
        stop_mirror();
        return;
    }
    if (r == kBsAdvanceMovie && first == g_check.player) {
        // At its entry and at its exit the player's tick is the frame whose
        // items have not run yet.
        g_check.inside = probe->phase == 1;
        // The frame is unknown again until the callback names it, so probes before that do not
        // move the position.
        g_check.game_frame = -1;
        g_check.lost = false;
        g_check.pos = pbs_pos_frame(
            static_cast<int32_t>(w16q_rd32(pbs_far(g_check.player, kBsPlayerTick), nullptr)));
        return;
    }
    // Steps are taken from routine entries within the movie's own advance; the same routines
    // called elsewhere belong to other work.
    if (probe->phase != 1 || !g_check.inside) return;
    // This callback opens a frame: it gives the frame number and sets the position to that frame's
    // beginning, which also recovers a lost position.
    if (r == kBsBirthMovieCallback && first == g_check.player && w16q_argptr(probe, 4) == 0) {
        g_check.game_frame = static_cast<int32_t>(w16q_arg32(probe, 2));
        g_check.fade_begun = false;
        g_check.lost = false;
        g_check.pos = pbs_pos_frame(g_check.game_frame);
        return;
    }
    if (g_check.game_frame >= 0 && !g_check.lost) mirror_step(probe);
}

// The common entry for routine probes. It notes the advancing player first, in either mode,
// because check_text reads the tick and the script through it.
void on_probe(void *context, const ObsProbe *probe) {
    if (!g_check.running || reinterpret_cast<uintptr_t>(context) != g_generation) return;
    if (probe->routine == kBsAdvanceMovie && probe->phase == 1)
        g_check.advance_player = w16q_argptr(probe, 0);
    if ((g_check.mode & kBsCheckChecks) != 0) {
        // Captions are checked on entry, while the string is still an argument; pictures and
        // bitmaps on return, when their results exist.
        if (probe->routine == kBsDrawTextInRect && probe->ret == kBsMovieTextDraw &&
            probe->phase == 1)
            check_text(probe);
        else if (probe->routine == kBsGrPicRead && probe->phase == 2)
            check_picture(probe);
        else if (probe->routine == kBsGrPortDataToBitmap && probe->phase == 2)
            check_bitmap(probe);
    }
    if ((g_check.mode & kBsCheckMirror) != 0) mirror_probe(probe);
}

// A god palette animation is a step the probes do not show, so this event moves the position on to
// the replica's next such operation.
void on_event(void *context, const ObsEvent *event) {
    if (!g_check.running || reinterpret_cast<uintptr_t>(context) != g_generation) return;
    if (!g_check.mirror || event->kind != OBS_PAL_ANIMATE ||
        event->p.pal.palette != g_check.god_palette)
        return;
    // Noted before the tests below, so the next present learns of a colour change even when the
    // position is lost.
    g_check.forced = event->p.pal.changed != 0;
    if (!g_check.inside) {
        lose(event->time_us, "a god palette animation outside the movie's frames");
        return;
    }
    if (g_check.game_frame < 0 || g_check.lost) return;
    BirthPosition next;
    if (pbs_movie_next_op(g_check.core.movie, g_check.pos, &next) != 0) {
        lose(event->time_us, "a god palette animation the replica does not have");
        return;
    }
    g_check.pos = next;
}

// Called only after a frame compared equal, so what it marks as seen was drawn the same by both
// sides.
void confirm(BirthMovie *m) {
    const int32_t pic = pbs_movie_front_pic(m);
    if (pic >= kBirthFirstPicture && pic < kBirthFirstPicture + kBirthPictures)
        g_check.pictures[pic - kBirthFirstPicture] = true;
    const int32_t text = pbs_movie_text_shown(m);
    if (text >= 1 && text <= kCaptions) g_check.captions[text - 1] = true;
    // A fade level is marked only if an animation changed colours since the last present;
    // otherwise an unchanged screen would confirm a level that was not shown.
    if (g_check.forced) {
        int32_t item = 0, level = 0;
        pbs_movie_last_fade(m, &item, &level);
        if (item >= 0 && item < kBirthMaxItems && level >= 0 && level < kLevels)
            g_check.levels[item][level] = true;
    }
}

// Compares the replica, already run to the game's position, in three ways: client pixels, system
// palette and final colours. All three are worked out before the verdict, so one line can name
// every kind of difference.
void compare(uint64_t t) {
    BirthMovie *m = g_check.core.movie;
    int32_t sw = 0, sh = 0;
    const uint8_t *screen = w16q_screen(&sw, &sh);
    const uint8_t *sys = w16q_system_rgb();
    int32_t ox = 0, oy = 0;
    static Rgn region;
    // Without a screen, a palette or a visible region there is nothing to judge, so the frame is
    // unattributed and not a mismatch.
    if (screen == nullptr || sys == nullptr ||
        pbs_core_client_vis(&g_check.core, &ox, &oy, &region) != 0) {
        ++g_check.n.unattributed;
        return;
    }
    ++g_check.n.compared;
    int32_t cw = 0, ch = 0;
    const uint8_t *client = pbs_movie_client(m, &cw, &ch);
    // Each rectangle of the visible region clipped to the screen and the
    // client area.
    auto clip = [&](const W16Rect &r) {
        DirtyRect c{r.left, r.top, r.right, r.bottom};
        // Edges are half-open. With the client at x 100 and 640 wide on an 800 wide screen, a
        // rectangle from 50 to 900 becomes 100 to 740.
        c.x0 = std::max({c.x0, 0, ox});
        c.y0 = std::max({c.y0, 0, oy});
        c.x1 = std::min({c.x1, sw, ox + cw});
        c.y1 = std::min({c.y1, sh, oy + ch});
        return c;
    };
    // 1. The client pixels in the visible region.
    uint32_t seen = 0, differ = 0;
    int32_t fx = -1, fy = -1;
    uint8_t core_px = 0, ours_px = 0;
    for (uint32_t i = 0; i < region.count; ++i) {
        const DirtyRect c = clip(region.rects[i]);
        for (int32_t y = c.y0; y < c.y1; ++y) {
            const uint8_t *a = screen + size_t(y) * sw;
            // Shifted back by ox so that a and b take the same screen x: with ox at 100, x 105
            // reads client column 5.
            const uint8_t *b = client + size_t(y - oy) * cw - ox;
            seen += uint32_t(c.x1 - c.x0);
            // Equal rows are settled by one memcmp; only a row that differs is walked pixel by
            // pixel.
            if (std::memcmp(a + c.x0, b + c.x0, size_t(c.x1 - c.x0)) == 0) continue;
            for (int32_t x = c.x0; x < c.x1; ++x) {
                if (a[x] == b[x]) continue;
                if (differ++ == 0) {
                    fx = x;
                    fy = y;
                    core_px = a[x];
                    ours_px = b[x];
                }
            }
        }
    }
    // 2. The system palette.
    const uint8_t *msys = pbs_movie_sys(m);
    // Holds the first differing entry only, as the search stops there; -1 means all 256 agree.
    int32_t pal_diff = -1;
    for (int32_t e = 0; e < 256 && pal_diff < 0; ++e)
        if (std::memcmp(sys + e * kBirthRgbBytes, msys + e * kBirthRgbBytes, kBirthRgbBytes) != 0)
            pal_diff = e;
    // 3. The presented colours: the screen with the mirror's client in the
    // visible region, in the mirror's colours, against the core frame.
    int32_t rgb_diff = 0;
    const XrgbFrame *core = present_core_xrgb();
    if (core != nullptr && core->pixels != nullptr && core->width == sw && core->height == sh &&
        g_check.screen != nullptr && g_check.screen_bytes >= size_t(sw) * sh) {
        ++g_check.n.rgb_compared;
        // Starting from the game's screen keeps the pixels outside the visible client area, so
        // those are tested for their colours alone.
        std::memcpy(g_check.screen, screen, size_t(sw) * sh);
        for (uint32_t i = 0; i < region.count; ++i) {
            const DirtyRect c = clip(region.rects[i]);
            for (int32_t y = c.y0; y < c.y1; ++y)
                std::memcpy(g_check.screen + size_t(y) * sw + c.x0,
                            client + size_t(y - oy) * cw + (c.x0 - ox), size_t(c.x1 - c.x0));
        }
        uint32_t colour[256];
        for (int32_t e = 0; e < 256; ++e) {
            const uint8_t *c = msys + e * kBirthRgbBytes;
            // Packs three bytes into the layout of the core frame: 1, 2, 3 becomes 0x010203.
            colour[e] = uint32_t{c[0]} << 16 | uint32_t{c[1]} << 8 | c[2];
        }
        // The top byte of a core pixel carries no colour and is masked off before the comparison.
        for (size_t k = 0; k < size_t(sw) * sh; ++k)
            if ((core->pixels[k] & 0x00FFFFFFu) != colour[g_check.screen[k]]) ++rgb_diff;
    }
    // A skipped colour comparison leaves rgb_diff at 0, so a frame can count as equal without it;
    // rgb_compared tells how many had it.
    if (differ == 0 && pal_diff < 0 && rgb_diff == 0) {
        ++g_check.n.equal;
        confirm(m);
        return;
    }
    mismatch();
    char line[kLineBytes];
    // The position is printed as frame/item/phase. The parts added below continue at used, so
    // their order here is their order in the line.
    int used = std::snprintf(
        line, sizeof line, "bs mirror MISMATCH virtual_us %llu pos %ld/%d/%u %s pic %d text %d",
        static_cast<unsigned long long>(t), static_cast<long>(g_check.pos.frame), g_check.pos.item,
        unsigned(g_check.pos.phase), g_check.forced ? "forced" : "polled", pbs_movie_front_pic(m),
        pbs_movie_text_shown(m));
    if (differ != 0) {
        ++g_check.n.client;
        used += std::snprintf(line + used, sizeof line - size_t(used),
                              " client %u of %u first %ld,%ld core %u ours %u", differ, seen,
                              long(fx), long(fy), unsigned(core_px), unsigned(ours_px));
    }
    if (pal_diff >= 0) {
        ++g_check.n.palette;
        const uint8_t *a = sys + pal_diff * kBirthRgbBytes;
        const uint8_t *b = msys + pal_diff * kBirthRgbBytes;
        used += std::snprintf(line + used, sizeof line - size_t(used),
                              " palette entry %d core %u,%u,%u ours %u,%u,%u", pal_diff, a[0], a[1],
                              a[2], b[0], b[1], b[2]);
    }
    if (rgb_diff != 0) {
        ++g_check.n.rgb;
        std::snprintf(line + used, sizeof line - size_t(used), " rgb %d", rgb_diff);
    }
    say(Line::Mismatch, "%s", line);
}

}  // namespace

int32_t pbs_check_start(int32_t mode, void (*report)(void *context, const char *line),
                        void *context) {
    // Comes before the mode is tested, so even a refused start ends the run in progress.
    pbs_check_end();
    if (mode < 1 || mode > 3 || pbs_assets_status() != kBirthStoreOk) return -1;
    // One buffer serves every picture, so it is sized for the largest in the store and never below
    // the minimum.
    uint32_t largest = kReadBufferMin;
    for (int32_t i = 0; i < kBirthPictures; ++i) {
        const BirthPicture *p = pbs_pic(kBirthFirstPicture + i);
        if (p != nullptr && p->pixel_bytes > largest) largest = p->pixel_bytes;
    }
    uint8_t *buffer = static_cast<uint8_t *>(std::malloc(largest));
    if (buffer == nullptr) return -1;
    uint8_t *screen = nullptr;
    size_t screen_bytes = 0;
    if ((mode & kBsCheckMirror) != 0) {
        int32_t sw = 0, sh = 0;
        w16q_screen(&sw, &sh);
        // Without a screen size yet this is one byte. If the screen later outgrows the buffer,
        // compare skips the colour comparison instead of writing past the end.
        screen_bytes = size_t(sw > 0 ? sw : 1) * size_t(sh > 0 ? sh : 1);
        screen = static_cast<uint8_t *>(std::malloc(screen_bytes));
        if (screen == nullptr) {
            std::free(buffer);
            return -1;
        }
    }
    ObsListener l;
    l.on_probe = on_probe;
    if ((mode & kBsCheckMirror) != 0) l.on_event = on_event;
    // The listener carries the number the new run will have. g_generation is raised only after
    // obs_listen succeeds, so a refused start leaves it unchanged.
    l.context = reinterpret_cast<void *>(g_generation + 1);
    if (obs_listen(l) != 0) {
        std::free(buffer);
        std::free(screen);
        return -1;
    }
    ++g_generation;
    // Nothing owned is lost here, because pbs_check_end has already released the earlier run's
    // memory.
    g_check = Check{};
    g_check.running = true;
    g_check.mode = mode;
    g_check.report = report;
    g_check.context = context;
    g_check.buffer = buffer;
    g_check.buffer_bytes = largest;
    g_check.screen = screen;
    g_check.screen_bytes = screen_bytes;
    return 0;
}

// Does nothing when no check runs, which lets pbs_check_start call it every time. The summary goes
// out first, while the report function and the counters are still there.
void pbs_check_end() {
    if (!g_check.running) return;
    const Counters &n = g_check.n;
    if ((g_check.mode & kBsCheckChecks) != 0)
        say(Line::Free, "end bs checks pics %u bitmaps %u texts %u other_texts %u mismatches %u",
            n.pics, n.bitmaps, n.texts, n.other_texts, n.mismatches);
    if ((g_check.mode & kBsCheckMirror) != 0) {
        int32_t pictures = 0, texts = 0, complete = 0, levels = 0;
        for (bool b : g_check.pictures) pictures += b ? 1 : 0;
        for (bool b : g_check.captions) texts += b ? 1 : 0;
        for (const auto &item : g_check.levels) {
            int32_t k = 0;
            for (bool b : item) k += b ? 1 : 0;
            levels += k;
            // A fade is complete only when each of its 41 levels was confirmed; 40 of them add to
            // levels but not here.
            if (k == kLevels) ++complete;
        }
        say(Line::Free,
            "end bs mirror presents %u compared %u equal %u mismatches %u client %u palette %u rgb "
            "%u rgb_compared %u unattributed %u behind %u pictures %d texts %d fades_complete %d "
            "levels %d%s",
            n.presents, n.compared, n.equal, n.mismatches, n.client, n.palette, n.rgb,
            n.rgb_compared, n.unattributed, n.behind, pictures, texts, complete, levels,
            g_check.mirror_started ? "" : " (no replica)");
    }
    // n refers into g_check, so the count has to be saved before the reset below clears it.
    g_last_mismatches = n.mismatches;
    pbs_core_free(&g_check.core);
    std::free(g_check.buffer);
    std::free(g_check.screen);
    g_check = Check{};
}

// Called for each present. It runs the replica to the position the probes have established and
// compares only if that position can be relied on; other presents are counted as unattributed.
void pbs_check_frame() {
    if (!g_check.running || !g_check.mirror) return;
    const uint64_t t = w16q_now_us();
    ++g_check.n.presents;
    const bool forced = g_check.forced;
    // Cleared before the early returns, so a change seen before this present is not credited to a
    // later one.
    g_check.forced = false;
    if (g_check.lost) {
        ++g_check.n.unattributed;
        return;
    }
    BirthMovie *m = g_check.core.movie;
    // In the middle of a frame with a fade just created and no colour change seen, the game may be
    // past operations no probe has shown. Unless the replica finds the rest of the frame inert,
    // the present cannot be tied to one position.
    if (!forced && g_check.inside && g_check.fade_begun &&
        pbs_movie_inert_rest(m, g_check.pos) == 0) {
        ++g_check.n.unattributed;
        return;
    }
    const int32_t r = pbs_movie_run_to(m, g_check.pos);
    if (r < 0) {
        say(Line::Free, "bs mirror stopped: the replica failed: %s", pbs_movie_message(m));
        mismatch();
        stop_mirror();
        return;
    }
    // The replica did not reach the game's position, so comparing now would set two different
    // moments side by side.
    if (r == 1) {
        ++g_check.n.unattributed;
        // The first 20 such presents are described; later ones only raise the counter.
        if (g_check.n.behind++ < uint32_t(kBehindLines)) {
            const BirthPosition o = pbs_movie_pos(m);
            say(Line::Progress, "bs mirror behind virtual_us %llu core %ld/%d/%u replica %ld/%d/%u",
                static_cast<unsigned long long>(t), static_cast<long>(g_check.pos.frame),
                g_check.pos.item, unsigned(g_check.pos.phase), static_cast<long>(o.frame), o.item,
                unsigned(o.phase));
        }
        return;
    }
    // Put back for the length of the comparison, because confirm and the mismatch line both read
    // it from g_check.
    g_check.forced = forced;
    compare(t);
    g_check.forced = false;
}

uint32_t pbs_check_mismatches() {
    // Before any run has finished this gives 0.
    return g_check.running ? g_check.n.mismatches : g_last_mismatches;
}
