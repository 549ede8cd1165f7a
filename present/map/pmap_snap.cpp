/*
 * Gives map drawing one set of reading functions over two stores: a kept copy of the game's map
 * state, and the game memory itself. pmap_snap_take refills the single shared snapshot in place
 * and pmap_src_snap points a PmapSource at such a copy. pmap_src_live copies the small tables and
 * header words at the call and leaves pixels, visibility, units, cities and names to be read on
 * demand. Visibility, unit, city and name indexes out of range count in bad_read and give zeros or
 * an empty name.
 */
#include "present/map/pmap_snap.h"

#include <cstring>
#include <ctime>

#include "platform/w16/obs/w16q.h"
#include "present/map/pmap_game.h"
#include "present/map/pmap_state.h"

namespace {

constexpr int32_t kRingBuffers = 4;

// The live source's state: the tables copied at each call, the ring of
// record buffers and the name buffer (in the source record).
struct LiveState {
    uint32_t buffer = 0;  // far address of the map layer buffer, 0 unreadable
    uint16_t terrain[kSnapTerrainWords] = {};
    int16_t dir_x[kSnapDirections] = {};
    int16_t dir_y[kSnapDirections] = {};
    uint8_t unit_types[kSnapUnitTypes] = {};
    uint8_t terrain_types[kSnapTerrainTypes] = {};
    // Shared by units and cities, so a slot has the city record's size and kPgUnitSize must not
    // exceed it.
    uint8_t ring[kRingBuffers][kPgCitySize] = {};
    int32_t next = 0;
};

struct SnapModule {
    HostPtr<PmapSnapshot> snap;
    PmapSource current;
    PmapSource live;
    LiveState live_state;
};
SnapModule g_snap;
// Returned for a unit or city index out of range, so callers can read fields without a null check.
const uint8_t kZeroRecord[kPgCitySize] = {};

// Allocated on first use and then kept, so the address stays the same for sources that point into
// it.
PmapSnapshot &snap() {
    if (!g_snap.snap) g_snap.snap = host_new<PmapSnapshot>();
    return *g_snap.snap;
}

// ---- Over a snapshot --------------------------------------------------------------------

const PmapSnapshot &of(PmapSource *s) {
    return *static_cast<const PmapSnapshot *>(s->data);
}
// The unsigned casts turn negative coordinates into huge values, so one comparison checks both
// ends. Pixel (5, 2) is byte 2 * 320 + 5 = 645. Outside the picture the answer is 0, without
// counting a bad read.
uint8_t snap_px(PmapSource *s, int32_t x, int32_t y) {
    if (static_cast<uint32_t>(x) >= kSnapPictureW || static_cast<uint32_t>(y) >= kSnapPictureH)
        return 0;
    return of(s).picture[y * kSnapPictureW + x];
}
uint8_t snap_vis(PmapSource *s, int32_t index) {
    if (index < -1 || index > kPgVisibilityBytes) {
        ++pmap_g.n.bad_read;
        return 0;
    }
    // The copy begins with the guard byte before the map, so index -1 reads byte 0 and index 4,000
    // reads byte 4,001, the last one.
    return of(s).visibility[index + 1];
}
const uint8_t *snap_unit(PmapSource *s, int32_t nation, int32_t slot) {
    if (static_cast<uint32_t>(nation) >= kPgNations ||
        static_cast<uint32_t>(slot) >= kPgUnitsPerNation) {
        ++pmap_g.n.bad_read;
        return kZeroRecord;
    }
    // Units lie nation by nation, each nation taking kPgUnitsPerNation consecutive slots.
    return of(s).units + (nation * kPgUnitsPerNation + slot) * kPgUnitSize;
}
const uint8_t *snap_city(PmapSource *s, int32_t index) {
    if (static_cast<uint32_t>(index) >= kPgCityCount) {
        ++pmap_g.n.bad_read;
        return kZeroRecord;
    }
    return of(s).cities + index * kPgCitySize;
}
// The text lives in the source's own name_buf, so the next name call on the same source overwrites
// it.
const char *snap_name(PmapSource *s, int32_t index) {
    if (static_cast<uint32_t>(index) >= kPgCityNameCount) {
        ++pmap_g.n.bad_read;
        s->name_buf[0] = 0;
        return s->name_buf;
    }
    std::memcpy(s->name_buf, of(s).names + index * kPgCityNameSize, kSnapNameMax);
    // A name that fills its 32 bytes has no terminator of its own; the buffer's 33rd byte supplies
    // it.
    s->name_buf[kSnapNameMax] = 0;
    return s->name_buf;
}

// ---- Over live memory -----------------------------------------------------------------------

LiveState &live_of(PmapSource *s) {
    return *static_cast<LiveState *>(s->data);
}
uint8_t live_px(PmapSource *s, int32_t x, int32_t y) {
    const LiveState &l = live_of(s);
    if (static_cast<uint32_t>(x) >= kSnapPictureW || static_cast<uint32_t>(y) >= kSnapPictureH ||
        l.buffer == 0)
        return 0;
    // Only the low 16 bits advance and they wrap, so the high word of the far address stays
    // unchanged. With a low word of 0xFF00, pixel offset 0x200 reads at 0x0100 under the same high
    // word.
    const uint32_t off = (l.buffer + static_cast<uint32_t>(y * kSnapPictureW + x)) & 0xFFFF;
    int ok = 0;
    const uint8_t v = w16q_rd8((l.buffer & 0xFFFF'0000u) | off, &ok);
    pmap_read_ok(ok);
    return v;
}
uint8_t live_vis(PmapSource *, int32_t index) {
    if (index < -1 || index > kPgVisibilityBytes) {
        ++pmap_g.n.bad_read;
        return 0;
    }
    int ok = 0;
    const uint8_t v = w16q_rd8(kPgVisibility + static_cast<uint32_t>(index), &ok);
    pmap_read_ok(ok);
    return v;
}
// Reads a record into the next ring slot. The pointer stays good through the next three record
// reads on this state, units and cities together; the fourth reuses its slot. Callers that keep a
// record longer must copy it.
const uint8_t *live_record(PmapSource *s, uint32_t address, int32_t size) {
    LiveState &l = live_of(s);
    uint8_t *b = l.ring[l.next];
    l.next = (l.next + 1) % kRingBuffers;
    if (w16q_read(address, b, size) < size) {
        // Clears the whole slot, so neither a partial read nor an older record shows through.
        std::memset(b, 0, kPgCitySize);
        ++pmap_g.n.bad_read;
    }
    return b;
}
const uint8_t *live_unit(PmapSource *s, int32_t nation, int32_t slot) {
    if (static_cast<uint32_t>(nation) >= kPgNations ||
        static_cast<uint32_t>(slot) >= kPgUnitsPerNation) {
        ++pmap_g.n.bad_read;
        return kZeroRecord;
    }
    return live_record(
        s, kPgUnits + static_cast<uint32_t>((nation * kPgUnitsPerNation + slot) * kPgUnitSize),
        kPgUnitSize);
}
const uint8_t *live_city(PmapSource *s, int32_t index) {
    if (static_cast<uint32_t>(index) >= kPgCityCount) {
        ++pmap_g.n.bad_read;
        return kZeroRecord;
    }
    return live_record(s, kPgCities + static_cast<uint32_t>(index * kPgCitySize), kPgCitySize);
}
const char *live_name(PmapSource *s, int32_t index) {
    // Emptied first, so an index out of range returns an empty string and not the previous name.
    s->name_buf[0] = 0;
    if (static_cast<uint32_t>(index) >= kPgCityNameCount) {
        ++pmap_g.n.bad_read;
        return s->name_buf;
    }
    w16q_strn(kPgCityNames + static_cast<uint32_t>(index * kPgCityNameSize), s->name_buf,
              kSnapNameMax + 1);
    return s->name_buf;
}

// Reads a block; a short one has its tail zeroed. 1 when whole.
int32_t read_block(uint32_t address, void *to, int32_t n) {
    const int32_t got = w16q_read(address, to, n);
    if (got >= n) return 1;
    // A negative count is treated as nothing read, which clears the whole block. With n = 616 and
    // got = 600, bytes 600 to 615 are cleared.
    std::memset(static_cast<uint8_t *>(to) + (got > 0 ? got : 0), 0,
                static_cast<size_t>(n - (got > 0 ? got : 0)));
    return 0;
}

// The five header words of a map source: human player, reveal-all, map
// draw mode, viewer nation mask, world seed. 1 when all were read.
int32_t header_words(uint16_t *out) {
    PmapWords rd;
    const uint32_t at[5] = {kPgHumanPlayer, kPgRevealAll, kPgMapDrawMode, kPgMapViewerMask,
                            kPgRandomSeed};
    for (int32_t i = 0; i < 5; ++i) out[i] = static_cast<uint16_t>(rd(at[i]));
    return rd.all;
}

}  // namespace

uint64_t pmap_wall_us() {
    timespec ts{};
    if (clock_gettime(CLOCK_REALTIME, &ts) != 0) return 0;
    return static_cast<uint64_t>(ts.tv_sec) * 1'000'000u +
           static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

// Overwrites the shared snapshot, so existing sources over it see the new bytes at once, while the
// header words and generation they copied stay old until they are filled again.
void pmap_snap_take(int32_t kind) {
    const uint64_t t0 = pmap_wall_us();
    PmapSnapshot &s = snap();
    int ok = 0;
    const uint32_t buffer = w16q_rd32(kPgScreenBuffer, &ok);
    if (ok && buffer != 0) {
        if (!read_block(buffer, s.picture, kSnapPicture)) ++pmap_g.n.bad_read;
    } else {
        std::memset(s.picture, 0, sizeof s.picture);
        ++pmap_g.n.bad_read;
    }
    struct Block {
        uint32_t address;
        void *to;
        int32_t n;
    };
    // Sizes are in bytes, hence the factor 2 for word tables. Visibility starts one byte early,
    // which gives the i + 1 placement snap_vis relies on.
    const Block blocks[] = {
        {kPgVisibility - 1, s.visibility, kSnapVisibility},
        {kPgUnits, s.units, kSnapUnits},
        {kPgCities, s.cities, kSnapCities},
        {kPgCityNames, s.names, kSnapNames},
        {kPgTerrainByColour, s.terrain, 2 * kSnapTerrainWords},
        {kPgDirDx, s.dir_x, 2 * kSnapDirections},
        {kPgDirDy, s.dir_y, 2 * kSnapDirections},
        {kPgUnitTypes, s.unit_types, kSnapUnitTypes},
        {kPgTerrainTypes, s.terrain_types, kSnapTerrainTypes},
    };
    for (const Block &b : blocks) {
        if (!read_block(b.address, b.to, b.n)) {
            ++pmap_g.n.bad_read;
            break;
        }
    }
    uint16_t h[5];
    if (!header_words(h)) ++pmap_g.n.bad_read;
    s.human = h[0];
    s.reveal = h[1];
    s.draw_mode = h[2];
    s.viewer = h[3];
    s.seed = h[4];
    // Zero is reserved for no snapshot taken, so a wrapped counter skips to 1.
    if (++s.generation == 0) s.generation = 1;
    PmapCounters &n = pmap_g.n;
    ++n.snaps;
    const uint64_t t1 = pmap_wall_us();
    // The wall clock can be set back between the two readings; the unsigned difference would then
    // be huge, so it counts as 0.
    const uint64_t us = t1 > t0 ? t1 - t0 : 0;
    n.snap_us += us;
    if (kind == kSnapSight) ++n.turn_sight;
    // Closes the old turn's totals before this snapshot is added below, so a turn snapshot is the
    // first of its new turn. After it, three sight and two redraw snapshots leave turn_sight 3 and
    // turn_snaps 6 for the next maximum check.
    if (kind == kSnapTurn) {
        if (n.turn_sight > n.sight_turn_max) n.sight_turn_max = n.turn_sight;
        if (n.turn_snaps > n.snap_turn_max) n.snap_turn_max = n.turn_snaps;
        if (n.turn_us > n.snap_turn_max_us) n.snap_turn_max_us = n.turn_us;
        n.turn_sight = n.turn_snaps = 0;
        n.turn_us = 0;
        ++n.turns;
    }
    ++n.turn_snaps;
    n.turn_us += us;
}

// Zeroes the generation too, which marks the snapshot as not taken.
void pmap_snap_reset() {
    std::memset(&snap(), 0, sizeof(PmapSnapshot));
}

const PmapSnapshot *pmap_snap_latest() {
    return &snap();
}

// Copies the header words but borrows the tables and data, so the snapshot must outlive the
// source.
uint32_t pmap_src_snap(PmapSource *source, const PmapSnapshot *s) {
    *source = PmapSource{};
    source->px = snap_px;
    source->vis = snap_vis;
    source->unit = snap_unit;
    source->city = snap_city;
    source->name = snap_name;
    source->human = s->human;
    source->reveal = s->reveal;
    source->draw_mode = s->draw_mode;
    source->viewer = s->viewer;
    source->seed = s->seed;
    source->terrain = s->terrain;
    source->dir_x = s->dir_x;
    source->dir_y = s->dir_y;
    source->unit_types = s->unit_types;
    source->terrain_types = s->terrain_types;
    source->generation = s->generation;
    // The const is dropped only to fit the shared void pointer; the snap_ functions read it back
    // as const.
    source->data = const_cast<PmapSnapshot *>(s);
    return s->generation;
}

PmapSource *pmap_src_current() {
    pmap_src_snap(&g_snap.current, &snap());
    return &g_snap.current;
}

// Refills and returns one static source, so a later call changes what an earlier caller holds.
PmapSource *pmap_src_live() {
    PmapSource &src = g_snap.live;
    LiveState &l = g_snap.live_state;
    src = PmapSource{};
    int ok = 0, failed = 0;
    l.buffer = w16q_rd32(kPgScreenBuffer, &ok);
    if (!ok) {
        // Zero makes live_px answer 0 without trying a read for each pixel.
        l.buffer = 0;
        failed = 1;
    }
    for (int32_t i = 0; i < kSnapTerrainWords; ++i) {
        l.terrain[i] = w16q_rd16(kPgTerrainByColour + static_cast<uint32_t>(2 * i), &ok);
        pmap_read_ok(ok);
    }
    for (int32_t i = 0; i < kSnapDirections; ++i) {
        l.dir_x[i] = static_cast<int16_t>(w16q_rd16(kPgDirDx + static_cast<uint32_t>(2 * i), &ok));
        pmap_read_ok(ok);
        l.dir_y[i] = static_cast<int16_t>(w16q_rd16(kPgDirDy + static_cast<uint32_t>(2 * i), &ok));
        pmap_read_ok(ok);
    }
    if (w16q_read(kPgUnitTypes, l.unit_types, kSnapUnitTypes) < kSnapUnitTypes ||
        w16q_read(kPgTerrainTypes, l.terrain_types, kSnapTerrainTypes) < kSnapTerrainTypes)
        failed = 1;
    src.px = live_px;
    src.vis = live_vis;
    src.unit = live_unit;
    src.city = live_city;
    src.name = live_name;
    uint16_t h[5];
    int32_t all = header_words(h);
    src.human = h[0];
    src.reveal = h[1];
    src.draw_mode = h[2];
    src.viewer = h[3];
    src.seed = h[4];
    // A second reader covers the city screen mode, which a snapshot does not hold; its result
    // joins that of the header words.
    PmapWords rd;
    src.city_mode = static_cast<uint16_t>(rd(kPgCityScreenMapMode));
    all = all && rd.all;
    src.terrain = l.terrain;
    src.dir_x = l.dir_x;
    src.dir_y = l.dir_y;
    src.unit_types = l.unit_types;
    src.terrain_types = l.terrain_types;
    src.data = &l;
    // The failures gathered in failed and all add one count together, whereas the terrain and
    // direction words were counted singly above.
    if (failed || !all) ++pmap_g.n.bad_read;
    return &src;
}
