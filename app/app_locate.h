// Locating the player's copy of the game's Windows edition: the folder given
// on the command line, a ZIP archive or a folder beside the program, the
// folder remembered in the settings; checking the pinned zan.exe (its size
// and SHA-256) in a folder or an archive.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/app_settings.h"

inline constexpr uint32_t kWinExeBytes = 832512;  // the pinned zan.exe
inline constexpr uint32_t kDosExeBytes = 305030;  // the pinned DOS ZAN.EXE
inline constexpr int kPlaceMax = 1024;            // folder buffers, terminator included
inline constexpr int kAltSoundSlots = 24;

// Where the program and its per-user files live.
struct ProgramPlaces {
    char exe_dir[kPlaceMax];       // the folder that holds the program
    char settings_dir[kPlaceMax];  // the settings folder; empty when none can be found
    char install_dir[kPlaceMax];   // the per-user folder for installed game files
    const char *music_sfx;         // the alternative-sound option text of the start options
};

// What locating found; zeroed by mac_locate at its start.
struct GameLocation {
    char data_dir[kPlaceMax];  // the Windows data folder
    int32_t dos_found;         // the DOS edition was found
    char dos_dir[kPlaceMax];   // its folder, or for an archive its path (display text)
    uint8_t *dos_zip;          // the DOS archive's bytes (kept for the run), or null
    uint32_t dos_zip_size;
    // The alternative sounds, read when they play (ams_read): a folder's file
    // of each slot, or an entry of an archive kept compressed, so that a large
    // set of music costs its compressed size at most.
    char *sound_files[kAltSoundSlots];  // the slot's file (std::malloc), or null
    uint8_t *sound_zip;                 // the sounds' archive bytes, or null
    uint32_t sound_zip_size;
    int32_t sound_entries[kAltSoundSlots];  // the slot's entry in that archive
    uint32_t sound_sizes[kAltSoundSlots];   // the slot's WAV bytes; 0: no sound
    int32_t sounds_found;                   // number of slots filled
};

extern ProgramPlaces g_where;
extern GameLocation g_found;

// The program's folder (the folder that holds the running executable,
// resolved): 0, or -1 when it cannot be had or is 1,024 bytes or longer.
int mac_exe_dir(char *out);
// Finds the Windows files, then the optional DOS edition and alternative
// sounds (app_locate_dos.h): 0, or -1 with the message for main's fatal box.
int mac_locate(const char *data_option, const char *dos_option, const ProgramPlaces *places,
               SettingsFile *cfg, GameLocation *loc, char *message, size_t size);
// Asks the player for the Windows files until a usable location is chosen
// (stored as windows_data) or the question is cancelled: 0, or -1 with the message.
int ask_windows(const ProgramPlaces *places, SettingsFile *cfg, GameLocation *loc, char *message,
                size_t size);
// Checks a folder of the Windows edition (dos 0) or the DOS edition (dos 1):
// it exists, is not the refused original folder, holds the pinned
// executable, and for the DOS edition every pinned file. 0, or -1 with a message.
int check_dir(const char *folder, int dos, char *message, size_t size);
// Takes a path the user or the settings gave: a folder, the edition's
// executable or a ZIP archive. 0 with the location filled, or -1 with a message.
int use_path(const char *path, int dos, const ProgramPlaces *places, GameLocation *loc,
             char *message, size_t size);
// 1 when the bytes are the pinned executable of the edition: its size, and
// its SHA-256 when the build pins one (a build without a pin says so once on
// standard error and checks the size only).
int exe_ok(const uint8_t *bytes, size_t size, int dos);
// Reads a whole file into a new buffer of size + 1 bytes (std::free):
// 0; -1 when it cannot be opened or read whole; -2 when it is larger than limit.
int read_file(const char *path, uint64_t limit, uint8_t **out, size_t *out_size);
// Frees the sound buffers and the DOS archive bytes and clears what they found.
void mac_found_free(GameLocation *loc);
