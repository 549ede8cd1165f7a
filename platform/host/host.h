// Host core services: the zeroing allocator, the log line, the orderly exit,
// the fault report and the message boxes through which the host speaks to the
// player. Everything here runs on the program's one thread.
#pragma once

#include <cstdint>

// Exit statuses of the program.
inline constexpr int kExitStartup = 2;   // a failure at start-up
inline constexpr int kExitFault = 3;     // a fault of the emulated machine
inline constexpr int kExitNoMemory = 4;  // host memory exhausted

// Win16 MessageBox button identifiers answered by hm_message_box.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

// Number of the host's modal dialogs open now; quit requests are ignored while it is above 0.
extern int32_t g_host_box;

// A block of max(n, 1) zeroed bytes. On exhaustion: "Out of host memory." and exit status 4.
void *host_alloc(uint64_t n);
// Releases a block from host_alloc; null does nothing.
void host_free(void *block);
// Writes the text and a line feed to standard error; null writes an empty line.
void host_log(const char *text);
// The same for a line that follows the emulation's course (a dialog made, a
// window activated) rather than telling the user something: written only
// while tracing is on. Tracing also writes the presentation's diagnostics
// at an ordinary exit (a fault always writes them). Off at start; the
// program turns it on when ZAN64_TRACE is set.
void host_trace(const char *text);
void host_set_trace(bool on);
bool host_tracing();
// Saves the settings (once a window exists), writes the presentation
// diagnostics, closes the data-folder files and ends the process.
[[noreturn]] void host_exit(int status);
// Ends the process at once with the status: no settings saved, no
// diagnostics, files not closed (the scripted quit).
[[noreturn]] void host_end_now(int status);
// Shows the fault box (its text also on standard error when the box is in
// a window), writes the diagnostics, closes the files, exit status 3.
[[noreturn]] void host_fault(int32_t kind, uint32_t value, uint32_t site, const char *text);
// A warning alert with one "OK" button; title and message are Windows-1252.
void host_message(const char *title, const char *message);
// A modal alert styled and buttoned by a Win16 MessageBox style; text and
// caption are UTF-8 (Windows-1252 when not valid UTF-8). Answers IDOK, IDCANCEL, IDYES or IDNO.
int hm_message_box(const char *text, const char *caption, int32_t style);

// Hooks installed by the layers above the host: the settings saver (main's,
// called after the window moved or changed size or full screen, and by
// host_exit once a window exists), and the writer of the presentation
// diagnostics that the fault path calls, and an ordinary exit while tracing.
using HostHook = void (*)();
extern HostHook g_settings_hook;
void hm_set_settings_hook(HostHook hook);
void host_set_diag_hook(HostHook hook);

// How the process ends. The default ends it with the status; tests install a
// hook that throws, so a fault or an exit becomes an exception they can catch.
enum class HostStopKind { Exit, Fault, NoMemory };
struct HostStop {
    HostStopKind kind = HostStopKind::Exit;
    int status = 0;  // process exit status
    int32_t fault_kind = 0;
    uint32_t value = 0;
    uint32_t site = 0;
    const char *text = "";  // the fault's text (not the formatted box)
};
using HostStopHook = void (*)(const HostStop &stop);
// Installs the hook (null restores the default). The hook runs after the
// diagnostics and the closing of files, just before the process would end.
void host_set_stop_hook(HostStopHook hook);
