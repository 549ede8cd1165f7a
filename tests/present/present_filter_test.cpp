// The input filter: records by their input frame, the dispatch table and
// its defaults, counts limited to the room, unknown frames, and the presses
// the DOS pre-game sequencer hears of.
#include <vector>

#include "present/dos/dos_standins.h"
#include "present/present_core.h"
#include "present/present_filter.h"
#include "present/present_profile.h"
#include "tests/support/zan_test.h"

namespace present_filter_test_cpp {

HostEvent record(uint16_t type, uint8_t frame, int16_t x = 5) {
    HostEvent e;
    e.type = type;
    e.x = x;
    e.frame = frame;
    return e;
}

int32_t g_ring_calls = 0;
int32_t g_noted = 0;

class PresentFilter : public ZanTest {
  protected:
    void SetUp() override {
        ZanTest::SetUp();
        present_reset();
        present_input_set_dispatch(nullptr);
        g_standin_dos_filtered = g_standin_seq_presses = 0;
        g_ring_calls = g_noted = 0;
    }
    void TearDown() override {
        present_input_set_dispatch(nullptr);
        present_profile_register(1, nullptr);
        present_reset();
        ZanTest::TearDown();
    }
};

TEST_F(PresentFilter, RecordsGoWhereTheirFrameSays) {
    HostEvent out[16];
    // The screen's and the map view's frames pass unchanged.
    for (uint8_t frame : {0, 3}) {
        const HostEvent in = record(5, frame, 77);
        ASSERT_EQ(present_input_filter(&in, out, 16), 1);
        EXPECT_EQ(out[0].x, 77);
        EXPECT_EQ(out[0].frame, frame);
    }
    // Without DOS files a DOS frame's record still goes to the DOS
    // adaptation's filter (its default): a key passes as it is, a pointer
    // record passes in the play frame, whose points are the screen's, and
    // not over a whole DOS screen.
    const HostEvent dos = record(1, 1);
    ASSERT_EQ(present_input_filter(&dos, out, 16), 1);
    EXPECT_EQ(out[0].type, dos.type);
    EXPECT_EQ(g_standin_dos_filtered, 1);
    const HostEvent play_click = record(5, 2, 77);
    ASSERT_EQ(present_input_filter(&play_click, out, 16), 1);
    EXPECT_EQ(out[0].x, 77);
    const HostEvent scene_click = record(5, 1, 77);
    EXPECT_EQ(present_input_filter(&scene_click, out, 16), 0);
    EXPECT_EQ(g_standin_dos_filtered, 3);
    // A frame above 4 is dropped and counted; the table's setting clears the count.
    const HostEvent bad = record(1, 7);
    EXPECT_EQ(present_input_filter(&bad, out, 16), 0);
    EXPECT_EQ(present_input_unknown(), 1u);
    present_input_set_dispatch(nullptr);
    EXPECT_EQ(present_input_unknown(), 0u);
    // No room, no records.
    const HostEvent screen = record(1, 0);
    EXPECT_EQ(present_input_filter(&screen, out, 0), 0);
    // Nothing is released while no "dos" profile is registered.
    EXPECT_EQ(present_input_release(out, 16), 0);
}

TEST_F(PresentFilter, TheDispatchTableAndItsLimits) {
    InputDispatch d;
    d.filter = +[](const HostEvent *, HostEvent *, int32_t) { return 300; };
    d.ring = +[](const HostEvent *in, HostEvent *o, int32_t) {
        ++g_ring_calls;
        o[0] = *in;
        o[0].frame = 0;
        o[1] = o[0];
        o[1].type = 5;
        return 2;
    };
    d.release = +[](HostEvent *, int32_t, uint64_t) { return -4; };
    d.note = +[](const HostEvent *r) {
        ++g_noted;
        return r->type == 7 ? 1 : 0;
    };
    present_input_set_dispatch(&d);
    HostEvent out[16];
    const HostEvent dos = record(1, 2);
    EXPECT_EQ(present_input_filter(&dos, out, 16), 16);  // 300 for room 16
    const HostEvent ring = record(6, 4);
    EXPECT_EQ(present_input_filter(&ring, out, 16), 2);
    EXPECT_EQ(g_ring_calls, 1);
    EXPECT_EQ(out[1].type, 5);
    // The sequencer hears of the presses delivered, not of the record given.
    EXPECT_EQ(g_standin_seq_presses, 1);
    // The note is asked only while the "dos" profile is registered.
    const HostEvent right = record(7, 0);
    EXPECT_EQ(present_input_filter(&right, out, 16), 1);
    EXPECT_EQ(g_noted, 0);
    static const PresentProfile dos_profile = [] {
        PresentProfile p{};
        p.name = "dos";
        return p;
    }();
    present_profile_register(1, &dos_profile);
    EXPECT_EQ(present_input_filter(&right, out, 16), 16);  // noted: filtered as DOS input
    EXPECT_EQ(g_noted, 1);
    EXPECT_EQ(present_input_release(out, 16), 0);  // -4 counts as none
    InputDispatch more;
    more.release = +[](HostEvent *, int32_t, uint64_t) { return 99; };
    present_input_set_dispatch(&more);
    EXPECT_EQ(present_input_release(out, 5), 5);
    EXPECT_EQ(present_input_release(out, 0), 0);
}

// A poll asks the release step only while the note says it may give keys:
// in every state of the DOS slot, a step that would give keys is marked.
TEST_F(PresentFilter, TheReleaseStepIsMarkedReadyWheneverItCanGiveKeys) {
    static const PresentProfile dos_profile = [] {
        PresentProfile p{};
        p.name = "dos";
        return p;
    }();
    InputDispatch always;
    always.release = +[](HostEvent *, int32_t, uint64_t) { return 3; };
    present_input_set_dispatch(&always);
    HostEvent out[16];
    auto gives = [&] { return present_input_release(out, 16) > 0; };
    present_profiles_reset();
    EXPECT_FALSE(gives());
    EXPECT_EQ(g_release_ready, 0);
    present_profile_register(1, &dos_profile);
    EXPECT_TRUE(gives());
    EXPECT_EQ(g_release_ready, 1);
    present_profile_register(1, nullptr);
    EXPECT_FALSE(gives());
    EXPECT_EQ(g_release_ready, 0);
    present_profile_register(1, &dos_profile);
    present_profiles_reset();
    EXPECT_FALSE(gives());
    EXPECT_EQ(g_release_ready, 0);
}

TEST_F(PresentFilter, KeyAndLeftPressesAreToldToTheSequencer) {
    HostEvent out[16];
    const uint16_t types[] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (uint16_t t : types) {
        const HostEvent in = record(t, 0);
        present_input_filter(&in, out, 16);
    }
    EXPECT_EQ(g_standin_seq_presses, 2);  // the key down and the left press, not the right
}

}  // namespace present_filter_test_cpp
