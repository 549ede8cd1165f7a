/*
 * Lets tests outlive a stop of the program and start from a known state. The hook throws
 * HostStopped where the program would have ended, and one reset function puts the headless backend
 * in place and resets the host modules. SetUp installs the hook and resets; TearDown resets again,
 * so that a test's changes do not carry over.
 */
#include "tests/support/zan_test.h"

#include "platform/headless/headless.h"
#include "platform/host/host_backend.h"
#include "platform/host/host_cursor.h"
#include "platform/host/host_dialogs.h"
#include "platform/host/host_files.h"
#include "platform/host/host_input.h"
#include "platform/host/host_menu.h"
#include "platform/host/host_present.h"
#include "platform/host/host_script.h"
#include "platform/host/host_sound.h"
#include "platform/host/host_time.h"
#include "platform/host/host_window.h"

// Keeps the text in a string of its own, so that the exception does not depend on s after the
// throw.
HostStopped::HostStopped(const HostStop &s)
    : std::runtime_error(s.kind == HostStopKind::Fault ? "fault: " + std::string(s.text)
                                                       : "exit " + std::to_string(s.status)),
      kind(s.kind),
      status(s.status),
      fault_kind(s.fault_kind),
      value(s.value),
      site(s.site),
      text(s.text) {}

namespace {
// Throwing keeps control from returning to the code that asked to stop.
void throw_stop(const HostStop &s) {
    throw HostStopped(s);
}
}  // namespace

void zan_install_stop_hook() {
    host_set_stop_hook(throw_stop);
}

void zan_reset_all() {
    // Cursors go back to the backend that made them, before it is replaced.
    host_cursor_reset();
    headless_reset();
    host_set_backend(&g_headless_backend);
    hm_set_settings_hook(nullptr);
    host_set_diag_hook(nullptr);
    host_set_trace(false);
    g_host_box = 0;
    g_pause_depth = 0;
    g_pause_at = 0;
    g_paused_us = 0;
    host_time_reset();
    host_input_reset();
    host_files_reset();
    host_window_reset();
    host_present_reset();
    host_menu_reset();
    host_sound_reset();
    host_dialogs_reset();
    host_script_reset();
}

void ZanTest::SetUp() {
    // Comes first, so that a stop raised during the reset already becomes an exception.
    zan_install_stop_hook();
    zan_reset_all();
}

void ZanTest::TearDown() {
    zan_reset_all();
}
