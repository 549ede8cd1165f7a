/*
 * Turns a row of the registry into checked bytes, and then into single strings. pdos_table_resolve
 * picks the image the row names, computes the table's address in it, measures how many bytes the
 * table covers, and tests that range and the content before it hands out a pointer.
 * pdos_table_string then works on that pointer without repeating the checks, so a row has to be
 * resolved successfully first. Nothing is copied: the results point into the images the caller
 * supplies, which must outlive them. Addresses are computed in 64 bits, and a failure is reported
 * as a fixed reason text.
 */
#include "present/dos/dos_tables.h"

#include <cstring>

#include "res/load_le.h"

// The position of a row is its DosTable value, so rows can't be reordered or removed without
// changing that enum; row 101 stays as a placeholder to keep 102 and 103 in place. Where flags is
// 1, the segment field is not a segment but the DGROUP offset of a word that holds one. Two rows
// may cover the same bytes: TERRAIN_NAMES and TERRAIN_RECORDS both start at 0x0282 with a stride
// of 19, and the latter's 24 * 19 = 456 bytes end exactly where TERRAIN_RULES starts, at 0x044A.
const DosTableRow pdos_tables[kDosTables] = {
    {1, 0, 2, 3, 0x2B01, 0x1946, 8, 2, 0, 0, 0, 15, "ZAN_MAIN_COLOUR"},        // 0
    {1, 0, 2, 3, 0x2B01, 0x1956, 8, 2, 0, 0, 0, 15, "ZAN_SECOND_COLOUR"},      // 1
    {1, 0, 1, 2, 0x6416, 0x0000, 131, 1, 0, 1, 8, 3, "BIRTH_CYCLE"},           // 2
    {1, 0, 2, 1, 0x6416, 0x0083, 45, 2, 0, 1, 0, 0, "BIRTH_SCHEDULE"},         // 3
    {1, 0, 3, 0, 0x2B01, 0x1AE2, 1, 1, 128, 0, 0, 0, "TITLE_MENU"},            // 4
    {1, 0, 5, 0, 0x2B01, 0x30AE, 5, 2, 8, 0, 0, 0, "TEXT_TOKENS"},             // 5
    {1, 0, 5, 0, 0x2B01, 0x2FA6, 7, 2, 32, 0, 0, 0, "REPORT_CAPTIONS"},        // 6
    {1, 0, 1, 0, 0x6420, 0x0000, 72, 1, 0, 1, 0, 0, "ICONPG_ADVANCE"},         // 7
    {1, 0, 1, 0, 0x6420, 0x0044, 28, 1, 0, 1, 0, 0, "ICONPG_UNIT"},            // 8
    {1, 0, 1, 0, 0x6420, 0x0061, 12, 1, 0, 1, 0, 0, "ICONPG_TERRAIN"},         // 9
    {3, 0, 1, 3, 0x0000, 0x1410, 384, 1, 0, 0, 0, 63, "DRV_DEFAULT_PALETTE"},  // 10
    {1, 0, 3, 0, 0x2B01, 0x3526, 1, 1, 128, 0, 0, 0, "SETUP_DIFFICULTY"},      // 11
    {1, 0, 3, 0, 0x2B01, 0x357B, 1, 1, 64, 0, 0, 0, "SETUP_COMPETITION"},      // 12
    {1, 0, 3, 0, 0x2B01, 0x3595, 1, 1, 32, 0, 0, 0, "SETUP_ZANS"},             // 13
    {1, 0, 3, 0, 0x2B01, 0x35A6, 1, 1, 64, 0, 0, 0, "SETUP_TRIBE"},            // 14
    {1, 0, 3, 0, 0x2B01, 0x35BB, 1, 1, 8, 0, 0, 0, "SETUP_TRIBE_SEP1"},        // 15
    {1, 0, 3, 0, 0x2B01, 0x35BE, 1, 1, 8, 0, 0, 0, "SETUP_TRIBE_SEP2"},        // 16
    {1, 0, 3, 0, 0x2B01, 0x35C1, 1, 1, 8, 0, 0, 0, "SETUP_PLURAL"},            // 17
    {1, 0, 1, 0, 0x2B01, 0x14E2, 928, 1, 0, 0, 0, 0, "TRIBE_RECORDS"},         // 18
    {1, 0, 3, 0, 0x2B01, 0x53AB, 1, 1, 16, 0, 0, 0, "NAME_LEADER"},            // 19
    {1, 0, 3, 0, 0x2B01, 0x53B8, 1, 1, 32, 0, 0, 0, "NAME_TRIBE"},             // 20
    {1, 0, 3, 0, 0x2B01, 0x35C3, 1, 1, 8, 0, 0, 0, "INIT_SECTION"},            // 21
    {1, 0, 3, 0, 0x2B01, 0x35C9, 1, 1, 4, 0, 0, 0, "INIT_SEP"},                // 22
    {1, 0, 3, 0, 0x2B01, 0x35CC, 1, 1, 4, 0, 0, 0, "INIT_BREAK"},              // 23
    {1, 0, 3, 0, 0x2B01, 0x35CE, 1, 1, 16, 0, 0, 0, "INIT_ROADS"},             // 24
    {1, 0, 1, 0, 0x2B01, 0x04DA, 1584, 1, 0, 0, 0, 0, "ADVANCE_NAMES"},        // 25
    {1, 0, 3, 0, 0x2B01, 0x1B48, 1, 1, 96, 0, 0, 0, "CUSTOM_LAND"},            // 26
    {1, 0, 3, 0, 0x2B01, 0x1B6F, 1, 1, 96, 0, 0, 0, "CUSTOM_TEMP"},            // 27
    {1, 0, 3, 0, 0x2B01, 0x1BA0, 1, 1, 96, 0, 0, 0, "CUSTOM_CLIMATE"},         // 28
    {1, 0, 3, 0, 0x2B01, 0x1BC5, 1, 1, 96, 0, 0, 0, "CUSTOM_AGE"},             // 29
    {1, 0, 3, 0, 0x2B01, 0x1B6A, 1, 1, 16, 0, 0, 0, "CUSTOM_HELP_LAND"},       // 30
    {1, 0, 3, 0, 0x2B01, 0x1B94, 1, 1, 16, 0, 0, 0, "CUSTOM_HELP_TEMP"},       // 31
    {1, 0, 3, 0, 0x2B01, 0x1BBD, 1, 1, 16, 0, 0, 0, "CUSTOM_HELP_CLIMATE"},    // 32
    {1, 0, 3, 0, 0x2B01, 0x1BFE, 1, 1, 16, 0, 0, 0, "CUSTOM_HELP_AGE"},        // 33
    {1, 0, 3, 0, 0x2B01, 0x34B0, 1, 1, 4, 0, 0, 0, "HELP_PREFIX"},             // 34
    {1, 0, 4, 0, 0x2B01, 0x33BE, 18, 1, 32, 0, 0, 0, "FAME_TEXT"},             // 35
    {1, 0, 5, 0, 0x2B01, 0x33A2, 5, 2, 8, 0, 0, 0, "FAME_RANKS"},              // 36
    {1, 0, 4, 0, 0x2B01, 0x2FD2, 3, 1, 8, 0, 0, 0, "FAME_POP"},                // 37
    {1, 0, 3, 0, 0x2B01, 0x41B0, 1, 1, 32, 0, 0, 0, "SL_LOAD_HEAD"},           // 38
    {1, 0, 4, 0, 0x2B01, 0x41D7, 7, 1, 16, 0, 0, 0, "SL_TEXT"},                // 39
    {1, 0, 3, 0, 0x2B01, 0x41F4, 1, 1, 32, 0, 0, 0, "SL_SAVE_HEAD"},           // 40
    {1, 0, 4, 0, 0x2B01, 0x207F, 3, 1, 16, 0, 0, 0, "UNIT_END_TURN"},          // 41
    {1, 0, 3, 0, 0x2B01, 0x20A3, 1, 1, 16, 0, 0, 0, "UNIT_VETERAN"},           // 42
    {1, 0, 3, 0, 0x2B01, 0x20F1, 1, 1, 4, 0, 0, 0, "UNIT_MORE"},               // 43
    {1, 0, 4, 0, 0x2B01, 0x1D6F, 5, 1, 12, 0, 0, 0, "MENU_TITLES"},            // 44
    {1, 0, 3, 0, 0x2B01, 0x2BD4, 1, 1, 96, 0, 0, 0, "MENU_GAME"},              // 45
    {1, 0, 3, 0, 0x2B01, 0x2C3E, 1, 1, 112, 0, 0, 0, "MENU_OPTIONS"},          // 46
    {1, 0, 4, 0, 0x2B01, 0x2DD6, 2, 1, 96, 0, 0, 0, "MENU_ADVISORS"},          // 47
    {1, 0, 4, 0, 0x2B01, 0x2E5D, 2, 1, 80, 0, 0, 0, "MENU_WORLD"},             // 48
    {1, 0, 4, 0, 0x2B01, 0x2ED1, 2, 1, 96, 0, 0, 0, "MENU_PEDIA"},             // 49
    {1, 0, 4, 0, 0x2B01, 0x2CA9, 19, 1, 32, 0, 0, 0, "MENU_ORDERS"},           // 50
    {1, 0, 3, 0, 0x2B01, 0x2C30, 1, 1, 16, 0, 0, 0, "MENU_REPLAY"},            // 51
    {1, 0, 2, 0, 0x2B01, 0x2BA6, 16, 2, 0, 0, 0, 0, "TERRAIN_BY_COLOUR"},      // 52
    {1, 0, 1, 0, 0x2B01, 0x0282, 12, 19, 0, 0, 0, 0, "TERRAIN_NAMES"},         // 53
    {1, 0, 2, 0, 0x2B01, 0x4B2C, 5, 2, 0, 0, 0, 0, "PALACE_WIDTHS"},           // 54
    {1, 0, 1, 3, 0x2B01, 0x4B36, 75, 1, 0, 0, 0, 3, "PALACE_YOFS"},            // 55
    {1, 0, 3, 0, 0x2B01, 0x4AF0, 1, 1, 48, 0, 0, 0, "PALACE_PROMPT"},          // 56
    {1, 0, 3, 0, 0x2B01, 0x4B13, 1, 1, 32, 0, 0, 0, "PALACE_SELECT"},          // 57
    {1, 0, 4, 0, 0x2B01, 0x24EC, 2, 1, 8, 0, 0, 0, "CITY_POP"},                // 58
    {1, 0, 4, 0, 0x2B01, 0x25EA, 5, 1, 8, 0, 0, 0, "CITY_TABS"},               // 59
    {1, 0, 4, 0, 0x2B01, 0x262A, 10, 1, 16, 0, 0, 0, "CITY_PANEL"},            // 60
    {1, 0, 1, 0, 0x2B01, 0x280C, 4, 1, 0, 0, 0, 0, "CITY_MAP_DX"},             // 61
    {1, 0, 1, 0, 0x2B01, 0x2810, 4, 1, 0, 0, 0, 0, "CITY_MAP_DY"},             // 62
    {1, 0, 3, 0, 0x2B01, 0x2913, 1, 1, 8, 0, 0, 0, "CITY_NONE"},               // 63
    {1, 0, 1, 0, 0x2B01, 0x0BB8, 1350, 1, 0, 0, 0, 0, "IMPR_RECORDS"},         // 64
    {1, 0, 1, 0, 0x2B01, 0x4BD0, 260, 1, 0, 0, 0, 0, "SPACE_PARTS"},           // 65
    {1, 0, 3, 0, 0x2B01, 0x4D8E, 1, 1, 8, 0, 0, 0, "SPACE_LAUNCH"},            // 66
    {1, 0, 3, 0, 0x2B01, 0x3FB0, 1, 1, 96, 0, 0, 0, "REPLAY_MENU"},            // 67
    {1, 0, 3, 0, 0x2B01, 0x32F2, 1, 1, 8, 0, 0, 0, "SPACE_SECTION"},           // 68
    {1, 0, 3, 0, 0x2B01, 0x32F9, 1, 1, 8, 0, 0, 0, "SPACE2_SECTION"},          // 69
    {1, 0, 4, 0, 0x2B01, 0x1F9F, 6, 1, 32, 0, 0, 0, "BOX_RATES"},              // 70
    {1, 0, 3, 0, 0x2B01, 0x2037, 1, 1, 64, 0, 0, 0, "BOX_QUIT"},               // 71
    {1, 0, 3, 0, 0x2B01, 0x1F6A, 1, 1, 8, 0, 0, 0, "BOX_REV_SECTION"},         // 72
    {1, 0, 2, 0, 0x6444, 0x0000, 88, 2, 0, 1, 0, 0, "WONDER_RECTS"},           // 73
    {1, 0, 2, 0, 0x2B01, 0x1882, 9, 2, 0, 0, 0, 0, "DIR_DX"},                  // 74
    {1, 0, 2, 0, 0x2B01, 0x18E4, 9, 2, 0, 0, 0, 0, "DIR_DY"},                  // 75
    {1, 0, 2, 0, 0x2B01, 0x4F42, 4, 2, 0, 0, 0, 0, "CITY_ANIM_DX"},            // 76
    {1, 0, 2, 0, 0x2B01, 0x4F4A, 4, 2, 0, 0, 0, 0, "CITY_ANIM_DY"},            // 77
    {1, 0, 1, 3, 0x640A, 0x0000, 16, 1, 0, 1, 0, 2, "LEADER_FONT"},            // 78
    {1, 0, 2, 0, 0x640A, 0x0010, 28, 2, 0, 1, 0, 0, "LEADER_FACE_X"},          // 79
    {1, 0, 2, 0, 0x640A, 0x0048, 28, 2, 0, 1, 0, 0, "LEADER_FACE_Y"},          // 80
    {1, 0, 2, 0, 0x640A, 0x0080, 56, 2, 0, 1, 0, 0, "LEADER_ATTEND_X"},        // 81
    {1, 0, 2, 0, 0x640A, 0x00F0, 56, 2, 0, 1, 0, 0, "LEADER_ATTEND_Y"},        // 82
    {1, 0, 1, 3, 0x2B01, 0x3938, 16, 1, 0, 0, 0, 13, "LEADER_PORTRAIT"},       // 83
    {1, 0, 2, 0, 0x2B01, 0x3AFE, 4, 2, 0, 0, 0, 0, "LEADER_SLOT_X"},           // 84
    {1, 0, 4, 0, 0x2B01, 0x222A, 3, 1, 32, 0, 0, 0, "PROD_TEXTS"},             // 85
    {1, 0, 4, 0, 0x2B01, 0x225F, 2, 1, 16, 0, 0, 0, "PROD_MORE"},              // 86
    {1, 0, 3, 0, 0x2B01, 0x2FBD, 1, 1, 24, 0, 0, 0, "HELP_AVAILABLE"},         // 87
    {1, 0, 4, 0, 0x2B01, 0x266E, 6, 1, 24, 0, 0, 0, "BUY_TEXTS"},              // 88
    {1, 0, 3, 0, 0x2B01, 0x2224, 1, 1, 8, 0, 0, 0, "STACK_VETERAN"},           // 89
    {1, 0, 3, 0, 0x2B01, 0x539E, 1, 1, 16, 0, 0, 0, "CITY_NAME_PROMPT"},       // 90
    {1, 0, 1, 0, 0x2B01, 0x112A, 952, 1, 0, 0, 0, 0, "UNIT_RECORDS"},          // 91
    {1, 0, 3, 0, 0x2B01, 0x2FB4, 1, 1, 8, 0, 0, 0, "REPORT_SUFFIX"},           // 92
    {1, 0, 4, 0, 0x2B01, 0x2327, 10, 1, 40, 0, 0, 0, "SCIENCE_TEXTS"},         // 93
    {1, 0, 4, 0, 0x2B01, 0x3C8E, 72, 1, 42, 0, 0, 0, "PEDIA_TEXTS"},           // 94
    {1, 0, 5, 0, 0x2B01, 0x3C64, 21, 2, 16, 0, 0, 0, "PEDIA_CONCEPTS"},        // 95
    {1, 0, 1, 0, 0x2B01, 0x0282, 24, 19, 0, 0, 0, 0, "TERRAIN_RECORDS"},       // 96
    {1, 0, 1, 0, 0x2B01, 0x044A, 12, 12, 0, 0, 0, 0, "TERRAIN_RULES"},         // 97
    {1, 0, 4, 0, 0x2B01, 0x5147, 2, 1, 8, 0, 0, 0, "NEWS_ORNAMENT"},           // 98
    {1, 0, 3, 0, 0x2B01, 0x5181, 1, 1, 32, 0, 0, 0, "NEWS_PRESS"},             // 99
    {1, 0, 4, 0, 0x2B01, 0x22CC, 5, 1, 32, 0, 0, 0, "DISCOVERY_TEXTS"},        // 100
    {0, 0, 0, 0, 0x0000, 0x0000, 0, 0, 0, 0, 0, 0, nullptr},                   // 101: no table
    {1, 0, 3, 0, 0x2B01, 0x34E7, 1, 1, 32, 0, 0, 0, "NOTE_TITLE"},             // 102
    {1, 0, 4, 0, 0x2B01, 0x26AD, 3, 1, 32, 0, 0, 0, "SALE_TEXTS"},             // 103
};

