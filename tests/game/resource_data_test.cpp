// The resource files' share of the synthetic game data, re-read without the
// generator's structures: the files' maps walked from their bytes, the string
// lists, and every picture's code decoded by a plain reference decoder and by
// ImageMagick, both compared with the generator's canvas. Our LZW encoder is
// held to ImageMagick as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <set>

#include "tests/fixtures/fame_file.h"
#include "tests/fixtures/game_data.h"
#include "tests/fixtures/game_data/rsc_labels.h"
#include "tests/fixtures/game_folder.h"
#include "tests/fixtures/resource_content.h"
#include "tests/fixtures/rsc_writer.h"
#include "tests/fixtures/znpc_writer.h"
#include "tests/game/gif_oracle.h"
#include "tests/game/lzw_reference.h"
#include "tests/support/oracle.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zan_test.h"

namespace resource_data_test_cpp {

// A deterministic pseudo-random picture of n colours, with runs so that
// strings grow.
std::vector<uint8_t> noisy_pixels(size_t count, uint32_t colors, uint32_t seed) {
    std::vector<uint8_t> v(count);
    uint32_t s = seed;
    for (size_t i = 0; i < count; ++i) {
        s = s * 1103515245u + 12345u;
        v[i] = (s >> 24) % 4 == 0 ? static_cast<uint8_t>((s >> 8) % colors) : (i ? v[i - 1] : 0);
    }
    return v;
}

std::vector<Rgb> palette(uint32_t n) {
    std::vector<Rgb> p;
    for (uint32_t k = 0; k < n; ++k)
        p.push_back({static_cast<uint8_t>(k * 7 + 3), static_cast<uint8_t>(k * 13),
                     static_cast<uint8_t>(255 - k)});
    return p;
}

// The RGB bytes of pixels under colours.
std::vector<uint8_t> rgb_of(const std::vector<uint8_t> &pixels, const std::vector<Rgb> &colors) {
    std::vector<uint8_t> v;
    v.reserve(pixels.size() * 3);
    for (uint8_t p : pixels) v.insert(v.end(), colors[p].begin(), colors[p].end());
    return v;
}

class ResourceDataTest : public ZanTest {
  protected:
    TempDir dir;

