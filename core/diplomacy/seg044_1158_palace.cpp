// The human's palace: the full view composed from the game's pictures (the
// sky, the strip, the gardens and the main sections cut piece by piece),
// and the improvement the human builds each time the score earns one.
#include "core/draw_port.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/logical_screen.h"
#include "core/win16_defs.h"
#include "core/xlat.h"
#include "rt/rt_string.h"

using namespace gv;

namespace seg044_1158_palace_cpp {

// The sections: 1..7 the main row with 4 the centre, 9..11 the gardens.
constexpr int16_t kFirstMain = 1;
constexpr int16_t kCentre = 4;
constexpr int16_t kLastMain = 7;
constexpr int16_t kLastBuilt = 8;
constexpr int16_t kFirstGarden = 9;
constexpr int16_t kMiddleGarden = 10;
constexpr int16_t kLastGarden = 11;
constexpr int16_t kGardens = 3;
constexpr int16_t kNotBuilt = -1;
constexpr int16_t kTopMainLevel = 4;
constexpr int16_t kTopGardenLevel = 3;
constexpr int16_t kLevels = 5;
constexpr int16_t kStyles = 3;
constexpr int16_t kWideStyle = 1;
constexpr uint8_t kNoPiece = 0xFF;
constexpr int16_t kSides = 2;
constexpr int16_t kSprites = 16;
enum Side : int16_t { kLeft = 0, kRight = 1 };
enum PieceType : uint8_t {
    kCentrePiece = 0,
    kMiddle1 = 1,
    kMiddle2 = 2,
    kLeftEndPiece = 3,
    kRightEndPiece = 4
};
enum SectionClass { kClassCentre, kClassLeftEnd, kClassMiddle, kClassRightEnd };

// The widths of g_palacePieceWidths and the rows of g_palacePieceYOffsets.
enum Width : int16_t { kWidthCentre = 0, kWidthMiddle = 1, kWidthLeftEnd = 3, kWidthRightEnd = 4 };
constexpr int16_t kYOffsetsPerLevel = 15;
constexpr int16_t kYOffsetsPerStyle = 5;

// Layout units (320 x 200) to port pixels: x 16 / 10.
int16_t to_port(int16_t v) {
    return div16(i16(v * 16), 10);
}

// The pictures and their colours.
constexpr int16_t kPictureFirstColour = 72;
constexpr int16_t kPictureColours = 160;
constexpr int16_t kAllColours = 256;
constexpr int16_t kSkyPicture = 4444;
constexpr int16_t kStripPicture = 4446;
constexpr int16_t kMiddleGardenPicture = 4447;
constexpr int16_t kLeftGardenPicture = 4449;
constexpr int16_t kRightGardenPicture = 4450;
constexpr int16_t kLevel0Pieces = 4457;
constexpr int16_t kPiecesBase = 4455;
constexpr int16_t kPiecesPerLevel = 3;
constexpr int16_t kStyleColumn[kStyles] = {0, 2, 1};
constexpr int16_t kPieceTop = 2, kPieceBottom = 160;
struct PieceCut {
    int16_t left, right;
};
constexpr PieceCut kPieceCuts[kLevels] = {{0, 84}, {85, 124}, {125, 164}, {165, 210}, {211, 256}};
constexpr PieceCut kWidePieceCuts[kLevels] = {
    {0, 84}, {85, 124}, {125, 164}, {165, 220}, {220, 275}};

// The view: a dialog and a 512 x 320 port.
constexpr int16_t kPalaceTemplate = 148;
constexpr int16_t kDialogFlags = 1;
constexpr int16_t kDialogOpened = 0;
constexpr int16_t kPortWidth = 512, kPortHeight = 320;
constexpr uint16_t kZeroedBlock = 0x42;
constexpr int16_t kBackdropColour = 0;
constexpr int16_t kLogicalWidth = 320, kLogicalHeight = 200;
constexpr int16_t kSkyRows = 211;
constexpr int16_t kStripY = 211;
constexpr int16_t kMiddleGardenY = 216;
constexpr int16_t kRightGardenX = 294;
constexpr int16_t kLowGardenBase = 168, kHighGardenBase = 150;
constexpr int16_t kLowGardenLevels = 2;
constexpr int16_t kGardenClear16 = 26, kGardenClear = 235;
constexpr int16_t kTransparentOwn = 0;
constexpr int16_t kCopyMode = 0;
constexpr int16_t kShowNormal = 5;
constexpr int16_t kScreenPlainFont = 0;
// The main row: its first x, a missing section's room, the row's y.
constexpr int16_t kRowStartX = 16;
constexpr int16_t kNoSection2Shift = 24;
constexpr int16_t kSectionRoom = 48;
constexpr int16_t kRowY = 36;
constexpr int16_t kJoinY = 34;
constexpr int16_t kJoinBack = 17;
constexpr int16_t kCentreBack = 2;
constexpr int16_t kRightEndBack = 2;
constexpr int16_t kWideRightEndBack = 3;
constexpr int16_t kWideLeftEndBack = 36;

// The busy and the arrow cursor.
constexpr int16_t kBusyCursor = 132;
constexpr int16_t kArrowCursor = 129;

// Locals kept in the emulated frames.
constexpr int16_t kPicturePortAt = -64;
constexpr int16_t kSourceRectAt = -72;
constexpr int16_t kTargetRectAt = -80;
constexpr int16_t kCutRectAt = -72;
constexpr int16_t kTextCopyAt = -1026;
constexpr int16_t kTextCopyBytes = 1024;
constexpr int16_t kRectAt = -1034;
constexpr int16_t kLabelAt = -1038;

// The improvement's texts, places and colours.
constexpr uint16_t kLabelAnnouncement = 0x3176;
constexpr uint16_t kTxtChooseSection = 0x317D;
constexpr uint16_t kTxtChooseStyle = 0x319F;
constexpr uint16_t kTxtGardenLabel = 0x319D;
constexpr int16_t kAnnounceX = 20, kAnnounceY = 16;
constexpr int16_t kTitleFont = 5, kLabelFont = 3, kEndFont = 1;
constexpr int16_t kTitleX = 160, kTitleY = 25, kTitleColour = 4;
constexpr int16_t kLabelColour = 14, kMonoLabelColour = 0;
constexpr int16_t kMainLabelX = 12, kMainLabelY = 144;
constexpr int16_t kGardenLabelX = 40, kGardenLabelStep = 120, kGardenLabelY = 160;
constexpr int16_t kTribeSoundMode = 3;
constexpr int16_t kDoneSound = 1, kDoneSoundMode = 1;
// Choosing with a click: the row of main sections above y 154, 48 wide
// from x -12; below it the gardens, 107 wide; the styles 107 wide.
constexpr int16_t kMainClickBottom = 154;
constexpr int16_t kMainClickShift = 12;
constexpr int16_t kGardenClickWidth = 107;
constexpr int16_t kStyleClickWidth = 107;
// Choosing with a key: '1'..'7' the main sections, 'a'..'c' the gardens.
constexpr int16_t kGardenKeyFrom = '8';
constexpr int16_t kGardenKeyShift = 0x58;
constexpr int16_t kLastSection = 11;
// The choice of style: a black field, three columns of 100 layout units.
constexpr int16_t kStyleFieldLeft = 25, kStyleFieldTop = 3, kStyleFieldRight = 487,
                  kStyleFieldBottom = 167;
constexpr int16_t kStyleTitleY = 0, kStyleColour = 15;
constexpr int16_t kColumnX = 20, kColumnStep = 100, kColumnWidth = 81;
constexpr int16_t kColumnTop = 18, kColumnBottom = 164;
constexpr int16_t kColumnInset = 16;
constexpr int16_t kDigitX = 56, kDigitY = 12;
constexpr int16_t kMiddleStyleRightBack = 3, kRightBack = 2;

// The class of a main section among its built neighbours.
SectionClass section_class(int16_t s) {
    if (s == kCentre) return kClassCentre;
    if (s < kCentre)
        return s == kFirstMain || g_palaceSectionLevel[s - 1] == kNotBuilt ? kClassLeftEnd
                                                                           : kClassMiddle;
    return s == kLastMain || g_palaceSectionLevel[s + 1] == kNotBuilt ? kClassRightEnd
                                                                      : kClassMiddle;
}

int16_t width(Width w) {
    return g_palacePieceWidths[w];
}

// A picture of the game in a temporary port; false when it could not be
// read (the port then holds no pixels to cut or copy).
bool read_picture(int16_t picture, const GrPort &port) {
    return call<GR_PicRead>(picture, kPictureFirstColour, port.addr) == 0 && port.pixels() != 0;
}

// The whole of a port as a rectangle, placed at a row.
void whole_at(const RectRecord &r, const GrPort &port, int16_t y) {
    rect_set(r, 0, y, port.width(), i16(y + port.height()));
}

void copy_whole_to_window(const RectRecord &r) {
    rect_set(r, 0, 0, g_palacePort.width(), g_palacePort.height());
    call<CopyPortToWindow>(g_palacePort.addr, g_palaceWindow.get(), r.addr, r.addr);
}

}  // namespace seg044_1158_palace_cpp

