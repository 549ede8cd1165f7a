// Locating the two optional sources beside the Windows files: the player's
// copy of the DOS edition (for the DOS graphics) and alternative music and
// sound effects (WAV files played instead of the game's own of the same
// names). Both are looked for beside the program, in the settings and by
// asking; the DOS edition can also be located later from the menu.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/app_locate.h"
#include "res/zip.h"

// The DOS half of locating: 0 (with or without a DOS edition), or -1 with
// the message of a source that must be usable and is not.
int locate_dos_half(const char *dos_option, const ProgramPlaces *places, SettingsFile *cfg,
                    GameLocation *loc, char *message, size_t size);
// The sound half of locating: 0, or -1 when the sounds named on the command
// line cannot be used.
int locate_sound_half(const ProgramPlaces *places, SettingsFile *cfg, GameLocation *loc,
                      char *message, size_t size);
// The menu's question for the DOS edition: 1 when one was recorded, 0 when
// the player cancelled.
int mac_locate_dos_choose(const ProgramPlaces *places, SettingsFile *cfg);
// -1 with a message when the DOS folder and the data folder are the same
// folder (real paths compared without case), else 0.
int mac_dos_dir_ok(const char *dos_dir, const char *data_dir, char *message, size_t size);
// 0 when every required file of the pinned DOS set is present and unchanged,
// in the folder or in the archive under the prefix; -1 with a message.
int dos_files_ok(const char *folder, const ZipArchive *archive, const char *prefix,
                 int32_t prefix_len, const char *display, char *message, size_t size);
// Alternative sounds from a path the player gave (a WAV file stands for its
// folder) or from a folder or ZIP archive: 0 when at least one valid sound
// was loaded into the location, -1 with a message.
int ams_path(const char *path, GameLocation *loc, char *message, size_t size);
int ams_load(const char *path, GameLocation *loc, char *message, size_t size);
// Reads the alternative sound of the slot: 0 with a block of std::malloc (the
// caller frees it) holding a valid WAV, -1 when the slot has none or it can no
// longer be read.
int ams_read(const GameLocation *loc, int32_t slot, uint8_t **wav, uint32_t *size);
// Lets go of the alternative sounds (no slot filled).
void ams_forget(GameLocation *loc);
// 1 when the bytes are a WAV file of what a game sound can be
// (host_wav_check: RIFF/WAVE, PCM of 1 or 2 channels, 8 or 16 bits, 4,000
// to 48,000 Hz, at least one whole frame of sound, at most ten minutes).
int mac_wav_ok(const uint8_t *bytes, size_t size);

// The texts of the questions (for tests).
extern const char kDosQuestion[];
extern const char kSoundQuestion[];
extern const char kAskAgain[];
extern const char kDosPrompt[];
extern const char kSoundPrompt[];
