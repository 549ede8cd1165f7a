/*
 * Translates squares, terrain types and improvement bits into bytes of one 320 by 200 buffer
 * reached through MapTest's static functions. Single squares go through the bounds-checked read
 * and write, while clear replaces the whole buffer. The bounds are the buffer's, not the map's, so
 * a column of 80 or more lands in a neighbouring layer.
 */
#include "tests/game/map/picture_kit.h"

#include <vector>

#include "core/gen/seg/zan_game.h"

namespace {

constexpr int kPictureBufferWidth = 320;
constexpr int kPictureBufferHeight = 200;
constexpr int kPictureColumns = 80;
constexpr int kPictureRows = 50;
constexpr int kPictureLowHalf = 100;
constexpr int kPictureHighHalf = 150;
constexpr int kPictureOccupancy = 160;
constexpr uint8_t kPictureUnitsHere = 8;

}  // namespace

uint8_t PictureWorld::read(int x, int y) {
    if (x < 0 || x >= kPictureBufferWidth || y < 0 || y >= kPictureBufferHeight) return 0;
    return MapTest::layer(x, y);
}

void PictureWorld::write(int x, int y, uint8_t v) {
    if (x < 0 || x >= kPictureBufferWidth || y < 0 || y >= kPictureBufferHeight) return;
    MapTest::set_layer(x, y, v);
}

int PictureWorld::terrain(int x, int y) {
    return MapTest::rules().type(read(x, y));
}

void PictureWorld::set_terrain(int x, int y, int type) {
    write(x, y, MapTest::code_of(int16_t(type)));
}

void PictureWorld::fill_terrain(int type) {
    for (int y = 0; y < kPictureRows; ++y)
        for (int x = 0; x < kPictureColumns; ++x) set_terrain(x, y, type);
}

// Each half fills its own byte: 0xA5 stores 5 in the low layer and 10 in the high one, and real()
// gives back 10 * 16 + 5. Bits above 0xFF would not survive as a half.
void PictureWorld::set_real(int x, int y, int bits) {
    write(x, y + kPictureLowHalf, uint8_t(bits & 15));
    write(x, y + kPictureHighHalf, uint8_t(bits >> 4));
}

void PictureWorld::set_known(int x, int y, int bits) {
    write(x + kPictureColumns, y + kPictureLowHalf, uint8_t(bits & 15));
    write(x + kPictureColumns, y + kPictureHighHalf, uint8_t(bits >> 4));
}

void PictureWorld::mark_units(int x, int y, int nation) {
    // Replaces the whole byte; nation 3 gives 3 | 8 = 11. The nation must stay below 8 to keep
    // clear of the flag.
    write(x + kPictureOccupancy, y, uint8_t(nation | kPictureUnitsHere));
}

void PictureWorld::clear() {
    MapTest::set_layers(std::vector<uint8_t>(kPictureBufferWidth * kPictureBufferHeight));
}

void PictureTest::SetUp() {
    MapTest::SetUp();
    free_all_slots();
}

int PictureTest::special(int terrain, int x, int y) {
    return call_c(kSite, HasSpecialResource, int16_t(terrain), int16_t(x), int16_t(y));
}

void PrintTo(const GameCall &c, std::ostream *os) {
    *os << c.name << "(" << std::hex;
    for (size_t i = 0; i < c.args.size(); ++i) *os << (i ? ", " : "") << "0x" << c.args[i];
    *os << ")" << std::dec;
}