    // ImageMagick's pixels of the coded data as a GIF, as RGB bytes.
    void magick_decodes(uint16_t w, uint16_t h, const std::vector<Rgb> &colors, int code_size,
                        const std::vector<uint8_t> &coded, std::vector<uint8_t> *rgb) {
        dir.write("x.gif", gif_file(w, h, colors, code_size, coded));
        std::string error;
        ASSERT_TRUE(magick_rgb(dir.at("x.gif"), rgb, &error)) << error;
    }
};

// ---- Our encoder --------------------------------------------------------

TEST_F(ResourceDataTest, ImageMagickDecodesWhatOurEncoderWrites) {
    ZAN_REQUIRE_PROGRAM("convert", "imagemagick");
    struct Case {
        const char *what;
        uint16_t w, h;
        uint32_t colors;
        int code_size;
        LzwOptions options;
    };
    const Case cases[] = {
        {"two colours, the smallest code", 37, 11, 2, 2, {}},
        {"16 colours in sub-blocks of 7 bytes", 64, 40, 16, 4, {false, 7}},
        {"256 colours, the table filled and cleared many times", 300, 220, 256, 8, {}},
        {"more than 64 KiB of pixels, strings kept inside each 64 KiB", 400, 300, 64, 6, {}},
        {"more than 64 KiB of pixels, strings allowed across", 400, 300, 64, 6, {true, 255}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> pixels = noisy_pixels(size_t{c.w} * c.h, c.colors, c.w);
        const std::vector<Rgb> colors = palette(c.colors);
        std::vector<uint8_t> rgb;
        magick_decodes(c.w, c.h, colors, c.code_size, lzw_encode(pixels, c.code_size, c.options),
                       &rgb);
        EXPECT_EQ(rgb, rgb_of(pixels, colors));
    }
}

TEST_F(ResourceDataTest, OurEncoderKeepsStringsInsideEach64KiBUnlessAllowed) {
    // One colour: every string grows as long as it can, so without the rule
    // strings would cross every 64 KiB boundary.
    const std::vector<uint8_t> flat(300000, 1);
    const Decoded kept = reference_decode(lzw_encode(flat, 2), 2);
    ASSERT_TRUE(kept.ok);
    EXPECT_EQ(kept.pixels, flat);
    EXPECT_TRUE(std::none_of(kept.spans.begin(), kept.spans.end(), crosses_64k));
    const Decoded crossing = reference_decode(lzw_encode(flat, 2, {true, 255}), 2);
    ASSERT_TRUE(crossing.ok);
    EXPECT_EQ(crossing.pixels, flat);
    EXPECT_TRUE(std::any_of(crossing.spans.begin(), crossing.spans.end(), crosses_64k));
}

// ---- The generated files, re-read -------------------------------------------

struct Ref {
    std::string type;
    uint16_t id;
    std::string name;
    std::vector<uint8_t> data;
};

uint32_t be(const std::vector<uint8_t> &f, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | f.at(at + static_cast<size_t>(i));
    return v;
}

// Walks a file's map from its bytes; every place the game's image reader
// reads must lie inside its first 1,500,000 bytes.
std::vector<Ref> walk(const std::vector<uint8_t> &f) {
    constexpr uint32_t kImage = 1500000;
    std::vector<Ref> refs;
    const uint32_t data_at = be(f, 0, 4);
    const uint32_t map = be(f, 4, 4);
    EXPECT_EQ(be(f, map + 24, 2), 28u) << "the type list begins with the count word";
    const uint32_t names = map + be(f, map + 26, 2);
    const uint32_t types = be(f, map + 28, 2);
    EXPECT_LT(map + 30, kImage);
    for (uint32_t t = 0; types != 0xFFFF && t <= types; ++t) {
        const size_t e = map + 30 + 8 * t;
        const std::string code(f.begin() + static_cast<long>(e),
                               f.begin() + static_cast<long>(e + 4));
        const uint32_t n = be(f, e + 4, 2);
        const uint32_t list = map + 28 + be(f, e + 6, 2);
        for (uint32_t k = 0; n != 0xFFFF && k <= n; ++k) {
            const size_t r = list + 12 * k;
            EXPECT_LT(r + 12, kImage);
            Ref ref{code, static_cast<uint16_t>(be(f, r, 2)), "", {}};
            const int16_t name_at = static_cast<int16_t>(be(f, r + 2, 2));
            if (name_at != -1) {
                const size_t at = names + static_cast<uint16_t>(name_at);
                EXPECT_LT(at + 1 + f.at(at), kImage);
                ref.name.assign(f.begin() + static_cast<long>(at + 1),
                                f.begin() + static_cast<long>(at + 1 + f.at(at)));
            }
            const size_t d = data_at + be(f, r + 5, 3);
            EXPECT_LT(d + 4, kImage);
            const uint32_t len = be(f, d, 4);
            ref.data.assign(f.begin() + static_cast<long>(d + 4),
                            f.begin() + static_cast<long>(d + 4 + len));
            refs.push_back(ref);
        }
    }
    return refs;
}

std::vector<std::string> read_list(const std::vector<uint8_t> &d) {
    std::vector<std::string> v;
    size_t at = 2;
    for (uint32_t i = 0; i < be(d, 0, 2); ++i) {
        v.emplace_back(d.begin() + static_cast<long>(at + 1),
                       d.begin() + static_cast<long>(at + 1 + d.at(at)));
        at += 1 + d.at(at);
    }
    EXPECT_EQ(at, d.size());
    return v;
}

// Every resource of the five files, each with the file that holds it.
struct FileRef {
    int file;
    Ref ref;
};
std::vector<FileRef> all_refs(const std::vector<std::vector<uint8_t>> &files) {
    std::vector<FileRef> v;
    for (size_t i = 0; i < files.size(); ++i)
        for (Ref &r : walk(files[i])) v.push_back({static_cast<int>(i), std::move(r)});
    return v;
}
// The resource the game finds by type and id: the file indexed last wins,
// and within a file the later reference.
const Ref *by_id(const std::vector<FileRef> &refs, const std::string &type, uint16_t id) {
    const Ref *found = nullptr;
    for (const FileRef &r : refs)
        if (r.ref.type == type && r.ref.id == id) found = &r.ref;
    return found;
}
// The game's comparison of resource names: from the second character on, case
// ignored, at most 31 characters kept of a stored name.
bool same_name(const std::string &asked, const std::string &stored) {
    const std::string kept = stored.substr(0, 31);
    if (asked.size() != kept.size() || asked.empty()) return false;
    for (size_t i = 1; i < asked.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(asked[i])) !=
            std::toupper(static_cast<unsigned char>(kept[i])))
            return false;
    return true;
}
// The texts of that type whose name the game takes for `name`.
std::vector<const Ref *> by_name(const std::vector<FileRef> &refs, const std::string &type,
                                 const std::string &name) {
    std::vector<const Ref *> v;
    for (const FileRef &r : refs)
        if (r.ref.type == type && same_name(name, r.ref.name)) v.push_back(&r.ref);
    return v;
}
std::string as_text(const std::vector<uint8_t> &d) {
    return std::string(d.begin(), d.end());
}

// A text of zan.exe's automatic data segment, as the map writes it.
std::string exe_text(uint16_t offset) {
    const std::vector<uint8_t> image = game_data().segment_image(kGameDataDgroup);
    std::string s;
    for (size_t i = offset; i < image.size() && image[i] != 0; ++i) s.push_back(char(image[i]));
    return s;
}

TEST_F(ResourceDataTest, TheFiveFilesHoldTheCatalogueAndTheListsWithOneLaterDuplicate) {
    const std::vector<std::vector<uint8_t>> files = game_resource_files();
    ASSERT_EQ(files.size(), 5u);
    // Which file holds each list and picture, the later file last.
    std::map<std::pair<std::string, uint16_t>, std::vector<int>> where;
    std::map<std::pair<std::string, uint16_t>, std::vector<uint8_t>> winner;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(be(files[static_cast<size_t>(i)], 4, 4), kRscHeaderBytes)
            << "the map comes first";
        for (const Ref &r : walk(files[static_cast<size_t>(i)])) {
            where[{r.type, r.id}].push_back(i);
            winner[{r.type, r.id}] = r.data;
        }
    }
    for (uint16_t id : game_string_list_ids()) {
        SCOPED_TRACE(id);
        ASSERT_EQ(winner.count(std::make_pair(std::string(kStrListType), id)), 1u);
        EXPECT_EQ(read_list(winner[std::make_pair(std::string(kStrListType), id)]),
                  game_string_list(id));
    }
    for (const auto &[key, in] : where) {
        if (key.second != kDuplicateListId || key.first != kStrListType) {
            EXPECT_EQ(in.size(), 1u) << key.first << " " << key.second;
        }
    }
    const std::vector<int> duplicate_in =
        where[std::make_pair(std::string(kStrListType), kDuplicateListId)];
    EXPECT_EQ(duplicate_in, (std::vector<int>{kDuplicateOlderFile, kDuplicateWinnerFile}));
    const std::vector<Ref> older = walk(files[kDuplicateOlderFile]);
    const auto first_copy = std::find_if(older.begin(), older.end(), [](const Ref &r) {
        return r.type == kStrListType && r.id == kDuplicateListId;
    });
    ASSERT_NE(first_copy, older.end());
    EXPECT_EQ(read_list(first_copy->data), duplicate_list_older());
    for (const GamePictureSpec &p : game_picture_catalogue())
        EXPECT_EQ(where[std::make_pair(std::string(kPictureType), p.id)], std::vector<int>{p.file})
            << p.id;
}

