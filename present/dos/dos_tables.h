// The data tables inside the DOS edition's executable: menu and setup texts,
// nation colours, tribe and unit records, portrait positions and more, each
// named in the registry pdos_tables and found at a fixed address of the
// unpacked root image, of an overlay or of the graphics driver image, and
// checked against its shape when the asset set opens.
#pragma once

#include <cstdint>

#include "present/dos/dos_exe.h"

// The root image: the automatic data segment (DGROUP) from 176144 (segment
// 2B01h) to the image's end, its initialised part 27440 bytes; the far data
// segments below it from 155712.
inline constexpr uint32_t kDosRootBytes = 203584;
inline constexpr uint32_t kDosDgroupAt = 176144;
inline constexpr uint16_t kDosDgroupSegment = 0x2B01;
inline constexpr uint32_t kDosDgroupInit = kDosRootBytes - kDosDgroupAt;
inline constexpr uint32_t kDosFarDataAt = 155712;

inline constexpr int32_t kDosTables = 104;  // rows 0..103; row 101 holds no table
inline constexpr uint32_t kDosTableCountMax = 65536;
inline constexpr uint32_t kDosTableElementMax = 256;
inline constexpr uint32_t kDosTableStringMax = 4096;

enum DosSpace : uint8_t { kSpaceRoot = 1, kSpaceOverlay = 2, kSpaceDriver = 3 };
enum DosElement : uint8_t {
    kElemBytes = 1,
    kElemWords = 2,
    kElemString = 3,
    kElemStrings = 4,
    kElemPointers = 5,
    kElemBytes6 = 6,  // read like bytes
    kElemBytes7 = 7,  // read like bytes, elements of at least 2
};
enum DosShape : uint8_t { kShapePlain = 0, kShapeEndsFFFF = 1, kShapeGroups = 2, kShapeRange = 3 };
// Flag bit 0: the segment field is the DGROUP offset of a relocated segment word.
inline constexpr uint8_t kTableSegmentWord = 1;

struct DosTableRow {
    uint8_t space;  // DosSpace; 0 for the row without a table
    uint8_t overlay;
    uint8_t kind;   // DosElement
    uint8_t shape;  // DosShape
    uint16_t segment;
    uint16_t offset;
    uint32_t count;
    uint32_t element_size;
    uint32_t max_string;
    uint8_t flags;
    uint16_t low;   // group count or the lowest value
    uint16_t high;  // group size or the highest value
    const char *name;
};

extern const DosTableRow pdos_tables[kDosTables];

enum DosTable : int32_t {
    kTabZanMainColour = 0,
    kTabZanSecondColour = 1,
    kTabBirthCycle = 2,
    kTabBirthSchedule = 3,
    kTabTitleMenu = 4,
    kTabTextTokens = 5,
    kTabReportCaptions = 6,
    kTabIconpgAdvance = 7,
    kTabIconpgUnit = 8,
    kTabIconpgTerrain = 9,
    kTabDrvDefaultPalette = 10,
    kTabSetupDifficulty = 11,
    kTabSetupCompetition = 12,
    kTabSetupZans = 13,
    kTabSetupTribe = 14,
    kTabSetupTribeSep1 = 15,
    kTabSetupTribeSep2 = 16,
    kTabSetupPlural = 17,
    kTabTribeRecords = 18,
    kTabNameLeader = 19,
    kTabNameTribe = 20,
    kTabInitSection = 21,
    kTabInitSep = 22,
    kTabInitBreak = 23,
    kTabInitRoads = 24,
    kTabAdvanceNames = 25,
    kTabCustomLand = 26,
    kTabCustomTemp = 27,
    kTabCustomClimate = 28,
    kTabCustomAge = 29,
    kTabCustomHelpLand = 30,
    kTabCustomHelpTemp = 31,
    kTabCustomHelpClimate = 32,
    kTabCustomHelpAge = 33,
    kTabHelpPrefix = 34,
    kTabFameText = 35,
    kTabFameRanks = 36,
    kTabFamePop = 37,
    kTabSlLoadHead = 38,
    kTabSlText = 39,
    kTabSlSaveHead = 40,
    kTabUnitEndTurn = 41,
    kTabUnitVeteran = 42,
    kTabUnitMore = 43,
    kTabMenuTitles = 44,
    kTabMenuGame = 45,
    kTabMenuOptions = 46,
    kTabMenuAdvisors = 47,
    kTabMenuWorld = 48,
    kTabMenuPedia = 49,
    kTabMenuOrders = 50,
    kTabMenuReplay = 51,
    kTabTerrainByColour = 52,
    kTabTerrainNames = 53,
    kTabPalaceWidths = 54,
    kTabPalaceYofs = 55,
    kTabPalacePrompt = 56,
    kTabPalaceSelect = 57,
    kTabCityPop = 58,
    kTabCityTabs = 59,
    kTabCityPanel = 60,
    kTabCityMapDx = 61,
    kTabCityMapDy = 62,
    kTabCityNone = 63,
    kTabImprRecords = 64,
    kTabSpaceParts = 65,
    kTabSpaceLaunch = 66,
    kTabReplayMenu = 67,
    kTabSpaceSection = 68,
    kTabSpace2Section = 69,
    kTabBoxRates = 70,
    kTabBoxQuit = 71,
    kTabBoxRevSection = 72,
    kTabWonderRects = 73,
    kTabDirDx = 74,
    kTabDirDy = 75,
    kTabCityAnimDx = 76,
    kTabCityAnimDy = 77,
    kTabLeaderFont = 78,
    kTabLeaderFaceX = 79,
    kTabLeaderFaceY = 80,
    kTabLeaderAttendX = 81,
    kTabLeaderAttendY = 82,
    kTabLeaderPortrait = 83,
    kTabLeaderSlotX = 84,
    kTabProdTexts = 85,
    kTabProdMore = 86,
    kTabHelpAvailable = 87,
    kTabBuyTexts = 88,
    kTabStackVeteran = 89,
    kTabCityNamePrompt = 90,
    kTabUnitRecords = 91,
    kTabReportSuffix = 92,
    kTabScienceTexts = 93,
    kTabPediaTexts = 94,
    kTabPediaConcepts = 95,
    kTabTerrainRecords = 96,
    kTabTerrainRules = 97,
    kTabNewsOrnament = 98,
    kTabNewsPress = 99,
    kTabDiscoveryTexts = 100,
    kTabNoteTitle = 102,
    kTabSaleTexts = 103,
};

// The images a table may lie in: the root, the executable file with its
// overlay table (none for the unpacked form's absent overlays), the driver.
struct DosImages {
    const UnpackedImage *root;
    const uint8_t *exe;
    uint32_t exe_length;
    const OverlayRecord *overlays;  // kDosOverlays + 1 records
    const uint8_t *driver;
    uint32_t driver_length;
};

// 1 when the row's table was found and passed its checks (its bytes and
// length set), else 0 with the reason.
int32_t pdos_table_resolve(const DosTableRow *row, const DosImages *images, const uint8_t **bytes,
                           uint32_t *length, const char **reason);
// The n-th string of a table of kind 3, 4 or 5, none past its count.
const char *pdos_table_string(const DosTableRow *row, const DosImages *images, const uint8_t *table,
                              uint32_t n, uint32_t *length);