// 1158:1277 ComputePalaceSlotPieces: the piece types a section's slot cuts,
// after its class (in the view, the ends' inner pieces only where a
// neighbour needs them).
void ComputePalaceSlotPieces(uint32_t site, int16_t s, int16_t mode) {
    using namespace seg044_1158_palace_cpp;
    auto [f, S] = open_frame<FR_ComputePalaceSlotPieces>(site);
    S(1);
    const int16_t level = g_palaceSectionLevel[s];
    auto types = g_palaceSlotPieceTypes[s];
    S(2);
    switch (section_class(s)) {
        case kClassLeftEnd:
            S(3);
            types[kLeft] = kLeftEndPiece;
            S(4);
            if (s == 3 || mode == 0) types[kRight] = level == 0 ? kMiddle2 : kMiddle1;
            break;
        case kClassMiddle:
            S(5);
            types[kLeft] = s != 5 && g_palaceSectionLevel[s - 1] <= level &&
                                   g_palaceSectionLevel[s - 2] != kNotBuilt
                               ? kMiddle2
                               : kMiddle1;
            S(6);
            types[kRight] = kMiddle2;
            break;
        case kClassCentre:
            S(7);
            types[kLeft] = kCentrePiece;
            break;
        case kClassRightEnd:
            S(8);
            if (s == 5 || mode == 0)
                types[kLeft] = s != 5 && g_palaceSectionLevel[s - 1] <= level ? kMiddle2 : kMiddle1;
            S(9);
            types[kRight] = kRightEndPiece;
            break;
    }
}

