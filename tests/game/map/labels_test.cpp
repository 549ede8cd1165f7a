// City labels: which cities in view get one (the human's own, the foreign
// ones he has seen, never a city that is gone), where, at most 32; and which
// labels a clip redraws.
#include <gtest/gtest.h>

#include <string>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "platform/vm/vm_mem.h"
#include "tests/game/map/picture_kit.h"
#include "tests/game/tile_kit.h"

namespace labels_test_cpp {

constexpr int kHuman = 1;

struct Label {
    int city, x, y;
    bool operator==(const Label &) const = default;
};

class LabelsTest : public PictureTest {
  protected:
    void SetUp() override {
        PictureTest::SetUp();
        gv::g_humanPlayer = kHuman;
        gv::g_mapViewLeft = 10;
        gv::g_mapViewTop = 5;
    }
    // A city the human's known bits show.
    int city(int slot, int x, int y, int owner, int seen_size) {
        const CityRecord c = gv::g_cities[slot];
        c.status() = 0;
        c.x() = uint8_t(x);
        c.y() = uint8_t(y);
        c.owner() = int8_t(owner);
        c.size() = 4;
        c.knownSize() = uint8_t(seen_size);
        c.nameIndex() = uint8_t(slot);
        world.set_known(x, y, 0x01);
        return slot;
    }
    void collect(int x0, int y0, int x1, int y1) {
        call_c(kSite, CollectVisibleCityLabels, int16_t(x0), int16_t(y0), int16_t(x1), int16_t(y1));
    }
    static std::vector<Label> labels() {
        std::vector<Label> v;
        for (int i = 0; i < gv::g_cityLabelCount; ++i)
            v.push_back({gv::g_cityLabelCityIds[i], gv::g_cityLabelX[i], gv::g_cityLabelY[i]});
        return v;
    }
};

std::string labels_text_at(uint32_t at) {
    std::string s;
    for (char c; (c = char(mem_rd8(at))) != 0; at = fp_add(at, 1)) s += c;
    return s;
}

void PrintTo(const Label &l, std::ostream *os) {
    *os << "city " << l.city << " at " << l.x << "," << l.y;
}

TEST_F(LabelsTest, OwnCitiesAndSeenForeignCitiesGetALabelAtTheirSquare) {
    city(0, 12, 7, kHuman, 0);
    city(1, 13, 6, 3, 0);          // foreign, never seen: no label
    city(2, 11, 8, 3, 2);          // foreign, seen at size 2 (and maybe out of sight since)
    world.set_known(14, 9, 0x01);  // a city bit where no city stands (destroyed unseen)
    city(3, 30, 30, kHuman, 0);    // out of the range
    gv::g_mapScrollX = 4;
    gv::g_mapScrollY = 8;
    collect(10, 5, 15, 10);
    EXPECT_EQ(labels(), (std::vector<Label>{{2, 32 - 4, 96 - 8}, {0, 64 - 4, 64 - 8}}));
    // In the terrain-only view, none.
    gv::g_mapDrawMode = 1;
    collect(10, 5, 15, 10);
    EXPECT_TRUE(labels().empty());
}

TEST_F(LabelsTest, TheThirtyThirdCityGetsNoLabel) {
    int slot = 0;
    for (int x = 10; x < 17; ++x)
        for (int y = 5; y < 10; ++y) city(slot++, x, y, kHuman, 0);
    collect(10, 5, 17, 10);
    ASSERT_EQ(gv::g_cityLabelCount, 32);
    EXPECT_EQ(labels().back(), (Label{31, 6 * 32, 1 * 32}));
}

TEST_F(LabelsTest, AboveTheMapTheRowsKeepTheirPlaceInTheView) {
    // The view's top row is -3: map row 0 is the view's fourth row. The game
    // put its labels three rows too high.
    gv::g_mapViewTop = -3;
    city(0, 12, 0, kHuman, 0);
    city(1, 13, 2, kHuman, 0);
    collect(10, -3, 15, 2);
    EXPECT_EQ(labels(), (std::vector<Label>{{0, 64, 96}}));
    collect(10, -3, 15, 3);
    EXPECT_EQ(labels(), (std::vector<Label>{{0, 64, 96}, {1, 96, 160}}));
    // Rows past the map's last are not searched.
    city(2, 12, 49, kHuman, 0);
    collect(10, 45, 15, 60);
    EXPECT_EQ(labels(), (std::vector<Label>{{2, 64, 128}}));
}

TEST_F(LabelsTest, AClipRedrawsTheLabelsThatMeetIt) {
    city(0, 12, 7, kHuman, 0);
    city(1, 14, 9, kHuman, 0);
    const char name0[] = "Kestrel", name1[] = "Bray";
    mem_write_bytes(gv::g_cityNames[0].addr, name0, sizeof name0);
    mem_write_bytes(gv::g_cityNames[1].addr, name1, sizeof name1);
    collect(10, 5, 15, 10);
    ASSERT_EQ(gv::g_cityLabelCount, 2);
    std::vector<std::string> drawn;
    std::vector<std::vector<int16_t>> rects;
    watch(FR_DrawTextInRect, {4, 4, 2, 2}, [&](const uint32_t *a, int) {
        drawn.push_back(labels_text_at(a[0]));
        std::vector<int16_t> r;
        for (int i = 0; i < 4; ++i) r.push_back(int16_t(mem_rd16(fp_add(a[1], uint16_t(2 * i)))));
        rects.push_back(r);
        EXPECT_EQ(a[2], 33u);
        EXPECT_EQ(a[3], uint32_t(gv::g_egaToSystemColor[14]));
    });
    const uint32_t clip = block(8);
    // The labels go into the current port, the map's picture in the game.
    const TestPort port =
        new_port(make_pixels(640, 480, [](int, int) { return kBack; }), false, true);
    call_c(kSite, SetGrPort, port.addr());
    auto draw = [&](int16_t l, int16_t t, int16_t r, int16_t b) {
        drawn.clear();
        rects.clear();
        const RectRecord c{clip};
        c.left() = l;
        c.top() = t;
        c.right() = r;
        c.bottom() = b;
        call_c(kSite, DrawCityLabels, clip);
    };
    // The label of (12, 7): 300 x 20 under its square at (64, 64).
    draw(0, 0, 640, 480);
    EXPECT_EQ(drawn, (std::vector<std::string>{"Kestrel", "Bray"}));
    EXPECT_EQ(rects[0], (std::vector<int16_t>{64 - 134, 96, 64 + 166, 116}));
    // A square far right of the city still meets its label.
    draw(200, 96, 232, 128);
    EXPECT_EQ(drawn, (std::vector<std::string>{"Kestrel"}));
    draw(0, 0, 32, 32);
    EXPECT_TRUE(drawn.empty());
}

}  // namespace labels_test_cpp
