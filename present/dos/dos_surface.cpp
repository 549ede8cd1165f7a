/*
 * Keeps 8-bit pixel surfaces, the ports that draw on them, and the four-page machine that bundles
 * both. Drawing code passes a port to the read and write functions, which turn a position into a
 * pixel by one addressing rule. A write changes pixels and widens the caller's touched rectangle,
 * but damage and generation move only when that rectangle is handed to pdos_surf_report. A
 * consumer then collects the damage with pdos_surf_take_damage. Pages must exist before their
 * ports are set up, because the clips come from the page size.
 */
#include "present/dos/dos_surface.h"

#include <cstring>

#include "present/dos/dos_diag.h"

// clang-format off
const uint8_t pdos_v8[64] = {
      0,   4,   8,  12,  16,  20,  24,  28,  32,  36,  40,  45,  49,  53,  57,  61,
     65,  69,  73,  77,  81,  85,  89,  93,  97, 101, 105, 109, 113, 117, 121, 125,
    130, 134, 138, 142, 146, 150, 154, 158, 162, 166, 170, 174, 178, 182, 186, 190,
    194, 198, 202, 206, 210, 215, 219, 223, 227, 231, 235, 239, 243, 247, 251, 255,
};
// clang-format on

namespace {

// The machine's port defaults.
constexpr uint16_t kMachColour = 15;
constexpr uint16_t kMachBackground = 4;
constexpr uint16_t kPortInitColour = 15;
constexpr uint16_t kPortInitFont = 1;

int16_t own_span_for(uint8_t flat) {
    return flat != 0 ? kDosFlatSpan : kDosNoSpan;
}

DirtyRect whole_rect(const DosSurface *s) {
    return DirtyRect{0, 0, s->width, s->height};
}

// Combines the new colour with the old pixel by the write mode.
uint8_t combine(uint8_t old, uint8_t colour, int32_t mode) {
    switch (mode) {
        case kDosWriteAnd:
            return static_cast<uint8_t>(old & colour);
        case kDosWriteOr:
            return static_cast<uint8_t>(old | colour);
        case kDosWriteXor:
            return static_cast<uint8_t>(old ^ colour);
        // Copy mode and any value outside 1 to 3 replace the pixel.
        default:
            return colour;
    }
}

void mach_ports(DosMachine *m) {
    for (int32_t n = 0; n < kDosPages; ++n) {
        DosPort &p = m->ports[n];
        pdos_port_init(&p, &m->pages[n], 1);
        p.colour = kMachColour;
        p.background = kMachBackground;
        // Only port 0 starts able to draw text. The others get font 0, which draws none, and a
        // transparent background.
        p.mode = n == 0 ? kDosPortOpaque : 0;
        p.font = n == 0 ? kPortInitFont : 0;
    }
    m->current = &m->ports[0];
    m->span = kDosFlatSpan;
    m->dac = DosDac{};
    m->dac.generation = 1;
    m->texture_enabled = 1;
    m->page2_art = 0;
}

void mach_page(DosMachine *m, int32_t n) {
    pdos_surf_init(&m->pages[n], kDosScreenW, kDosScreenH, 1);
    // Set after pdos_surf_init, which clears span_ref. From here on pdos_surf_span gives the
    // machine's one shared value for every page, and own_span goes unread.
    m->pages[n].span_ref = &m->span;
}

}  // namespace

void pdos_surf_init(DosSurface *surface, int32_t width, int32_t height, int32_t flat) {
    // Zero and negative sizes become 1, so the array always holds at least one pixel.
    if (width < 2) width = 1;
    if (height < 2) height = 1;
    DosSurface &s = *surface;
    s.pixels =
        host_new_array<uint8_t>(static_cast<uint64_t>(width) * static_cast<uint64_t>(height));
    std::memset(s.pixels.get(), 0, static_cast<size_t>(width) * static_cast<size_t>(height));
    s.width = width;
    s.height = height;
    s.pitch = width;
    s.flat = flat != 0 ? 1 : 0;
    s.own_span = own_span_for(s.flat);
    s.span_ref = nullptr;
    // The whole surface starts as damage, so the first consumer takes all of it.
    s.damage = whole_rect(&s);
    s.generation = 1;
}