// The game's decoder moves the pixels a string put past a row end into the
// page of the string's first pixel when the string ends in another 64 KiB
// page than it began; a string that ends just before a boundary counts, so
// such a string must not run over a row end.
bool ends_at_64k_over_a_row_end(const std::pair<uint32_t, uint32_t> &span, uint32_t width) {
    const uint32_t after = span.second + 1;
    if (after % 65536 != 0 || width == 0) return false;
    const uint32_t next_row = (span.first / width + 1) * width;
    return next_row <= span.second;
}

TEST_F(ResourceDataTest, OurEncoderKeepsTheRowsAroundEach64KiBBoundaryOfAPicture) {
    // One colour in rows of 4,369: strings grow long, and the row that holds
    // the boundary at 65,536 begins a pixel before it.
    constexpr uint16_t kW = 4369, kH = 20;
    const ZnPcImage flat{kW, kH, {{0, 0, 0}, {9, 9, 9}}, std::vector<uint8_t>(kW * kH, 1)};
    const std::vector<uint8_t> res = znpc_picture(flat);
    const Decoded rows = reference_decode(std::vector<uint8_t>(res.begin() + 6 + 6, res.end()), 2);
    ASSERT_TRUE(rows.ok);
    EXPECT_EQ(rows.pixels, flat.pixels);
    EXPECT_TRUE(std::none_of(rows.spans.begin(), rows.spans.end(), crosses_64k));
    EXPECT_TRUE(std::none_of(rows.spans.begin(), rows.spans.end(),
                             [](const auto &s) { return ends_at_64k_over_a_row_end(s, kW); }));
    // Without the rows a string runs into the boundary's row.
    const Decoded plain = reference_decode(lzw_encode(flat.pixels, 2), 2);
    ASSERT_TRUE(plain.ok);
    EXPECT_TRUE(std::any_of(plain.spans.begin(), plain.spans.end(),
                            [](const auto &s) { return ends_at_64k_over_a_row_end(s, kW); }));
}

