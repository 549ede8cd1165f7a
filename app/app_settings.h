// The settings file "zan64.cfg" in the per-user settings folder: lines of a
// name, "=" and a value, and every other line carried through each rewrite
// byte for byte. Loaded once at start-up; rewritten whole and atomically (a
// temporary file, flushed to disk, renamed over the old one) whenever a
// choice is saved.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/app_files.h"

inline constexpr int kCfgMaxSettings = 64;  // named settings at most
inline constexpr int kCfgNameMax = 31;      // longest name
inline constexpr int kCfgValueMax = 1039;   // longest value a setting reads as
inline constexpr int kCfgPathMax = 1039;    // longest path of the file
// Longest file read: the 64 KiB a settings file is meant to stay within,
// plus room for every setting the program can add or lengthen past that (64
// lines of the longest name and value), plus a final line feed. A save never
// writes more, so what a save wrote always loads again.
inline constexpr int kCfgTextMax = 65536;
inline constexpr int kCfgFileMax =
    kCfgTextMax + kCfgMaxSettings * (kCfgNameMax + 1 + kCfgValueMax + 1) + 1;
inline constexpr int kSettingsDirMax = 1023;  // longest settings or install folder

// One line of the file. A setting has a name; a line without one (comment,
// blank line, anything that is not "name=value") is kept as it was read.
struct SettingsEntry {
    std::string name;   // empty for a kept line
    std::string value;  // the bytes after the first "=", or the whole kept line
    // Whether the value reads as text: 1 to 1,039 bytes of well-formed UTF-8
    // (or empty). A value that does not still goes back to the file unchanged.
    bool readable = true;
};

struct SettingsFile {
    std::string path;  // "<folder>/zan64.cfg"; empty: nothing is ever written
    std::vector<SettingsEntry> entries;
    // A file that could not be read and could not be kept aside either:
    // nothing is written over it in this run.
    bool saves_refused = false;
};

// The settings of this run (main loads them once).
extern SettingsFile g_cfg;

// The settings folder: $ZAN64_SETTINGS_DIR when it begins with "/", else
// $XDG_CONFIG_HOME/zan64 when that begins with "/", else <home>/.config/zan64
// with the home from $HOME (when set and not empty it must begin with "/") or
// the account record. 0 with the folder, or -1 with `out` empty (size 0, no
// home, or it does not fit). The folder is not created here.
int mac_user_root(char *out, size_t size);
// The per-user folder that holds installed game files: the settings folder
// when $ZAN64_SETTINGS_DIR names one, else $XDG_DATA_HOME/zan64 when that
// begins with "/", else <home>/.local/share/zan64. 0 or -1 as above.
int mac_install_root(char *out, size_t size);

// Clears the settings and reads "<folder>/zan64.cfg". With no folder, or a
// path too long, the path stays empty and nothing is read. A missing or
// empty file leaves the settings empty (the path stays set, so a later save
// creates the file). A file that is there but cannot be read (larger than
// kCfgFileMax bytes, not a regular file, unreadable) is never written over:
// it is kept aside as "zan64.cfg.bad" (or ".bad.1" to ".bad.9" when that
// name is taken), which standard error tells once, and the settings start
// empty; when it cannot be moved aside, the run saves nothing (said too).
void mac_cfg_load(SettingsFile *cfg, const char *folder);
// The same from the file's text (cleared first; the path is left alone).
void mac_cfg_parse(SettingsFile *cfg, const char *text, size_t size);
// The file's text for the settings: every entry in order, one line each.
std::string mac_cfg_text(const SettingsFile *cfg);
// The value of the first setting of that name, "" when it does not read as
// text, or null when there is none.
const char *mac_cfg_get(const SettingsFile *cfg, const char *name);
// Sets a value: an existing setting keeps its place, a new one is appended.
// -1 (nothing changed) for a name that is empty, longer than 31 bytes or has
// a byte outside letters, digits, "_" and "."; a value of 1,040 bytes or more
// or with a line feed or carriage return; or a new name when 64 settings exist.
int mac_cfg_set(SettingsFile *cfg, const char *name, const char *value);
// Removes every setting of that name; gives how many were removed.
int mac_cfg_unset(SettingsFile *cfg, const char *name);
// 1 for "1", 0 for "0", -1 when missing or anything else.
int mac_cfg_flag(const SettingsFile *cfg, const char *name);
// Sets "1" for a non-zero flag, else "0".
int mac_cfg_set_flag(SettingsFile *cfg, const char *name, int flag);
// Removes the older keys `aspect` and `aspect_320x200`; then, for a value not
// negative, sets the flag `aspect_4_3`.
void mac_cfg_set_aspect(SettingsFile *cfg, int value);
// For a value not negative, sets the flag `aspect_play_4_3`.
void mac_cfg_set_aspect_play(SettingsFile *cfg, int value);
// Writes the whole file atomically, every entry the settings hold: 0, or -1
// (the old file untouched and the temporary file removed) when there is no
// path, saves are refused for the run, the text would be larger than
// kCfgFileMax bytes (which a load would not read), the folder cannot be
// created, or a write, flush or rename fails. The first failure after a
// success (or at the first save) says so on standard error; the failures
// that follow it are not repeated.
int mac_cfg_save(const SettingsFile *cfg);

// For tests: the function that moves the written temporary file over the
// settings file (null: rename(2)).
using CfgRenameFn = MoveFn;
void mac_cfg_set_rename(CfgRenameFn fn);