namespace {

constexpr uint16_t kEndWord = 0xFFFF;

// A borrowed view of one address space; null bytes with length 0 mean that the space is not
// available.
struct Image {
    const uint8_t *bytes;
    uint32_t length;
};

// An unknown space, a missing image or an overlay that fails its checks gives the empty view,
// which the caller reports as one failure. The placeholder row with space 0 takes that way too.
Image image_of(const DosTableRow *row, const DosImages *im) {
    switch (row->space) {
        case kSpaceRoot:
            if (im->root && im->root->image) return {im->root->image.get(), im->root->image_length};
            break;
        case kSpaceOverlay:
            // Overlay numbers start at 1 and index the record array directly, which is why it
            // holds kDosOverlays + 1 records.
            if (row->overlay >= 1 && row->overlay <= kDosOverlays && im->overlays && im->exe) {
                const OverlayRecord &o = im->overlays[row->overlay];
                // The record has to carry its own index as its number, so a blank or misplaced
                // record isn't taken for the overlay. The sum is made in 64 bits because two large
                // 32-bit fields could wrap and pass the length test.
                if (o.number == row->overlay &&
                    uint64_t(o.image_offset) + o.image_length <= im->exe_length)
                    return {im->exe + o.image_offset, o.image_length};
            }
            break;
        case kSpaceDriver:
            return {im->driver, im->driver ? im->driver_length : 0};
        default:
            break;
    }
    return {nullptr, 0};
}

// The length of the zero-terminated text at `at` when it ends within max + 1
// bytes and before `end`, else -1.
int64_t text_length(const uint8_t *bytes, uint32_t at, uint32_t end, uint32_t max) {
    // Must come first: with `at` past `end` the unsigned difference below would wrap to a huge
    // room.
    if (at >= end) return -1;
    // The extra byte leaves room for the terminator. With max 8, a text of 8 bytes passes if its
    // zero is the ninth byte, and a text of 9 bytes gives -1.
    const uint32_t room = end - at < max + 1 ? end - at : max + 1;
    const void *z = std::memchr(bytes + at, 0, room);
    return z ? static_cast<const uint8_t *>(z) - (bytes + at) : -1;
}

// Returns null when the content fits the row's shape, else the reason. It reads `t` without asking
// about the image's end, so the caller must already have proved that `range` bytes are there and
// that count is at least 1.
const char *check_shape(const DosTableRow *row, const uint8_t *t, uint32_t range) {
    switch (row->shape) {
        case kShapePlain:
            return nullptr;
        case kShapeEndsFFFF:
            if (row->kind != kElemWords ||
                load16le(t + (row->count - 1) * row->element_size) != kEndWord)
                return "its last word is not FFFFh";
            return nullptr;
        // `low` groups follow each other, each a run of records of `high` bytes closed by a single
        // zero byte. BIRTH_CYCLE has 8 groups of 3-byte records in 131 bytes: 8 closing zeros
        // leave 123 bytes, which is 41 records.
        case kShapeGroups: {
            // A record size of 0 would never advance `at`, and the inner loop would not end.
            if (row->kind != kElemBytes || row->high == 0)
                return "a group check of a non-byte table";
            uint32_t at = 0;
            for (uint32_t g = 0; g < row->low; ++g) {
                for (;;) {
                    // Tested before each read, since a step of `high` bytes can jump beyond the
                    // table's end.
                    if (at >= range) return "its groups run past the table";
                    // Just the first byte of a record is tested for the closing zero, so a zero in
                    // a record's later bytes does not end the group.
                    if (t[at] == 0) break;
                    at += row->high;
                }
                ++at;
            }
            // Bytes left over after the last group are refused as well, so a wrong count in the
            // row shows up here.
            return at == range ? nullptr : "its groups do not fill the table";
        }
        case kShapeRange:
            if (row->kind != kElemBytes && row->kind != kElemWords)
                return "a range check of a string table";
            for (uint32_t i = 0; i < row->count; ++i) {
                const uint8_t *e = t + i * row->element_size;
                // Values are compared unsigned, so a word of FFFFh counts as 65535 and not as -1.
                // Of a byte element wider than 1, the first byte alone is tested.
                const uint32_t v = row->kind == kElemWords ? load16le(e) : e[0];
                if (v < row->low || v > row->high) return "an element lies outside its range";
            }
            return nullptr;
        default:
            return "an unknown shape";
    }
}

}  // namespace