TEST_F(ResourceDataTest, EveryPictureDecodesToItsCanvasByReferenceAndByImageMagick) {
    ZAN_REQUIRE_PROGRAM("convert", "imagemagick");
    const std::vector<std::vector<uint8_t>> files = game_resource_files();
    std::vector<std::string> gifs;
    std::vector<std::pair<uint16_t, uint16_t>> sizes;
    std::vector<std::vector<uint8_t>> want;
    for (const GamePictureSpec &p : game_picture_catalogue()) {
        SCOPED_TRACE(p.id);
        const std::vector<Ref> refs = walk(files[static_cast<size_t>(p.file)]);
        const auto it = std::find_if(refs.begin(), refs.end(), [&](const Ref &r) {
            return r.type == kPictureType && r.id == p.id;
        });
        ASSERT_NE(it, refs.end());
        const std::vector<uint8_t> &d = it->data;
        ASSERT_GE(d.size(), 6u);
        EXPECT_EQ(be(d, 0, 2), p.width);
        EXPECT_EQ(be(d, 2, 2), p.height);
        const int code_size = d[4];
        EXPECT_LE(code_size, 8);
        const uint32_t colors = d[5] + 1u;
        EXPECT_EQ(colors, p.colors);
        EXPECT_LE(colors + p.first_colour, 236u) << "fits below the static colours where read";
        std::vector<Rgb> pal;
        for (uint32_t k = 0; k < colors; ++k) {
            pal.push_back({d[6 + 3 * k], d[7 + 3 * k], d[8 + 3 * k]});
            EXPECT_EQ(pal.back(), picture_color(p, k));
        }
        const std::vector<uint8_t> coded(d.begin() + 6 + 3 * colors, d.end());
        std::vector<uint8_t> canvas(size_t{p.width} * p.height);
        for (uint32_t y = 0; y < p.height; ++y)
            for (uint32_t x = 0; x < p.width; ++x)
                canvas[size_t{y} * p.width + x] = picture_code(p, x, y);
        const Decoded ref = reference_decode(coded, code_size);
        ASSERT_TRUE(ref.ok);
        EXPECT_EQ(ref.pixels, canvas);
        EXPECT_TRUE(std::none_of(ref.spans.begin(), ref.spans.end(), crosses_64k));
        EXPECT_TRUE(std::none_of(ref.spans.begin(), ref.spans.end(), [&p](const auto &s) {
            return ends_at_64k_over_a_row_end(s, p.width);
        }));
        gifs.push_back(dir.at(std::to_string(p.id) + ".gif"));
        dir.write(std::to_string(p.id) + ".gif",
                  gif_file(p.width, p.height, pal, code_size, coded));
        sizes.emplace_back(p.width, p.height);
        want.push_back(rgb_of(canvas, pal));
    }
    // ImageMagick decodes them all in one run.
    std::vector<std::vector<uint8_t>> rgbs;
    std::string error;
    ASSERT_TRUE(magick_rgb_many(gifs, sizes, &rgbs, &error)) << error;
    ASSERT_EQ(rgbs.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_TRUE(rgbs[i] == want[i]) << game_picture_catalogue()[i].id;
}

TEST_F(ResourceDataTest, EveryCutOfTheGameLiesInsideItsPicture) {
    // The rectangles follow zan.exe's tables where it has them (the wonders'
    // sheet, the spaceship's parts, the advisors' places).
    const std::vector<PictureCut> cuts = game_picture_cuts(resource_inputs(game_data()));
    EXPECT_GT(cuts.size(), 1000u);
    for (const PictureCut &c : cuts) {
        SCOPED_TRACE(c.what + " of " + std::to_string(c.picture) + " at " + std::to_string(c.left) +
                     ", " + std::to_string(c.top));
        const GamePictureSpec &p = game_picture_spec(c.picture);
        EXPECT_GE(c.left, 0);
        EXPECT_GE(c.top, 0);
        EXPECT_LT(c.left, c.right);
        EXPECT_LT(c.top, c.bottom);
        EXPECT_LE(c.right, p.width);
        EXPECT_LE(c.bottom, p.height);
    }
}

TEST_F(ResourceDataTest, APieceWhoseFirstPixelIsItsTransparentColourHasItAllAround) {
    // The game takes such a piece's top-left pixel as the colour it leaves
    // out: the figure stands on it, so the four corners show it too.
    const std::set<std::string> keyed = {"attendant",   "attendant frame", "upper face",
                                         "body",        "animation frame", "citizen",
                                         "palace piece"};
    for (const PictureCut &c : game_picture_cuts(resource_inputs(game_data()))) {
        if (keyed.count(c.what) == 0) continue;
        SCOPED_TRACE(c.what + " of " + std::to_string(c.picture) + " at " + std::to_string(c.left) +
                     ", " + std::to_string(c.top));
        const GamePictureSpec &p = game_picture_spec(c.picture);
        const uint8_t key = picture_code(p, uint32_t(c.left), uint32_t(c.top));
        EXPECT_EQ(picture_code(p, uint32_t(c.right - 1), uint32_t(c.top)), key);
        EXPECT_EQ(picture_code(p, uint32_t(c.left), uint32_t(c.bottom - 1)), key);
        EXPECT_EQ(picture_code(p, uint32_t(c.right - 1), uint32_t(c.bottom - 1)), key);
    }
    // The whole portrait's first pixel is the faces' and the body's.
    for (uint16_t id = 500; id <= 513; ++id)
        EXPECT_EQ(picture_code(game_picture_spec(id), 0, 0),
                  picture_code(game_picture_spec(id), 240, 107))
            << id;
}

TEST_F(ResourceDataTest, TheFacesAndHeadsOfTheLayoutsFitTheirBodiesPixelForPixel) {
    const std::vector<FileRef> refs = all_refs(game_resource_files());
    const std::string court_type = exe_text(kCourtLayoutTypeAt);
    const std::string face_type = exe_text(kFaceLayoutTypeAt);
    ASSERT_EQ(face_type, exe_text(kFaceLayoutType2At)) << "both places name one type";
    // A face frame drawn at its layout's place on the body shows the body's
    // own resting face: frame 0 (upper and lower half) equals the body there.
    constexpr int kBodyX = 240, kBodyY = 107, kFaceW = 79, kFaceH = 70;
    for (int portrait = 0; portrait < kPortraits; ++portrait) {
        SCOPED_TRACE(portrait);
        const Ref *layout = by_id(refs, face_type, uint16_t(kLayoutFirstId + portrait));
        ASSERT_NE(layout, nullptr);
        ASSERT_EQ(layout->data.size(), 28u);
        const GamePictureSpec &p = game_picture_spec(uint16_t(500 + portrait));
        const int fx = kBodyX + layout->data[0], fy = kBodyY + layout->data[14];
        int differ = 0;
        for (int y = 0; y < kFaceH; ++y)
            for (int x = 0; x < kFaceW; ++x) {
                // The frame's number in its corner is not on the body.
                if (y < 8 && x < 13) continue;
                differ += picture_code(p, uint32_t(x), uint32_t(1 + y)) !=
                          picture_code(p, uint32_t(fx + x), uint32_t(fy + y));
            }
        EXPECT_EQ(differ, 0);
    }
    // An attendant's frame drawn at its layout's place on the figure shows
    // the figure's own head: frame 0 of each equals the figure there.
    constexpr int kFramesX = 512, kFramesY = 80, kFrameW = 38, kFrameH = 40;
    for (int style = 0; style < kCourtStyles; ++style) {
        const Ref *layout = by_id(refs, court_type, uint16_t(kLayoutFirstId + style));
        ASSERT_NE(layout, nullptr) << style;
        ASSERT_EQ(layout->data.size(), 24u);
        const GamePictureSpec &p = game_picture_spec(uint16_t(400 + style));
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(std::to_string(style) + " attendant " + std::to_string(k));
            const int fig_x = (385 + 80 * k) * 133 / 100, fig_y = 161;
            const int hx = fig_x + layout->data[size_t(3 * k)];
            const int hy = fig_y + layout->data[size_t(12 + 3 * k)];
            const int sx = kFramesX + 114 * (k / 2), sy = kFramesY + kFrameH * (k % 2);
            int differ = 0;
            for (int y = 0; y < kFrameH; ++y)
                for (int x = 0; x < kFrameW; ++x)
                    differ += picture_code(p, uint32_t(sx + x), uint32_t(sy + y)) !=
                              picture_code(p, uint32_t(hx + x), uint32_t(hy + y));
            EXPECT_EQ(differ, 0);
        }
    }
}

