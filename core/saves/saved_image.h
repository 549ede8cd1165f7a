// The saved-game image: its sizes in the three layouts the loader takes,
// where its parts lie, and the check that every value the running game
// later uses as an index lies in its range before the image is walked.
#pragma once

#include <cstdint>

namespace saved_image {

// The image as written: the version word, the state, the map part.
inline constexpr uint32_t kImageBytes = 107194;
// The layout without the last state word (version word -1).
inline constexpr uint32_t kNoAltMaskImageBytes = 107192;
// The oldest layout: no version word, shorter names.
inline constexpr uint32_t kOldestImageBytes = 101856;
// Where the map part starts in each layout, and its size.
inline constexpr int32_t kStateBytes = 43194;
inline constexpr int32_t kNoAltMaskStateBytes = 43192;
inline constexpr int32_t kOldestStateBytes = 37856;
inline constexpr uint32_t kMapBytes = 64000;
// The version word written, and the one of the layout without the last
// state word.
inline constexpr int16_t kCurrentVersion = -2;
inline constexpr int16_t kNoAltMaskVersion = -1;
// The byte a coded image of exactly the oldest layout's size gets at its
// end: a record of one byte, which no decoder takes once the image is
// complete.
inline constexpr uint8_t kTrailingRecord = 0x01;

// Whether a decoded image of `size` bytes at the huge pointer `image` may be
// walked: its size agrees with its first word, and every value the game
// uses as an index (nations, governments, ranks, tribes, city and unit
// records, unit types, the replay log's length, wonder cities, spaceship
// cells, rates) lies in its range. Reads only.
bool image_is_sound(uint32_t image, uint32_t size);

}  // namespace saved_image
