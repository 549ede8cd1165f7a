// The host's dialogs: the file choice of the game's open and save (the DOS
// profile's save-slot screen when the visible profile offers one, else a
// native dialog listing the data folder's saved games), the question before
// a file is replaced, picking a file or folder, and the exit request that
// asks while a game runs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/host/host_event.h"

inline constexpr int32_t kSlotNameBytes = 13;
inline constexpr int32_t kSlotKeep = 1024;

// The name last chosen on the slot screen for saving (empty when none).
extern char g_slot_name[kSlotNameBytes];

// The slot screen of the visible graphics profile, installed by main (null
// entries: no slot screen). begin: 1 when the profile shows a slot screen for
// this choice; event: 1 a slot was chosen (its name in the choice, a buffer
// of kSlotChoiceBytes), -1 cancelled, else go on; tick: 2 when the screen is
// finished.
inline constexpr int32_t kSlotChoiceBytes = 64;
struct HostSlotSteps {
    int32_t (*begin)(int32_t save) = nullptr;
    int32_t (*event)(const HostEvent *record, void *choice) = nullptr;
    int32_t (*tick)() = nullptr;
    void (*end)() = nullptr;
};
void host_set_slot_steps(const HostSlotSteps *steps);  // null removes them

// The file name for the game's open (save 0) or save (save 1): 1 with an
// upper-case name of 1 to 12 printable characters in out (13 bytes at
// least), 0 when cancelled. Title Windows-1252 or empty; ext the default
// extension or empty. A scripted answer waiting (host_script_file_answer)
// answers at once, and nothing is shown.
int32_t host_choose_file(int32_t save, const char *title, const char *ext, char *out);
// A scripted answer to the next file choice (ZAN64_EVENTS "file"): a name as
// the player would type it, or a path whose folder is the data folder (its
// name is taken); empty cancels that choice. Answers wait in order, one for
// each choice. A saved game named so replaces its file without asking; an
// answer that names no file of the data folder is said on standard error and
// cancels the choice.
void host_script_file_answer(const char *answer);
// The scripted answers still waiting.
int32_t host_script_file_answers();
// 1 when the file may be replaced, 0 when not.
int32_t host_confirm_overwrite(const char *name);
// The panel that chooses one file or folder: 1 with its path in out, 0 when
// cancelled or when the path does not fit, -1 when no panel can be shown
// (a backend without one, or an automated run without a scripted answer):
// the questions that offer the panel then end as if declined. The mode is
// not used.
int32_t hm_pick(const char *message, int32_t mode, char *out, size_t size);
// Closing the window, Quit, a log-out and the exit key end the program here:
// ignored while a host dialog is open; while a game runs the player is asked
// first. Returns when the exit is refused or ignored.
void exit_request();

// A typed name as the game gets it: the UTF-8 text in Windows-1252 without
// loss, upper-cased, 1 to 12 bytes of 0x21 to 0x7E. True with it in out
// (13 bytes).
bool host_file_name_ok(const char *typed, char *out);
// The pattern that lists the saved games for a default extension.
void host_file_pattern(const char *ext, char *out, size_t size);

// For tests: no slot steps, no slot name, no scripted answers.
void host_dialogs_reset();