// The string lists the game reads: how many strings each must hold (at
// least), and the most characters a string may have where it goes into a
// name slot.
struct ListRule {
    uint16_t id;
    size_t least;
    size_t most;  // 0: no limit
    size_t chars;
};
constexpr ListRule kListRules[] = {
    {130, 72, 72, 30}, {131, 46, 46, 27},   {132, 28, 28, 27}, {133, 24, 24, 31},
    {134, 1, 98, 30},  {135, 256, 256, 31}, {136, 14, 0, 255}, {137, 1, 0, 255},
    {138, 7, 0, 255},  {139, 44, 44, 255},  {140, 16, 16, 31}, {141, 6, 0, 31},
    {142, 8, 8, 255},  {143, 8, 8, 31},     {144, 8, 8, 31},   {145, 8, 8, 31},
    {146, 13, 13, 31}, {147, 7, 0, 255},    {148, 16, 16, 31}, {149, 16, 16, 31},
    {150, 15, 0, 255}, {151, 3, 0, 63},     {152, 19, 0, 255}, {153, 16, 16, 255},
    {155, 2, 0, 255},  {156, 2, 0, 255},    {157, 2, 0, 255},
};

TEST_F(ResourceDataTest, EveryListHoldsWhatTheGameReadsFromIt) {
    const std::vector<FileRef> refs = all_refs(game_resource_files());
    for (const ListRule &r : kListRules) {
        SCOPED_TRACE(r.id);
        const Ref *list = by_id(refs, kStrListType, r.id);
        ASSERT_NE(list, nullptr);
        const std::vector<std::string> s = read_list(list->data);
        EXPECT_GE(s.size(), r.least);
        if (r.most != 0) {
            EXPECT_LE(s.size(), r.most);
        }
        for (const std::string &e : s) EXPECT_LE(e.size(), r.chars) << e;
    }
    // The lists the lore and the name slots read stop at their first empty
    // string; the ending lines end with one and hold none before.
    for (uint16_t id : {130, 131, 132, 133, 134, 135, 140, 148, 149}) {
        const std::vector<std::string> s = read_list(by_id(refs, kStrListType, id)->data);
        EXPECT_EQ(std::count(s.begin(), s.end(), ""), 0) << id;
    }
    for (uint16_t id : {155, 156, 157}) {
        const std::vector<std::string> s = read_list(by_id(refs, kStrListType, id)->data);
        EXPECT_EQ(s.back(), "") << id;
        EXPECT_EQ(std::count(s.begin(), s.end(), ""), 1) << id;
    }
    // The spaceship's part names tell every reading of an index apart.
    const std::vector<std::string> parts = read_list(by_id(refs, kStrListType, 150)->data);
    EXPECT_EQ(std::set<std::string>(parts.begin(), parts.end()).size(), parts.size());
    // The Orders items' key letters: one for each item 301 to 318.
    EXPECT_GE(read_list(by_id(refs, kStrListType, 152)->data).at(18).size(), 18u);
}

