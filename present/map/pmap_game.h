// The places of the game's memory that the map presentation reads, as far
// addresses (selector x 65536 + offset), and the shapes of the records there.
// Read only through the guarded queries.
#pragma once

#include <cstdint>

// The map window and its view of the world.
inline constexpr uint32_t kPgMapWindowLocked = 0x12B0'0000;  // g_mapWindowLocked
inline constexpr uint32_t kPgMapWindowPort = 0x12B0'0004;    // g_mapWindowPort (its window first)
inline constexpr uint32_t kPgMapPortLeft = 0x12B0'000E;      // its port rectangle: left, top,
inline constexpr uint32_t kPgMapPortTop = 0x12B0'0010;       //   right, bottom
inline constexpr uint32_t kPgMapPortRight = 0x12B0'0012;
inline constexpr uint32_t kPgMapPortBottom = 0x12B0'0014;
inline constexpr uint32_t kPgWorldMapWindowPort = 0x12B0'001C;  // g_worldMapWindowPort
inline constexpr uint32_t kPgCityScreenMapMode = 0x1330'0000;   // g_cityScreenMapMode
inline constexpr uint32_t kPgMapDrawMode = 0x1330'400C;         // g_mapDrawMode
inline constexpr uint32_t kPgMapViewTop = 0x1330'400E;          // g_mapViewTop
inline constexpr uint32_t kPgMapViewLeft = 0x1330'4010;         // g_mapViewLeft
inline constexpr uint32_t kPgMapScrollY = 0x1408'00C4;          // g_mapScrollY
inline constexpr uint32_t kPgMapScrollX = 0x1408'00C6;          // g_mapScrollX
inline constexpr uint32_t kPgMapViewRows = 0x1408'00C8;         // g_mapViewRows
inline constexpr uint32_t kPgMapViewCols = 0x1408'00CA;         // g_mapViewCols
inline constexpr uint32_t kPgMapViewerMask = 0x1408'00CC;       // g_mapViewerZanMask
inline constexpr uint32_t kPgMapOffscreenPort = 0x12D8'4542;    // g_mapOffscreenPort
inline constexpr uint32_t kPgMapOffscreenDc = 0x12D8'455A;      // its device context
inline constexpr uint32_t kPgMapOffscreenBitmap = 0x12D8'455C;  // its bitmap
inline constexpr uint32_t kPgMapWindowData = 0x1420'485A;       // g_hMapWindowData
inline constexpr uint32_t kPgMapOffscreenWidth = 0x12D8'454E;   // the off-screen picture's width
inline constexpr uint32_t kPgMapOffscreenHeight = 0x12D8'4550;  //   and height

// The small overview map.
inline constexpr uint32_t kPgWorldMapWindowData = 0x1420'48FA;  // g_hWorldMapWindowData
inline constexpr uint32_t kPgSmMapViewFrame = 0x1420'B3CC;      // g_smMapViewFrame (4 words)
inline constexpr uint32_t kPgSmMapScale = 0x1410'0000;          // g_smMapScale
inline constexpr int32_t kPgWorldMapDataMin = 45;    // the window data block's least length
inline constexpr int32_t kPgWorldMapDataShown = 44;  // its visible flag

// The world.
inline constexpr uint32_t kPgScreenBuffer = 0x1420'B394;     // g_lpScreenBuffer (far pointer)
inline constexpr uint32_t kPgVisibility = 0x13E8'000A;       // g_tileVisibility
inline constexpr uint32_t kPgUnits = 0x1420'62FC;            // g_units
inline constexpr uint32_t kPgCities = 0x1420'54FC;           // g_cities
inline constexpr uint32_t kPgCityNames = 0x12D8'04DA;        // g_cityNames
inline constexpr uint32_t kPgHumanPlayer = 0x12D8'4300;      // g_humanPlayer
inline constexpr uint32_t kPgRevealAll = 0x12D8'4302;        // g_revealAll
inline constexpr uint32_t kPgRandomSeed = 0x13C0'0000;       // g_randomSeed
inline constexpr uint32_t kPgTerrainByColour = 0x12D8'0000;  // g_terrainByMapColor
inline constexpr uint32_t kPgDirDx = 0x12C8'0000;            // g_dirDX
inline constexpr uint32_t kPgDirDy = 0x12D0'0000;            // g_dirDY
inline constexpr uint32_t kPgUnitTypes = 0x1420'1A38;        // g_unitTypes
inline constexpr uint32_t kPgTerrainTypes = 0x1420'17D4;     // g_terrainTypes