void pdos_surf_free(DosSurface *surface) {
    *surface = DosSurface{};
}

void pdos_surf_clear(DosSurface *surface) {
    DosSurface &s = *surface;
    // A freed surface has no pixels and may still be cleared; its size is then 0 x 0.
    if (s.pixels)
        std::memset(s.pixels.get(), 0,
                    static_cast<size_t>(s.pitch) * static_cast<size_t>(s.height));
    // Resets only the surface's own span; a value shared through span_ref stays as it was.
    s.own_span = own_span_for(s.flat);
    present_rect_union(&s.damage, whole_rect(&s));
    ++s.generation;
}

void pdos_surf_dirty(DosSurface *surface, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    DirtyRect r{x0, y0, x1, y1};
    present_rect_clip(&r, surface->width, surface->height);
    present_rect_union(&surface->damage, r);
    ++surface->generation;
}

// The old picture is dropped, not scaled: the new pixels are all 0. Ports already on the surface
// keep clips computed from the old size until they are initialised again.
void pdos_surf_resize(DosSurface *surface, int32_t width, int32_t height) {
    const uint8_t flat = surface->flat;
    int16_t *const span_ref = surface->span_ref;
    // pdos_surf_init sets the generation back to 1. Carrying the old count on, plus one, keeps it
    // rising across a resize, so a comparison with a remembered value still shows a change.
    const uint32_t generation = surface->generation;
    surface->pixels.reset();
    pdos_surf_init(surface, width, height, flat);
    surface->span_ref = span_ref;
    surface->generation = generation + 1;
}

DirtyRect pdos_surf_take_damage(DosSurface *surface) {
    const DirtyRect r = surface->damage;
    surface->damage = DirtyRect{};
    return r;
}

int16_t &pdos_surf_span(DosSurface *surface) {
    return surface->span_ref != nullptr ? *surface->span_ref : surface->own_span;
}

void pdos_port_init(DosPort *port, DosSurface *surface, int32_t scale) {
    // Any scale other than 2 counts as 1.
    const uint8_t sc = scale == 2 ? 2 : 1;
    *port = DosPort{};
    port->surface = surface;
    port->scale = sc;
    // The last whole port column: a surface 640 wide gives 319 at scale 2 and 639 at scale 1.
    port->right_clip = static_cast<int16_t>(surface->width / sc - 1);
    port->bottom_clip = static_cast<int16_t>(surface->height / sc - 1);
    port->mode = kDosPortOpaque;
    port->colour = kPortInitColour;
    port->background = 0;
    port->font = kPortInitFont;
}

void pdos_mach_init(DosMachine *machine) {
    // Releases all old pages before the first new one is allocated.
    for (DosSurface &page : machine->pages) page = DosSurface{};
    for (int32_t n = 0; n < kDosPages; ++n) mach_page(machine, n);
    mach_ports(machine);
}

void pdos_mach_reset(DosMachine *machine) {
    for (int32_t n = 0; n < kDosPages; ++n) {
        DosSurface &page = machine->pages[n];
        // After pdos_mach_free the pages have no pixels, so a reset builds them anew. Existing
        // pages keep their array and only get zeroed, with their generation counting on.
        if (!page.pixels) {
            mach_page(machine, n);
            continue;
        }
        std::memset(page.pixels.get(), 0,
                    static_cast<size_t>(page.pitch) * static_cast<size_t>(page.height));
        page.own_span = own_span_for(page.flat);
        present_rect_union(&page.damage, whole_rect(&page));
        ++page.generation;
    }
    mach_ports(machine);
}

void pdos_mach_free(DosMachine *machine) {
    for (DosSurface &page : machine->pages) page = DosSurface{};
    for (DosPort &port : machine->ports) port = DosPort{};
    // Would otherwise still point at a port that no longer has a surface.
    machine->current = nullptr;
    machine->dac = DosDac{};
    machine->texture_enabled = 0;
    machine->page2_art = 0;
    machine->span = 0;
}

DosPort *pdos_mach_port(DosMachine *machine, int32_t n) {
    if (n < 0 || n >= kDosPages) return nullptr;
    return &machine->ports[n];
}