TEST_F(ResourceDataTest, EveryNamedTextTheGameAsksForIsThereOnceAndFitsItsBuffer) {
    const std::vector<FileRef> refs = all_refs(game_resource_files());
    const std::string type = exe_text(0x432B);
    const std::string separator = exe_text(0x4329);
    const std::map<LabelKind, std::string> prefixes = {{LabelKind::Leader, exe_text(0x4330)},
                                                       {LabelKind::Advice, exe_text(0x29C9)},
                                                       {LabelKind::Error, exe_text(0x29E5)},
                                                       {LabelKind::Help, exe_text(0x2994)}};
    for (int i = 0; i < kTextLabelCount; ++i) {
        const TextLabel &l = kTextLabels[i];
        const std::string label = exe_text(l.at);
        SCOPED_TRACE(label);
        EXPECT_EQ(label, l.label);
        const std::string name = prefixes.at(l.kind) + separator + label;
        ASSERT_LE(name.size(), 31u);
        const std::vector<const Ref *> found = by_name(refs, type, name);
        ASSERT_EQ(found.size(), 1u);
        const std::string text = as_text(found[0]->data);
        EXPECT_LT(text.size(), 512u) << "the message buffer holds 511 characters";
        EXPECT_TRUE(menu_problems(text).empty()) << text;
        const size_t choices = static_cast<size_t>(std::count(text.begin(), text.end(), '_'));
        EXPECT_EQ(choices, label_choice_count(l.choices)) << text;
    }
    // The production advisor's remark on every unit type and every
    // improvement and wonder.
    for (const auto &[prefix_at, list] :
         {std::pair<uint16_t, uint16_t>{kAdvisorUnitPrefixAt, 132},
          std::pair<uint16_t, uint16_t>{kAdvisorBuildPrefixAt, 131}}) {
        const std::vector<std::string> names = game_string_list(list);
        for (size_t k = list == 131 ? 1 : 0; k < names.size(); ++k) {
            const std::string name = exe_text(prefix_at) + separator + names[k];
            ASSERT_LE(name.size(), 31u) << name;
            EXPECT_EQ(by_name(refs, type, name).size(), 1u) << name;
        }
    }
}