// The order of the checks matters: the descriptor's limits come first, then the address, then the
// range, and the content last, because each step reads bytes that the earlier ones have shown to
// exist. On failure `bytes` stays null and `length` 0.
int32_t pdos_table_resolve(const DosTableRow *row, const DosImages *images, const uint8_t **bytes,
                           uint32_t *length, const char **reason) {
    *bytes = nullptr;
    *length = 0;
    const auto fail = [reason](const char *why) {
        *reason = why;
        return 0;
    };
    const Image im = image_of(row, images);
    if (im.bytes == nullptr || im.length == 0) return fail("no such address space");
    // These limits protect the arithmetic below: 65536 elements of 256 bytes are 16777216 bytes,
    // well within 32 bits. Words and pointers need elements of at least 2 bytes because load16le
    // reads two.
    if (row->count < 1 || row->count > kDosTableCountMax || row->element_size < 1 ||
        row->element_size > kDosTableElementMax || row->max_string > kDosTableStringMax ||
        ((row->kind == kElemWords || row->kind == kElemPointers || row->kind == kElemBytes7) &&
         row->element_size < 2))
        return fail("a malformed descriptor");
    // For an overlay or the driver the offset alone is the address, counted from that image's
    // start, and the segment field is ignored.
    uint64_t h = row->offset;
    const bool word = row->space == kSpaceRoot && (row->flags & kTableSegmentWord) != 0;
    if (word) {
        // BIRTH_CYCLE's 0x6416 is 25622, so its segment word is read at 176144 + 25622 = 201766.
        const uint64_t at = uint64_t(kDosDgroupAt) + row->segment;
        // The word takes two bytes, so its last possible offset is kDosDgroupInit - 2 = 27438.
        if (row->segment > kDosDgroupInit - 2 || at + 2 > im.length)
            return fail("its segment word lies beyond the initialised extent");
        // A segment value stored in a DOS program has a relocation entry, so a word without one is
        // some other data and must not be used as an address.
        if (!pdos_root_is_reloc(images->root, uint32_t(at)))
            return fail("its segment word is not relocated");
        h = uint64_t(load16le(im.bytes + at)) * kDosParagraph + row->offset;
    } else if (row->space == kSpaceRoot) {
        // ZAN_MAIN_COLOUR at 2B01h:1946h gives 176144 + 6470 = 182614.
        h = uint64_t(row->segment) * kDosParagraph + row->offset;
    }
    if (h >= im.length) return fail("its address leaves the image");
    uint64_t range = 0;
    switch (row->kind) {
        case kElemString:
        case kElemStrings:
            // Strings lie back to back and have no fixed size, so the range is found by walking
            // them: texts of 3 and 5 bytes make 4 + 6 = 10. max_string limits each string, not
            // their sum.
            for (uint32_t i = 0; i < row->count; ++i) {
                const int64_t n =
                    text_length(im.bytes, uint32_t(h + range), im.length, row->max_string);
                if (n < 0) return fail("a string does not end within its Max");
                range += uint64_t(n) + 1;
            }
            break;
        case kElemBytes:
        case kElemWords:
        case kElemPointers:
        case kElemBytes6:
        case kElemBytes7:
            // For a pointer table this covers the pointers alone; the texts they lead to are
            // checked separately below.
            range = uint64_t(row->count) * row->element_size;
            break;
        default:
            return fail("an unknown kind");
    }
    if (h + range > im.length) return fail("its range leaves the image");
    if (row->space == kSpaceRoot) {
        // A table reached through a segment word must lie wholly between 155712 and 176144; one
        // that crosses into DGROUP is refused.
        if (word && (h < kDosFarDataAt || h + range > kDosDgroupAt))
            return fail("its range lies outside the far data segments");
        // The image may be longer than kDosRootBytes, so passing the image length test is not
        // enough here.
        if (!word && h + range > kDosRootBytes)
            return fail("its range passes DGROUP's initialised extent");
    }
    if (row->kind == kElemPointers) {
        // The pointers are 16-bit offsets into DGROUP, which is part of the root image.
        if (row->space != kSpaceRoot) return fail("pointers outside the root");
        for (uint32_t i = 0; i < row->count; ++i) {
            const uint32_t p = load16le(im.bytes + h + uint64_t(i) * row->element_size);
            if (p > kDosDgroupInit - 1) return fail("a pointer leaves the initialised extent");
            // The smaller bound keeps the text search inside both the real image and the
            // initialised part.
            const uint32_t end = im.length < kDosRootBytes ? im.length : kDosRootBytes;
            if (text_length(im.bytes, kDosDgroupAt + p, end, row->max_string) < 0)
                return fail("a string does not end within its Max");
        }
    }
    // Comes last because check_shape relies on the range having been proved to lie in the image.
    if (const char *why = check_shape(row, im.bytes + h, uint32_t(range))) return fail(why);
    *bytes = im.bytes + h;
    *length = uint32_t(range);
    *reason = nullptr;
    return 1;
}