// 1158:14B7 LoadPalaceSectionSprites: the pieces of the levels in the mask
// cut from their pictures into the slots' sprites (in the view the
// sections' own styles, in the choice of style slot s holding style s - 1).
void LoadPalaceSectionSprites(uint32_t site, int16_t mask, int16_t mode) {
    using namespace seg044_1158_palace_cpp;
    auto [f, S] = open_frame<FR_LoadPalaceSectionSprites>(site);
    const GrPort port{f.local_block(kPicturePortAt, GrPort::kSize).addr};
    const RectRecord rect{f.local_block(kCutRectAt, RectRecord::kSize).addr};

    for (int16_t i = 0; i < kSprites; ++i) {
        S(1);
        g_palaceSpriteLoaded[i] = 0;
    }
    for (int16_t level = 0; level < kLevels; ++level) {
        S(2);
        if ((mask & 1 << level) == 0) continue;
        for (int16_t s = kFirstMain; s <= kLastMain; ++s) {
            S(3);
            if (mode != 0 && g_palaceSectionLevel[s] != level) continue;
            S(4);
            const int16_t style = mode == 0 ? i16(s - 1) : g_palaceSectionVariant[s].get();
            // Choosing a style, slots 4..7 would stand for styles 3..6, which
            // have no pictures (and nothing of them is drawn): they are left.
            if (style < 0 || style >= kStyles) continue;
            const int16_t picture =
                level == 0 ? kLevel0Pieces
                           : i16(kPiecesBase + kPiecesPerLevel * level + kStyleColumn[style]);
            S(5);
            // A picture that could not be read leaves the slot without
            // sprites; there is nothing to cut from.
            if (!read_picture(picture, port)) continue;
            for (int16_t side = 0; side < kSides; ++side) {
                S(6);
                const uint8_t type = g_palaceSlotPieceTypes[s][side];
                if (type > kRightEndPiece) continue;
                S(7);
                const PieceCut cut = style == kWideStyle ? kWidePieceCuts[type] : kPieceCuts[type];
                rect_set(rect, cut.left, kPieceTop, cut.right, kPieceBottom);
                S(8);
                const int16_t at = i16(kSides * s + side);
                g_palaceSprites[at] = call<TileExtract>(port.addr, rect.addr);
                S(9);
                g_palaceSpriteLoaded[at] = u16(g_palaceSpriteLoaded[at] + 1);
            }
            S(10);
            call<GR_PortClose>(port.addr);
        }
    }
}

// 1158:17AD FreePalaceSectionSprites: every sprite cut goes.
void FreePalaceSectionSprites(uint32_t site, int16_t, int16_t) {
    using namespace seg044_1158_palace_cpp;
    auto [f, S] = open_frame<FR_FreePalaceSectionSprites>(site);
    for (int16_t i = 0; i < kSprites; ++i) {
        S(1);
        if (g_palaceSpriteLoaded[i] == 0) continue;
        S(2);
        call<TileDispose>(g_palaceSprites[i].get());
        S(3);
        g_palaceSpriteLoaded[i] = 0;
    }
}