// The tile pictures and the colours the map is drawn with.
inline constexpr uint32_t kPgMapSprites = 0x1420'9350;        // g_mapSprites
inline constexpr uint32_t kPgWholeTileShapes = 0x1420'98AE;   // g_wholeTileShapes
inline constexpr uint32_t kPgCoastShapes = 0x1420'95E2;       // g_coastShapes
inline constexpr uint32_t kPgRiverShapes = 0x1420'96AC;       // g_riverShapes
inline constexpr uint32_t kPgTerrainShapes = 0x1420'972E;     // g_terrainShapes
inline constexpr uint32_t kPgGrasslandShield = 0x1420'96AA;   // g_grasslandShieldShape
inline constexpr uint32_t kPgRoadRailShapes = 0x1420'96EC;    // g_roadRailShapes
inline constexpr uint32_t kPgUnexploredEdges = 0x1420'962A;   // g_unexploredEdgeShapes
inline constexpr uint32_t kPgCitizenShapes = 0x1420'95D0;     // g_citizenShapes
inline constexpr uint32_t kPgShapeTransparent = 0x12D8'44FB;  // g_shapeTransparentColor (byte)
inline constexpr uint32_t kPgIs16Colour = 0x1420'17A8;        // g_is16ColorDisplay
inline constexpr uint32_t kPgMonochrome = 0x12D8'28FC;        // g_monochromeMode
inline constexpr uint32_t kPgLightColours = 0x12D8'45CE;      // g_zanLightColor (8 bytes)
inline constexpr uint32_t kPgDarkColours = 0x12D8'45DE;       // g_zanDarkColor (8 bytes)
inline constexpr uint32_t kPgEgaToSystem = 0x12D8'45BE;       // g_egaToSystemColor (16 bytes)
inline constexpr uint32_t kPgEgaNearest = 0x12D8'45FE;        // g_egaNearestColors (16 bytes)
inline constexpr uint32_t kPgFonts = 0x1420'5484;             // g_zanFonts (words)
inline constexpr int32_t kPgMapFont = 17;                     // the map's label font
inline constexpr uint32_t kPgGodPalette = 0x1420'9964;        // g_hGodLogPalette
inline constexpr uint32_t kPgStaticColours = 0x12D0'0066;     // g_staticSystemColors (4 bytes each)
inline constexpr uint32_t kPgEraseBrush = 0x1420'995E;        // g_hEraseBrush

// Record sizes and fields.
inline constexpr int32_t kPgUnitSize = 12;
inline constexpr int32_t kPgUnitsPerNation = 128;
inline constexpr int32_t kPgNations = 8;
inline constexpr int32_t kPgUnitFlags = 0, kPgUnitX = 1, kPgUnitY = 2, kPgUnitType = 3;
inline constexpr int32_t kPgUnitGotoX = 6, kPgUnitSeenBy = 9, kPgUnitNext = 10;
inline constexpr int32_t kPgCitySize = 28;
inline constexpr int32_t kPgCityCount = 128;
inline constexpr int32_t kPgCityX = 4, kPgCityY = 5, kPgCityStatus = 6, kPgCitySizeField = 7;
inline constexpr int32_t kPgCityKnownSize = 8, kPgCityOwner = 11, kPgCityStored = 26;
inline constexpr int32_t kPgCityNameSize = 32;
inline constexpr int32_t kPgCityNameCount = 256;
inline constexpr int32_t kPgCityNameIndex = 22;
inline constexpr int32_t kPgUnitTypeSize = 22;
inline constexpr int32_t kPgUnitTypeCount = 28;
inline constexpr int32_t kPgTerrainTypeSize = 8;
inline constexpr int32_t kPgTerrainTypeCount = 24;
inline constexpr int32_t kPgVisibilityBytes = 4000;
inline constexpr uint8_t kPgNone = 0xFF;  // a free unit, an empty link, no goto
// Bits of a square's improvements (low half + 16 x high half of its layer bytes).
inline constexpr uint8_t kPgImpCity = 0x01, kPgImpIrrigation = 0x02, kPgImpMine = 0x04;
inline constexpr uint8_t kPgImpRoad = 0x08, kPgImpRail = 0x10, kPgImpFortress = 0x20;
inline constexpr uint8_t kPgImpPollution = 0x40;

// Probe channels (rows of the probe table) the map presentation follows.
inline constexpr uint16_t kPchProcessGameTurn = 47;
inline constexpr uint16_t kPchTileCacheInsert = 106;
inline constexpr uint16_t kPchTileCacheLookup = 107;
inline constexpr uint16_t kPchSetMapViewAndRedraw = 108;
inline constexpr uint16_t kPchDrawMapTile = 109;
inline constexpr uint16_t kPchDrawUnit = 110;
inline constexpr uint16_t kPchRedrawMapSquare = 112;
inline constexpr uint16_t kPchUpdateUnitSight = 153;
inline constexpr uint16_t kPchBlinkActiveUnit = 154;
inline constexpr uint16_t kPchDeleteUnit = 155;
inline constexpr uint16_t kPchAnimateUnitMove = 156;
inline constexpr uint16_t kPchRedrawMapRect = 185;
inline constexpr uint16_t kPchDrawTilesToPort = 187;
inline constexpr uint16_t kPchDrawCityLabels = 189;
inline constexpr uint8_t kProbeEntry = 1;
