// Where the Birth replica finds what it reads of the running game: the
// addresses of the globals its drawing core snapshots, the layout of the
// game's movie player and its script entries, and the routines and call
// sites whose probes it follows. Read only through the guarded queries.
#pragma once

#include <cstdint>

// A far pointer moved by a byte offset within its selector.
inline uint32_t pbs_far(uint32_t base, uint32_t offset) {
    return (base & 0xFFFF0000u) | ((base + offset) & 0xFFFFu);
}

// Globals (selector x 65536 + offset).
inline constexpr uint32_t kBsNoPaletteDevice = 0x1420'17A6;
inline constexpr uint32_t kBsIs16ColorDisplay = 0x1420'17A8;
inline constexpr uint32_t kBsMonochromeMode = 0x12D8'28FC;
inline constexpr uint32_t kBsHGodLogPalette = 0x1420'9964;
inline constexpr uint32_t kBsHGodPalette = 0x1420'9966;
inline constexpr uint32_t kBsStaticSystemColors = 0x12D0'0066;
inline constexpr uint32_t kBsStaticSystemColorsBytes = 80;
inline constexpr uint32_t kBsClut129Colors = 0x12B0'005A;
inline constexpr uint32_t kBsClut130Colors = 0x12B0'0082;
inline constexpr uint32_t kBsClut133Colors = 0x12B0'006E;
inline constexpr uint32_t kBsZanFonts = 0x1420'5484;
inline constexpr uint32_t kBsCurrentFontIndex = 0x12D8'0024;

// The movie player (SequencePlayer): field offsets.
inline constexpr uint32_t kBsPlayerPort = 0;    // far pointer to its WindowPort
inline constexpr uint32_t kBsPlayerClient = 4;  // left, top, right, bottom
inline constexpr uint32_t kBsPlayerOriginX = 12;
inline constexpr uint32_t kBsPlayerOriginY = 14;
inline constexpr uint32_t kBsPlayerScript = 16;  // far pointer
inline constexpr uint32_t kBsPlayerEntries = 20;
inline constexpr uint32_t kBsPlayerTick = 22;
inline constexpr uint32_t kBsPlayerPaletteCopy = 34;  // handle
// A WindowPort: the window handle first; the text word the text drawing
// compares with 24 at byte 18.
inline constexpr uint32_t kBsPortWindow = 0;
inline constexpr uint32_t kBsPortTextWord = 18;
// The master palette's LOGPALETTE block: a 4-byte header, then 236 entries.
inline constexpr uint32_t kBsLogPaletteHeader = 4;
inline constexpr uint32_t kBsLogPaletteMinBlock = 948;
// A script entry: operation, rectangle, first and last tick, p1..p4 and
// the far pointer to its run-time state.
inline constexpr uint32_t kBsEntryBytes = 30;
inline constexpr uint32_t kBsEntryRect = 2;
inline constexpr uint32_t kBsEntryFirst = 10;
inline constexpr uint32_t kBsEntryLast = 14;
inline constexpr uint32_t kBsEntryP1 = 18;
inline constexpr uint32_t kBsEntryState = 26;
// An off-screen port (GrPort).
inline constexpr uint32_t kBsGrPortWidth = 12;
inline constexpr uint32_t kBsGrPortHeight = 14;
inline constexpr uint32_t kBsGrPortRowBytes = 16;
inline constexpr uint32_t kBsGrPortPixels = 18;      // handle
inline constexpr uint32_t kBsGrPortColorTable = 20;  // handle
inline constexpr uint32_t kBsGrPortBitmap = 26;      // the port's device bitmap

// Return addresses of the calls the replica follows.
inline constexpr uint32_t kBsBirthStartSeek = 0x11E0'01AA;    // SeekSequence
inline constexpr uint32_t kBsBirthEndDestroy = 0x11E0'01E8;   // DestroySequencePlayer
inline constexpr uint32_t kBsBirthSkipCursor = 0x11E0'094E;   // SetGameCursor
inline constexpr uint32_t kBsMovieTextDraw = 0x10B0'1280;     // DrawTextInRect
inline constexpr uint32_t kBsMoviePictureRead = 0x10B0'0F45;  // GR_PicRead

// Entry addresses of the routines whose probes the replica follows.
inline constexpr uint32_t kBsSeekSequence = 0x10B0'005B;
inline constexpr uint32_t kBsDestroySequencePlayer = 0x10B0'0287;
inline constexpr uint32_t kBsAdvanceMovie = 0x10B0'0461;
inline constexpr uint32_t kBsSetGameCursor = 0x1098'096C;
inline constexpr uint32_t kBsDrawTextInRect = 0x1098'0ED1;
inline constexpr uint32_t kBsCreatePaletteFade = 0x10A8'0000;
inline constexpr uint32_t kBsApplyPaletteFadeLevel = 0x10A8'0228;
inline constexpr uint32_t kBsGrPicRead = 0x10B8'079D;
inline constexpr uint32_t kBsGrPortDataToBitmap = 0x10B8'0E36;
inline constexpr uint32_t kBsBirthMovieCallback = 0x11E0'091E;