// ---- The pixel addressing rule ------------------------------------------------------------

namespace {

// Offset of a scale-1 position, or -1 when refused.
int32_t scale1_offset(const DosSurface *s, int32_t x, int32_t y) {
    if (s->flat != 0) {
        // The sum wraps at 65536 and is not checked per axis. x = 320, y = 0 gives 320, the first
        // pixel of row 1; y = 205 gives 65600, which wraps to 64 in row 0. x = -1, y = 0 gives
        // 65535, past the 64000 bytes, and is refused.
        const auto off =
            static_cast<uint16_t>(static_cast<int16_t>(x) + kDosScreenW * static_cast<int16_t>(y));
        return off < kDosScreenBytes ? off : -1;
    }
    if (x < 0 || y < 0 || x >= s->width || y >= s->height) return -1;
    return y * s->pitch + x;
}

bool in_surface(const DosSurface *s, int32_t x, int32_t y) {
    return x >= 0 && y >= 0 && x < s->width && y < s->height;
}

}  // namespace

// The port's clips are not tested here or in pdos_at_write; keeping to them is up to the caller.
uint8_t pdos_at_read(const DosPort *port, int32_t x, int32_t y) {
    const DosSurface *s = port->surface;
    if (port->scale == 2) {
        const int32_t sx = port->x_origin + 2 * x;
        const int32_t sy = port->y_origin + 2 * y;
        // Reads the top left pixel of the 2 x 2 block. Scale-2 access is bounded on both axes and
        // never wraps, even on a flat surface.
        if (in_surface(s, sx, sy)) return s->pixels[static_cast<size_t>(sy) * s->pitch + sx];
    } else {
        const int32_t off = scale1_offset(s, x, y);
        if (off >= 0) return s->pixels[static_cast<size_t>(off)];
    }
    pdos_diag_note(kDosDiagOob);
    return 0;
}

int32_t pdos_at_write(const DosPort *port, int32_t x, int32_t y, uint8_t colour, int32_t mode,
                      DirtyRect *touched) {
    DosSurface *s = port->surface;
    if (port->scale == 2) {
        const int32_t sx = port->x_origin + 2 * x;
        const int32_t sy = port->y_origin + 2 * y;
        bool any = false;
        for (int32_t dy = 0; dy < 2; ++dy) {
            for (int32_t dx = 0; dx < 2; ++dx) {
                // A block hanging over the edge is still drawn in part; the write is refused only
                // when all four pixels lie outside.
                if (!in_surface(s, sx + dx, sy + dy)) continue;
                uint8_t &p = s->pixels[static_cast<size_t>(sy + dy) * s->pitch + sx + dx];
                p = combine(p, colour, mode);
                any = true;
            }
        }
        if (!any) {
            pdos_diag_note(kDosDiagOob);
            return 0;
        }
        // May reach past the surface, as with sx = 319 on a width of 320; pdos_surf_dirty clips it
        // later.
        present_rect_union(touched, DirtyRect{sx, sy, sx + 2, sy + 2});
        return 1;
    }
    const int32_t off = scale1_offset(s, x, y);
    if (off < 0) {
        pdos_diag_note(kDosDiagOob);
        return 0;
    }
    uint8_t &p = s->pixels[static_cast<size_t>(off)];
    p = combine(p, colour, mode);
    // On a flat surface the pixel may have wrapped, so its place is worked back from the offset: x
    // = 320, y = 0 is reported as column 0, row 1. The raw position would mark the wrong spot as
    // damage.
    const int32_t px = s->flat != 0 ? off % kDosScreenW : x;
    const int32_t py = s->flat != 0 ? off / kDosScreenW : y;
    present_rect_union(touched, DirtyRect{px, py, px + 1, py + 1});
    return 1;
}

void pdos_surf_report(DosSurface *surface, DirtyRect touched) {
    // Returning here leaves the generation alone, whereas pdos_surf_dirty would raise it even for
    // nothing.
    if (present_rect_empty(touched) != 0) return;
    pdos_surf_dirty(surface, touched.x0, touched.y0, touched.x1, touched.y1);
}