// 1158:140C DrawPalaceSectionPiece: one side of a section's slot into the
// palace port, raised by its piece's offset and the level.
void DrawPalaceSectionPiece(uint32_t site, int16_t level, int16_t section, int16_t x,
                            int16_t base_y, int16_t side) {
    using namespace seg044_1158_palace_cpp;
    auto [f, S] = open_frame<FR_DrawPalaceSectionPiece>(site);
    S(1);
    const int16_t type = static_cast<int8_t>(g_palaceSlotPieceTypes[section][side].get());
    S(2);
    const int16_t style = g_palaceSectionVariant[section];
    S(3);
    const int16_t yoff =
        g_palacePieceYOffsets[kYOffsetsPerLevel * level + kYOffsetsPerStyle * style + type];
    S(4);
    call<DrawTileToPortPixels>(g_palaceSprites[kSides * section + side].get(), g_palacePort.addr,
                               to_port(x), to_port(i16(yoff + base_y + level)), kTransparentOwn);
}

// 1158:08E7 OpenPalaceView: the palace composed in g_palacePort and shown in
// its dialog (flag 1: the sky of the spaceship's arrival).
void OpenPalaceView(uint32_t site, int16_t flag) {
    using namespace seg044_1158_palace_cpp;
    auto [f, S] = open_frame<FR_OpenPalaceView>(site);
    const GrPort picture{f.local_block(kPicturePortAt, GrPort::kSize).addr};
    const RectRecord from{f.local_block(kSourceRectAt, RectRecord::kSize).addr};
    const RectRecord to{f.local_block(kTargetRectAt, RectRecord::kSize).addr};
    const auto level = [](int16_t s) { return int16_t{g_palaceSectionLevel[s]}; };
    const auto style = [](int16_t s) { return int16_t{g_palaceSectionVariant[s]}; };
    const auto piece = [](int16_t l, int16_t n, int16_t x, int16_t y, int16_t side) {
        call<DrawPalaceSectionPiece>(l, n, x, y, side);
    };

    S(1);
    int16_t left_offsets[4];
    int16_t right_offsets[4];
    for (int16_t i = 0; i < 4; ++i) {
        left_offsets[i] = g_gardenAYOffsetsInit[i];
        right_offsets[i] = g_gardenCYOffsetsInit[i];
    }
    S(2);
    call<SetGameCursor>(kBusyCursor);
    S(3);
    int16_t mask = 0;
    for (int16_t s = 0; s <= kLastBuilt; ++s) {
        S(4);
        if (level(s) != kNotBuilt) mask = i16(mask | 1 << level(s));
    }
    for (int16_t s = kFirstMain; s <= kLastMain; ++s) {
        S(5);
        g_palaceSlotPieceTypes[s][kLeft] = kNoPiece;
        g_palaceSlotPieceTypes[s][kRight] = kNoPiece;
        S(6);
        if (level(s) != kNotBuilt) call<ComputePalaceSlotPieces>(s, int16_t{1});
    }
    S(7);
    call<LoadPalaceSectionSprites>(mask, int16_t{1});

    S(8);
    if (call_c(at(0x1158'09B9, FR_GR_DialogOpen), GR_DialogOpen, kPalaceTemplate, kDialogFlags,
               g_palaceWindow.addr) != kDialogOpened) {
        // No view: the sprites go, and the closing that every caller
        // makes finds no dialog to close.
        S(9);
        call<FreePalaceSectionSprites>(mask, int16_t{1});
        g_palaceWindow = 0u;
        return;
    }

    S(10);
    call<FillRectLogical>(g_palaceWindow.get(), int16_t{0}, int16_t{0}, kLogicalWidth,
                          kLogicalHeight, kBackdropColour);
    S(11);
    call<SetGameCursor>(kBusyCursor);
    S(12);
    rect_set(to, 0, 0, kPortWidth, kPortHeight);
    call_c(at(0x1158'0A2C, FR_GR_PortOpen), GR_PortOpen, g_palacePort.addr, to.addr,
           call<GetWindowPortColorTable>(g_palaceWindow.get()), 0u);
    S(13);
    g_palacePort.pixels() = pascal<API_GlobalAlloc>(
        kZeroedBlock, static_cast<uint32_t>(kPortWidth) * static_cast<uint32_t>(kPortHeight));
    S(14);
    call<SetGrPort>(g_palacePort.addr);

    // The middle garden along the bottom; its colours are the view's.
    S(15);
    if (read_picture(i16(kMiddleGardenPicture + level(kMiddleGarden)), picture)) {
        S(16);
        call_c(at(0x1158'0A86, FR_AnimatePaletteFromGrPort), AnimatePaletteFromGrPort,
               g_palaceWindow.get(), picture.addr, kPictureFirstColour, kPictureColours);
        S(17);
        call<CopyPaletteEntries>(picture.colorTable().get(), kPictureFirstColour,
                                 g_palacePort.colorTable().get(), kPictureFirstColour,
                                 kPictureColours);
        S(18);
        whole_at(from, picture, 0);
        whole_at(to, picture, kMiddleGardenY);
        call<RawPortToPort>(picture.addr, g_palacePort.addr, from.addr, to.addr,
                            uint32_t{kCopyMode});
        S(19);
        call<GR_PortClose>(picture.addr);
    }

    // The sky and the ground.
    S(20);
    if (read_picture(i16(kSkyPicture + flag), picture)) {
        S(21);
        call_c(at(0x1158'0B53, FR_AnimatePaletteFromGrPort), AnimatePaletteFromGrPort,
               g_palaceWindow.get(), picture.addr, kPictureFirstColour, kPictureColours);
        S(22);
        call<CopyPaletteEntries>(picture.colorTable().get(), kPictureFirstColour,
                                 g_palacePort.colorTable().get(), kPictureFirstColour,
                                 kPictureColours);
        S(23);
        rect_set(from, 0, 0, kPortWidth, kSkyRows);
        call<RawPortToPort>(picture.addr, g_palacePort.addr, from.addr, from.addr,
                            uint32_t{kCopyMode});
        S(24);
        call<GR_PortClose>(picture.addr);
    }

    // The strip between the ground and the garden, in the view's colours.
    S(25);
    if (read_picture(kStripPicture, picture)) {
        S(26);
        call<CopyPaletteEntries>(g_palacePort.colorTable().get(), int16_t{0},
                                 picture.colorTable().get(), int16_t{0}, kAllColours);
        S(27);
        whole_at(from, picture, 0);
        whole_at(to, picture, kStripY);
        call<RawPortToPort>(picture.addr, g_palacePort.addr, from.addr, to.addr,
                            uint32_t{kCopyMode});
        S(28);
        call<GR_PortClose>(picture.addr);
    }

    // The main sections from left to right; an end's wide style reaches
    // over its neighbour, and a middle section beside an end of its style
    // carries the end's joint.
    S(29);
    int16_t x = kRowStartX;
    if (level(2) == kNotBuilt) x = i16(x - kNoSection2Shift);
    if (style(kCentre) == kWideStyle) x = i16(x + 1);
    S(30);
    int16_t right_end = 0;
    for (int16_t s = kFirstMain; s <= kLastMain; ++s)
        if (level(s) != kNotBuilt) right_end = s;
    int16_t left_end = 0;
    for (int16_t s = kFirstMain; s <= kLastMain; ++s) {
        S(31);
        const int16_t l = level(s);
        if (l == kNotBuilt) {
            x = i16(x + kSectionRoom);
            continue;
        }
        switch (section_class(s)) {
            case kClassCentre:
                S(32);
                if (style(s) == kWideStyle) x = i16(x - 1);
                S(33);
                piece(l, kCentre, i16(x - kCentreBack), kRowY, kLeft);
                S(34);
                x = i16(x + width(kWidthCentre));
                if (style(s) == kWideStyle) x = i16(x - 1);
                break;
            case kClassLeftEnd:
                S(35);
                if (s == 3) piece(l, 3, i16(x + width(kWidthLeftEnd)), kRowY, kRight);
                S(36);
                if (style(s) != kWideStyle || s == 3) piece(l, s, x, kRowY, kLeft);
                S(37);
                x = i16(x + width(kWidthLeftEnd));
                if (s == 3) x = i16(x + width(kWidthMiddle));
                left_end = s;
                break;
            case kClassRightEnd:
                S(38);
                if (s == 5) {
                    piece(l, 5, x, kRowY, kLeft);
                    S(39);
                    x = i16(x + width(kWidthMiddle));
                }
                S(40);
                if (style(s) == kWideStyle && l < level(i16(s - 1))) {
                    S(41);
                    piece(l, s, i16(x - kWideRightEndBack), i16(kRowY + 1 + level(i16(s - 1)) - l),
                          kRight);
                } else {
                    S(42);
                    piece(l, s, i16(x - kRightEndBack - (style(s) == kWideStyle ? 1 : 0)), kRowY,
                          kRight);
                }
                S(43);
                x = i16(x + width(kWidthRightEnd));
                break;
            case kClassMiddle:
                S(44);
                if (s == left_end + 1 && style(left_end) == style(i16(left_end + 1))) {
                    S(45);
                    piece(l, left_end, i16(x + width(kWidthMiddle) - kJoinBack), kJoinY, kLeft);
                }
                S(46);
                if (s == right_end - 1 && style(i16(right_end - 1)) == style(right_end)) {
                    S(47);
                    piece(l, right_end, i16(x + width(kWidthMiddle) - kJoinBack), kJoinY, kRight);
                }
                S(48);
                piece(l, s, x, kRowY, kLeft);
                S(49);
                x = i16(x + width(kWidthMiddle));
                piece(l, s, x, kRowY, kRight);
                S(50);
                x = i16(x + width(kWidthMiddle));
                break;
        }
    }
    // A wide left end that is not section 3 is drawn last, over its
    // neighbour (no left end at all: nothing to draw).
    S(51);
    if (left_end != 0 && style(left_end) == kWideStyle && left_end != 3) {
        S(52);
        const int16_t l = level(left_end);
        piece(l, left_end, i16(kSectionRoom * left_end - kWideLeftEndBack),
              i16(kRowY + level(i16(left_end + 1)) - l), kLeft);
    }
    S(53);
    call<FreePalaceSectionSprites>(mask, int16_t{1});

    // The left and the right garden, in port pixels.
    S(54);
    const int16_t clear = g_is16ColorDisplay != 0 ? kGardenClear16 : kGardenClear;
    for (int16_t g = 0; g < 2; ++g) {
        const int16_t section = g == 0 ? kFirstGarden : kLastGarden;
        const int16_t first = g == 0 ? kLeftGardenPicture : kRightGardenPicture;
        const int16_t gx = g == 0 ? int16_t{0} : kRightGardenX;
        const int16_t *offsets = g == 0 ? left_offsets : right_offsets;
        S(55);
        const int16_t l = level(section);
        // Level 0 shows no picture of its own (nor could a garden not built).
        if (l <= 0) continue;
        S(56);
        if (!read_picture(i16(first + 2 * l), picture)) continue;
        S(57);
        call<CopyPaletteEntries>(g_palacePort.colorTable().get(), int16_t{0},
                                 picture.colorTable().get(), int16_t{0}, kAllColours);
        S(58);
        whole_at(from, picture, 0);
        const uint16_t tile = call<TileExtract>(picture.addr, from.addr);
        S(59);
        call<DrawTileToPortPixels>(
            tile, g_palacePort.addr, gx,
            i16(offsets[l] + (l < kLowGardenLevels ? kLowGardenBase : kHighGardenBase)), clear);
        // The tile and the picture's port are not kept.
        S(60);
        call<TileDispose>(tile);
        S(61);
        call<GR_PortClose>(picture.addr);
    }

    S(62);
    call<GR_PortDataToBitmap>(g_palacePort.addr, int16_t{0});
    S(63);
    pascal<API_ShowWindow>(WindowPort{g_palaceWindow.get()}.window().get(), kShowNormal);
    S(64);
    copy_whole_to_window(to);
}

// 1158:123B ClosePalaceView: the view's port and dialog go; the screen font
// returns to the plain one.
void ClosePalaceView(uint32_t site) {
    using namespace seg044_1158_palace_cpp;
    auto [f, S] = open_frame<FR_ClosePalaceView>(site);
    S(1);
    // A view that did not open left nothing to close.
    if (g_palaceWindow != 0u) {
        S(2);
        call<GR_PortClose>(g_palacePort.addr);
        S(3);
        call<GR_DialogClose>(g_palaceWindow.get());
    }
    S(4);
    mem_wr16(fp_add(g_pScreenPort.get(), kScreenPortFont), kScreenPlainFont);
}

// 1158:0000 RunPalaceImprovement: the human builds one more level of a main
// section, in one of three styles, or of a garden.
void RunPalaceImprovement(uint32_t site, int16_t) {
    using namespace seg044_1158_palace_cpp;
    auto [f, S] = open_frame<FR_RunPalaceImprovement>(site);
    const MemBlock copy = f.local_block(kTextCopyAt, kTextCopyBytes);
    const RectRecord rect{f.local_block(kRectAt, RectRecord::kSize).addr};
    const uint32_t label = f.local_block(kLabelAt, 2).addr;
    const auto screen_font = [] {
        return Mem<int16_t>{fp_add(g_pScreenPort.get(), kScreenPortFont)};
    };
    const auto level = [](int16_t s) { return int16_t{g_palaceSectionLevel[s]}; };
    // A label of one character.
    const auto set_label = [&](int16_t c) {
        mem_wr8(label, static_cast<uint8_t>(c));
        mem_wr8(fp_add(label, 1), 0);
    };
    const auto end_quietly = [&](Marks<FR_RunPalaceImprovement>::Ordinal ord) {
        S(ord);
        call<PlaySoundEffect>(kDoneSound, kDoneSoundMode);
        call<ClosePalaceView>();
    };

    S(1);
    call<LoadKingText>(ds(kLabelAnnouncement));
    S(2);
    call<rt_strcpy>(copy.addr, g_messageText.addr);
    S(3);
    call_c(at(0x1158'004A, FR_ShowTextDialog), ShowTextDialog, copy.addr, kAnnounceX, kAnnounceY);
    S(4);
    call_c(at(0x1158'0054, FR_OpenPalaceView), OpenPalaceView, int16_t{0});
    // A view that did not open: nothing to choose in.
    S(5);
    if (g_palaceWindow == 0u) return end_quietly(6);
    S(7);
    call<PlaySoundEffect>(int16_t{g_zanAttributes[g_playerZanId[g_humanPlayer]].tribeSound()},
                          kTribeSoundMode);
    S(8);
    screen_font() = kTitleFont;
    S(9);
    call_c(at(0x1158'00A2, FR_DrawCenteredShadowedScreenText), DrawCenteredShadowedScreenText,
           ds(kTxtChooseSection), kTitleX, kTitleY, kTitleColour);
    S(10);
    screen_font() = kLabelFont;

    // What can be built: a main section below the top level that stands or
    // has a built neighbour, a garden below its top level.
    S(11);
    const int16_t colour = g_monochromeMode != 0 ? kMonoLabelColour : kLabelColour;
    int16_t labels = 0;
    for (int16_t s = kFirstMain; s <= kLastMain; ++s) {
        S(12);
        if (level(s) >= kTopMainLevel) continue;
        if (level(s) == kNotBuilt && level(i16(s - 1)) <= 0 && level(i16(s + 1)) <= 0) continue;
        S(13);
        set_label(i16('0' + s));
        call_c(at(0x1158'016A, FR_DrawShadowedScreenText), DrawShadowedScreenText, label,
               i16(kMainLabelX + kSectionRoom * (s - 1)), kMainLabelY, colour);
        labels = i16(labels + 1);
    }
    for (int16_t g = 0; g < kGardens; ++g) {
        S(14);
        if (level(i16(kFirstGarden + g)) >= kTopGardenLevel) continue;
        S(15);
        set_label(i16(mem_rd8(ds(kTxtGardenLabel)) + g));
        call_c(at(0x1158'01EB, FR_DrawShadowedScreenText), DrawShadowedScreenText, label,
               i16(kGardenLabelX + kGardenLabelStep * g), kGardenLabelY, colour);
        labels = i16(labels + 1);
    }
    S(16);
    if (labels == 0) return end_quietly(17);
    S(18);
    copy_whole_to_window(rect);

    // The section: a digit or a letter, or a click on the row or the
    // gardens; one at its top level is refused.
    int16_t s = 0;
    for (;;) {
        S(19);
        g_mouseClickButton = 0;
        S(20);
        const int16_t key = call_c(at(0x1158'0266, FR_WaitForKeyOrClick), WaitForKeyOrClick);
        S(21);
        if (g_mouseClickButton != 0) {
            S(22);
            s = g_clickY < kMainClickBottom
                    ? i16(div16(i16(g_clickX + kMainClickShift), kSectionRoom) + 1)
                    : i16(div16(g_clickX, kGardenClickWidth) + kFirstGarden);
        } else {
            S(23);
            const int16_t c = key >= 'A' && key <= 'Z' ? i16(key + ('a' - 'A')) : key;
            s = c >= kGardenKeyFrom ? i16(c - kGardenKeyShift) : i16(c - '0');
        }
        S(24);
        if (s < kFirstMain || s > kLastSection) continue;
        S(25);
        if (level(s) < kTopMainLevel && (s < kFirstGarden || level(s) < kTopGardenLevel)) break;
    }
    S(26);
    call<SetGameCursor>(kBusyCursor);
    // A main section not built moves towards the centre while its inner
    // neighbour is not built either.
    S(27);
    if (s < kFirstGarden) {
        while (s < kCentre && level(s) == kNotBuilt && level(i16(s + 1)) < 1) {
            S(28);
            s = i16(s + 1);
        }
        while (s > kCentre && level(s) == kNotBuilt && level(i16(s - 1)) < 1) {
            S(29);
            s = i16(s - 1);
        }
    }
    S(30);
    const int16_t next = call<ClampInt>(i16(level(s) + 1), int16_t{1}, kTopMainLevel);

    int16_t chosen = 0;
    S(31);
    if (s < kFirstGarden) {
        // The three styles side by side at the new level: slots 1, 2 and 3
        // take the section's pieces, cut in styles 0, 1 and 2.
        for (int16_t slot = kFirstMain; slot <= kLastMain; ++slot) {
            S(32);
            g_palaceSlotPieceTypes[slot][kLeft] = kNoPiece;
            g_palaceSlotPieceTypes[slot][kRight] = kNoPiece;
        }
        S(33);
        call<ComputePalaceSlotPieces>(s, int16_t{0});
        for (int16_t slot = 1; slot <= kStyles; ++slot) {
            S(34);
            g_palaceSlotPieceTypes[slot][kLeft] = g_palaceSlotPieceTypes[s][kLeft].get();
            g_palaceSlotPieceTypes[slot][kRight] = g_palaceSlotPieceTypes[s][kRight].get();
        }
        S(35);
        call<LoadPalaceSectionSprites>(i16(1 << next), int16_t{0});
        S(36);
        call<SetGrPort>(g_palacePort.addr);
        S(37);
        rect_set(rect, kStyleFieldLeft, kStyleFieldTop, kStyleFieldRight, kStyleFieldBottom);
        pascal<API_FillRect>(g_palacePort.dc().get(), rect.addr,
                             pascal<API_GetStockObject>(win16::BLACK_BRUSH));
        S(38);
        call<DrawCenteredShadowedScreenText>(ds(kTxtChooseStyle), kTitleX, kStyleTitleY,
                                             kStyleColour);
        const SectionClass kind = section_class(s);
        for (int16_t v = 1; v <= kStyles; ++v) {
            S(39);
            const int16_t c = i16(kColumnX + kColumnStep * (v - 1));
            rect_set(rect, to_port(c), kColumnTop, to_port(i16(c + kColumnWidth)), kColumnBottom);
            pascal<API_FillRect>(g_palacePort.dc().get(), rect.addr,
                                 pascal<API_GetStockObject>(win16::BLACK_BRUSH));
            S(40);
            int16_t x = i16(c + kColumnInset);
            const uint16_t left = g_palaceSprites[kSides * v + kLeft];
            const uint16_t right = g_palaceSprites[kSides * v + kRight];
            const auto draw = [&](Marks<FR_RunPalaceImprovement>::Ordinal ord, uint16_t sprite,
                                  int16_t px, int16_t k) {
                S(ord);
                const int16_t yoff = g_palacePieceYOffsets[kYOffsetsPerLevel * next +
                                                           kYOffsetsPerStyle * (v - 1) + k];
                call<DrawTile>(sprite, g_palacePort.addr, to_port(px), to_port(i16(yoff + 1)),
                               kTransparentOwn);
            };
            switch (kind) {
                case kClassCentre:
                    draw(41, left, x, kCentrePiece);
                    break;
                case kClassLeftEnd:
                    S(42);
                    if (s != kFirstMain) draw(43, right, i16(x + width(kWidthLeftEnd)), kMiddle1);
                    draw(44, left, x, kLeftEndPiece);
                    break;
                case kClassMiddle:
                    draw(45, left, x, kMiddle1);
                    S(46);
                    x = i16(x + width(kWidthMiddle));
                    draw(47, right, x, kMiddle2);
                    break;
                case kClassRightEnd:
                    S(48);
                    if (s != kLastMain) {
                        draw(49, left, x, kMiddle1);
                        S(50);
                        x = i16(x + width(kWidthMiddle));
                    }
                    draw(51, right, i16(x - (v == 2 ? kMiddleStyleRightBack : kRightBack)),
                         kRightEndPiece);
                    break;
            }
            S(52);
            set_label(i16('0' + v));
            call<DrawShadowedScreenText>(label, i16(kDigitX + kColumnStep * (v - 1)), kDigitY,
                                         kStyleColour);
        }
        S(53);
        call<FreePalaceSectionSprites>(i16(1 << next), int16_t{0});
        S(54);
        copy_whole_to_window(rect);
        S(55);
        call<SetGameCursor>(kArrowCursor);
        // The style: a click on its column, or its digit.
        for (;;) {
            S(56);
            g_mouseClickButton = 0;
            S(57);
            const int16_t key = call_c(at(0x1158'0838, FR_WaitForKeyOrClick), WaitForKeyOrClick);
            S(58);
            if (g_mouseClickButton != 0) {
                chosen = div16(g_clickX, kStyleClickWidth);
                break;
            }
            S(59);
            if (key >= '1' && key <= '3') {
                chosen = i16(key - '1');
                break;
            }
        }
    }
    S(60);
    call<SetGameCursor>(kBusyCursor);
    S(61);
    g_palaceSectionLevel[s] = next;
    S(62);
    if (s < kFirstGarden) g_palaceSectionVariant[s] = chosen;

    // The new palace, until a key or a click.
    S(63);
    call<ClosePalaceView>();
    S(64);
    call_c(at(0x1158'08A5, FR_OpenPalaceView), OpenPalaceView, int16_t{0});
    S(65);
    call<SetGameCursor>(kArrowCursor);
    S(66);
    call<WaitForKeyOrClick>();
    S(67);
    call<ClosePalaceView>();
    S(68);
    call<PlaySoundEffect>(kDoneSound, kDoneSoundMode);
    S(70);
    screen_font() = kEndFont;
}
