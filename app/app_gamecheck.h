// The check of the game files beside zan.exe that the game reads as it
// starts: the five resource files, its font file and its sounds. It runs
// after zan.exe is loaded and before the game's first statement, so that a
// damaged, truncated, missing or oversized file is refused with its name and
// what is wrong (a fatal start-up message, status 2) instead of stopping the
// game's own code part-way. What it asks of a resource file is what the
// game's reader of the files, its string lists and its pictures rely on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The names of the files, as the loaded zan.exe's data segment gives them.
inline constexpr int kGameResourceFiles = 5;
struct GameFileNames {
    std::string resources[kGameResourceFiles];  // ZanData0.rsc to ZanData4.rsc
    std::string font;                           // the game's font file
    std::string font_prefix;                    // the first characters of its faces' names
    std::vector<std::string> sounds;            // the game's sound files
    std::vector<int16_t> movie_pictures;        // the pictures its movies load, each once
};
// The names from the data segment of the loaded zan.exe.
void startup_game_file_names(GameFileNames *names);

// The bounds a resource file of the game keeps. The game reads the first
// 1,500,000 bytes whole and takes its index from there; each index entry
// becomes a block of the emulated heap, of which the whole game has about
// 3,400; each resource's data become one block of the heap's 16 MB; no
// picture is larger than the largest screen.
inline constexpr uint32_t kResourceImageBytes = 1'500'000;
inline constexpr uint32_t kResourceIndexNodesMax = 2048;  // types and entries of all five files
inline constexpr uint32_t kResourceDataMax = 4u << 20;
inline constexpr uint32_t kPictureMaxWidth = 2726;
inline constexpr uint32_t kPictureMaxHeight = 1600;
inline constexpr uint8_t kPictureMaxCodeSize = 10;
// The sprite sheet the game cuts its shapes from while its title is up: its
// cuts reach x 1472 and y 192.
inline constexpr int16_t kSpriteSheetPicture = 200;
inline constexpr uint32_t kSpriteSheetMinWidth = 1472;
inline constexpr uint32_t kSpriteSheetMinHeight = 192;
// The string lists whose strings the game copies into slots of 32 bytes
// (31 characters and the terminator) as it starts: the list and how many of
// its strings.
struct NameListRule {
    int16_t list;
    int32_t strings;
};
inline constexpr NameListRule kNameLists[] = {{135, 256}, {143, 8}, {144, 8}, {145, 8}, {146, 13}};
inline constexpr uint32_t kNameSlotChars = 31;
// The faces of the game's font file whose names begin with its prefix.
inline constexpr int kGameFontFacesMin = 21;

// What the check of one resource file found in it.
struct ResourceFileSummary {
    uint32_t nodes = 0;  // the index entries the game makes of it (types and references)
    bool has_sprite_sheet = false;
    uint32_t sheet_width = 0, sheet_height = 0;
    std::vector<int16_t> pictures;  // the pictures it holds
};
// Checks one resource file's bytes as the game reads them: 0 with the
// summary; -1 with what is wrong in `why` (the end of a sentence that
// begins "<file> is damaged: ", such as "its string list 139 runs past its
// end").
int startup_check_resource_file(const uint8_t *bytes, size_t size, ResourceFileSummary *summary,
                                char *why, size_t why_size);

// Checks the game's files in the data folder: 0, or -1 with the message
// naming the file and what is wrong. Every picture the game's movies load
// must be in one of the resource files: the movie player draws from the
// picture it asked for without asking whether it came. A sound that is missing is said once
// on standard error (the game plays nothing in its place); one that is
// there must be a sound the game can play.
int startup_check_game_files(const char *data_dir, const GameFileNames &names, char *message,
                             size_t size);