TEST_F(ResourceDataTest, NoTwoNamedTextsOfATypeAreOneNameToTheGame) {
    const std::vector<FileRef> refs = all_refs(game_resource_files());
    size_t named = 0;
    for (const FileRef &r : refs) {
        if (r.ref.name.empty()) continue;
        ++named;
        SCOPED_TRACE(r.ref.type + " " + r.ref.name);
        EXPECT_LE(r.ref.name.size(), 31u);
        EXPECT_EQ(by_name(refs, r.ref.type, r.ref.name).size(), 1u);
    }
    EXPECT_GT(named, 300u);
}

TEST_F(ResourceDataTest, EveryLoreEntryHasItsTextsByItsNameUpperCased) {
    const std::vector<FileRef> refs = all_refs(game_resource_files());
    const std::string type = exe_text(0x1246);
    const std::string second = exe_text(0x111B);
    auto upper = [](std::string s) {
        for (char &c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    };
    for (const LoreEntry &e : game_lore_entries()) {
        SCOPED_TRACE(e.name);
        const std::vector<const Ref *> first = by_name(refs, type, upper(e.name));
        ASSERT_EQ(first.size(), 1u);
        const std::string text = as_text(first[0]->data);
        EXPECT_TRUE(text_box_problems(text).empty()) << text;
        // The second page, for every kind but terrain, once zan.exe names it.
        if (e.kind == 4 || second.empty()) continue;
        const std::vector<const Ref *> more = by_name(refs, type, upper(e.name + second));
        ASSERT_EQ(more.size(), 1u);
        EXPECT_TRUE(text_box_problems(as_text(more[0]->data)).empty());
    }
}

TEST_F(ResourceDataTest, EverySoundTheGamePlaysHasItsFileInTheFolder) {
    // Numbers the game plays, with the remapping (19..32 to 5..18, 41 to
    // 40, 4 to 3), each to the name at its place of the data segment.
    const std::map<int, uint16_t> name_at = {
        {3, 0x3114},  {5, 0x30F4},  {6, 0x30EB},  {7, 0x30E2},  {8, 0x30D9},  {9, 0x30D0},
        {10, 0x30C7}, {11, 0x30BE}, {12, 0x30B5}, {13, 0x30AC}, {14, 0x30A3}, {15, 0x309B},
        {16, 0x3092}, {17, 0x3089}, {18, 0x3080}, {34, 0x3108}, {35, 0x30FD}, {37, 0x315A},
        {38, 0x314D}, {39, 0x3142}, {40, 0x3137}, {42, 0x312B}, {43, 0x3120}};
    auto remap = [](int n) {
        return n >= 19 && n <= 32 ? n - 14 : (n == 41 ? 40 : (n == 4 ? 3 : n));
    };
    std::set<std::string> files;
    for (const GameFile &f : game_files()) {
        std::string up = f.name;
        for (char &c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        files.insert(up);
    }
    std::vector<int> played = {3, 4, 34, 35, 37, 38, 39, 40, 41, 42, 43};
    for (int n = 19; n <= 32; ++n) played.push_back(n);
    for (int n : played) {
        SCOPED_TRACE(n);
        const auto it = name_at.find(remap(n));
        ASSERT_NE(it, name_at.end());
        std::string name = exe_text(it->second);
        for (char &c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(files.count(name), 1u) << name;
    }
}

TEST_F(ResourceDataTest, TheHallOfFameFileHoldsSixEntriesOfTheGamesLayout) {
    const std::vector<FameEntry> sample = sample_fame_entries();
    const std::vector<uint8_t> f = fame_file(sample);
    ASSERT_EQ(f.size(), 468u);
    // The first entry's fields where the game reads them, little-endian.
    EXPECT_EQ(f[0] | f[1] << 8, sample[0].score);
    EXPECT_EQ(f[2] | f[3] << 8, sample[0].difficulty);
    EXPECT_EQ(int16_t(f[6] | f[7] << 8), sample[0].year);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&f[14])), sample[0].leader);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&f[46])), sample[0].plural);
    // Highest key (score x (difficulty + 2)) first, every difficulty once, a
    // year on each side of the epoch, the spare entry empty.
    const std::vector<FameEntry> back = read_fame_file(f);
    ASSERT_EQ(back.size(), 6u);
    std::set<int> difficulties;
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(back[i].leader, sample[i].leader);
        EXPECT_GT(back[i].score, 0);
        difficulties.insert(back[i].difficulty);
        if (i > 0) {
            EXPECT_LT(back[i].score * (back[i].difficulty + 2),
                      back[i - 1].score * (back[i - 1].difficulty + 2));
        }
    }
    EXPECT_EQ(difficulties.size(), 5u);
    EXPECT_EQ(back[5].score, kFameEmptyScore);
    EXPECT_TRUE(
        std::any_of(back.begin(), back.end(), [](const FameEntry &e) { return e.year < 0; }));
    // A short file fills only what it holds.
    const std::vector<FameEntry> part =
        read_fame_file(std::vector<uint8_t>(f.begin(), f.begin() + kFameEntryBytes));
    EXPECT_EQ(part[0].leader, sample[0].leader);
    EXPECT_EQ(part[1].score, kFameEmptyScore);
    EXPECT_THROW(fame_file(std::vector<FameEntry>(7)), std::invalid_argument);
}

TEST_F(ResourceDataTest, TheFuzzTargetsCopyOfTheGroundsValuesIsTheMapsOwn) {
    // The fuzz target builds its data segment without the map: its copy of
    // the type codes, multipliers and real base must be the map's bytes.
    const std::vector<uint8_t> image = game_data().segment_image(kGameDataDgroup);
    for (const ResourceDatum &v : reader_ground_values()) {
        SCOPED_TRACE(v.name);
        ASSERT_LE(v.offset + v.bytes.size(), image.size());
        EXPECT_EQ(
            std::vector<uint8_t>(image.begin() + v.offset,
                                 image.begin() + v.offset + static_cast<long>(v.bytes.size())),
            v.bytes);
    }
}

}  // namespace resource_data_test_cpp
