// The common ground of the tests that open the GTK window in the test
// process: the backend on the X server that xvfb-run started (a test without
// one fails, or skips when the developer asks: the server is an oracle), the
// window served until a condition holds, and a frame shown and waited for
// until the server has it.
#pragma once

#include <gtk/gtk.h>

#include <cstdlib>
#include <functional>

#include "platform/gtk/gtk_backend.h"
#include "platform/host/host_backend.h"
#include "platform/host/host_input.h"
#include "platform/host/host_time.h"
#include "tests/support/oracle.h"

// Base is the fixture the test builds on (ZanTest, GdiTest). A derived
// SetUp calls this one first and goes on only while gtk_ready().
template <class Base>
class GtkWindowTest : public Base {
  protected:
    void SetUp() override {
        Base::SetUp();
        if (!gtk_ready()) return;
        setenv("GDK_BACKEND", "x11", 0);
        ZAN_REQUIRE_ORACLE(gtk_backend_open(), "an X display (the test runs under xvfb-run)",
                           "xvfb");
        gtk_backend_register();
        host_set_backend(&g_gtk_backend);
    }
    void TearDown() override {
        gtk_backend_destroy_window();
        Base::TearDown();
    }
    // False once the set-up failed or the test was skipped.
    static bool gtk_ready() {
        return !::testing::Test::HasFatalFailure() && !::testing::Test::IsSkipped();
    }

    using Serve = bool (*)(const std::function<bool()> &done);
    // Serves the window (sleeping on the host clock, which leaves the input
    // ring alone) until the condition holds; false after 5 seconds.
    static bool pump_until(const std::function<bool()> &done) {
        const uint64_t give_up = host_now_us() + 5'000'000;
        while (!done()) {
            if (host_now_us() > give_up) return false;
            host_sleep_until_us(host_now_us() + 10'000);
        }
        return true;
    }
    // Serves the window on the raw clock, taking and dropping the input it
    // receives, until the condition holds; false after `seconds`. Not
    // pump_until where host time stands still (a menu open) or must not be
    // waited on.
    static bool serve_until(const std::function<bool()> &done, int seconds = 5) {
        const int64_t give_up = g_get_monotonic_time() + int64_t{seconds} * 1'000'000;
        while (!done()) {
            if (g_get_monotonic_time() > give_up) return false;
            HostEvent e;
            while (host_poll_event(&e)) {
            }
            host_backend().wait_event(10'000);
        }
        return true;
    }
    // Runs show, which hands the window a frame, and serves the window until
    // GTK has drawn it and the X server has everything asked of it; false
    // when no drawing came.
    static bool show_frame(const std::function<void()> &show, Serve serve = pump_until) {
        const uint64_t before = gtk_backend_draws();
        show();
        if (!serve([&] { return gtk_backend_draws() > before; })) return false;
        gdk_display_sync(gdk_display_get_default());
        return true;
    }
};