// `table` must be the pointer that pdos_table_resolve gave for this same row. The strlen calls
// have no limit of their own and depend on the terminators found there. The result is null, with
// length 0, for an index past the count or a row without strings.
const char *pdos_table_string(const DosTableRow *row, const DosImages *images, const uint8_t *table,
                              uint32_t n, uint32_t *length) {
    *length = 0;
    if (row == nullptr || table == nullptr || n >= row->count) return nullptr;
    const uint8_t *s = nullptr;
    if (row->kind == kElemString || row->kind == kElemStrings) {
        s = table;
        // Each call walks from the first string, so a high index costs more than a low one; n = 0
        // returns the table's start.
        for (uint32_t i = 0; i < n; ++i) s += std::strlen(reinterpret_cast<const char *>(s)) + 1;
    } else if (row->kind == kElemPointers) {
        // A pointer table needs the root image again to reach its texts; for the inline string
        // kinds `images` may be null.
        if (images == nullptr || images->root == nullptr || !images->root->image) return nullptr;
        s = images->root->image.get() + kDosDgroupAt + load16le(table + n * row->element_size);
    } else {
        return nullptr;
    }
    *length = uint32_t(std::strlen(reinterpret_cast<const char *>(s)));
    return reinterpret_cast<const char *>(s);
}
