// One running copy per settings folder. The first copy holds an exclusive
// lock on "zan64.lock", describes itself in "zan64.owner" (process id,
// program path, the game's own message and caption for a second start) and
// listens on the Unix-domain socket "zan64.sock"; a second start shows the
// first copy's message, asks it over the socket to come to the front and
// ends. A process id is never signalled: it may belong to another program by now.
#pragma once

#include <cstddef>

#include "platform/host/host.h"

inline constexpr char kLockName[] = "zan64.lock";
inline constexpr char kOwnerName[] = "zan64.owner";
inline constexpr char kRaiseName[] = "zan64.sock";

// The lock file's descriptor while the lock is held, else -1.
extern int g_si_fd;

// Creates the settings folder, opens the lock file and takes the lock. 0: this
// is the first copy (or no lock could be had, and it runs unprotected); the
// owner file then says "<pid>\n<program path>\n\n\n" and the raise socket
// listens. 1: another copy holds the lock.
int si_take_lock(const char *settings_dir, const char *app_path);
// The second start: shows the first copy's message from the owner file (its
// program path when it runs from another folder, else the game's own message
// and caption when the first copy has written them), then asks it to come to
// the front. The caller ends the process with status 0.
void si_second_start(const char *settings_dir, const char *app_path);
// Rewrites the owner file with the game's message and caption (Windows-1252)
// once the executable is loaded; nothing while no lock is held.
void si_owner_complete(const char *settings_dir, const char *app_path, const char *message,
                       const char *caption);

// The first copy's side of the raise request: the listening socket (-1 when
// none), and the handler of waiting requests, which the native event pump
// calls when the socket is readable. It answers every waiting request from a
// process of the same user by calling the raise hook and gives their number.
int si_raise_fd();
int si_serve();
// What "come to the front" does (null: nothing).
void si_set_raise_hook(HostHook hook);
// Once the window exists: the host's event pump serves the socket, and a
// request brings the application and its window to the front.
void si_watch();
// Asks the copy that listens in the settings folder to come to the front:
// 0 when the request was delivered, -1 when nobody listens.
int si_ask_raise(const char *settings_dir);

// Releases the lock and the socket (tests; a process ends with them held).
void si_release();
