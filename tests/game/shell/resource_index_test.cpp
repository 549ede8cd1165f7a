// The resource files and their index, lookups, loading and release: the
// generated five files indexed in order, the later copy of an id winning, a
// missing file skipped, the stream path building the same index as the
// image path, the big-endian readers, the name matching and the release of
// loaded blocks, and header offsets whose sums pass 2^31.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "rt/rt_stream.h"
#include "tests/fixtures/game_folder.h"
#include "tests/fixtures/resource_content.h"
#include "tests/fixtures/rsc_writer.h"
#include "tests/game/resource_kit.h"

namespace resource_index_test_cpp {

using namespace gv;

class ResourceIndexTest : public ResourceTest {};

std::vector<std::string> strings_of(const std::vector<uint8_t> &d) {
    std::vector<std::string> v;
    size_t at = 2;
    const size_t n = d.size() < 2 ? 0 : (d[0] << 8 | d[1]);
    for (size_t i = 0; i < n && at < d.size(); ++i) {
        v.emplace_back(d.begin() + static_cast<long>(at + 1),
                       d.begin() + static_cast<long>(at + 1 + d[at]));
        at += 1 + d[at];
    }
    return v;
}

TEST_F(ResourceIndexTest, TheFiveFilesAreIndexedAndTheLaterCopyOfAnIdWins) {
    EXPECT_EQ(open_game_files(), std::vector<int16_t>(5, 0));
    EXPECT_EQ(g_numResFiles.get(), 5);
    const std::vector<int64_t> &lists = facts().nums("resources.lists");
    for (int64_t id : lists) {
        SCOPED_TRACE(id);
        EXPECT_EQ(strings_of(get_resource(kStrListType, uint16_t(id))),
                  facts().strs("resources.list." + std::to_string(id)));
    }
    const uint16_t dup_id = static_cast<uint16_t>(facts().num("resources.duplicate.id"));
    const ResEntry dup{vm_addr(vm_handle_to_sel(entry_of(kStrListType, dup_id)), 0)};
    EXPECT_EQ(dup.fileIndex(), facts().nums("resources.duplicate.files").back());
    // One type node per code over all files; the duplicate counts twice.
    const std::vector<Entry> all = index_entries();
    const auto count = [&](const char *type) {
        return std::count_if(all.begin(), all.end(),
                             [&](const Entry &e) { return e.type == type; });
    };
    EXPECT_EQ(count(kStrListType), static_cast<long>(lists.size() + 1));
    EXPECT_EQ(count(kPictureType), static_cast<long>(game_picture_catalogue().size()));
    // The file indexed last comes first in a type's list.
    for (size_t i = 1; i < all.size(); ++i) {
        if (all[i].type != all[i - 1].type) continue;
        EXPECT_LE(all[i].file_index, all[i - 1].file_index) << i;
    }
    for (const GamePictureSpec &p : game_picture_catalogue()) {
        SCOPED_TRACE(p.id);
        EXPECT_EQ(get_resource(kPictureType, p.id), znpc_picture(game_picture(p.id)));
    }
}

TEST_F(ResourceIndexTest, AMissingFileIsSkippedAndTheNextTakesItsIndex) {
    remove_file(kGameResFiles[1]);
    EXPECT_EQ(open_game_files(), (std::vector<int16_t>{0, 1, 0, 0, 0}));
    EXPECT_EQ(g_numResFiles.get(), 4);
    // A picture of ZanData2.rsc: file index 1, still read from its own file.
    const GamePictureSpec &p =
        *std::find_if(game_picture_catalogue().begin(), game_picture_catalogue().end(),
                      [](const GamePictureSpec &s) { return s.file == 2; });
    const ResEntry e{vm_addr(vm_handle_to_sel(entry_of(kPictureType, p.id)), 0)};
    EXPECT_EQ(e.fileIndex(), 1);
    EXPECT_EQ(get_resource(kPictureType, p.id), znpc_picture(game_picture(p.id)));
    EXPECT_EQ(call_c(kSite, GetRFileByIndex, int16_t{4}), 0) << "no fifth file";
}

// A file of edge cases: names of 31 and 40 characters and none, a type with
// no references, attributes, and data beyond 64 KiB in the data area.
std::vector<uint8_t> edge_file() {
    std::vector<RscResource> r;
    r.push_back({"Ab#1", 7, std::string(31, 'n'), {1, 2, 3}, 0x20});
    r.push_back({"Ab#1", 0xFFFE, std::string(40, 'm'), {}, 0x81});
    r.push_back({"Cd#2", 0x8001, "", std::vector<uint8_t>(70000, 0x5A)});
    r.push_back({"Cd#2", 3, "Tail", {9}});
    RscOptions o;
    o.empty_types = {"Ef#3"};
    o.map_attributes = 0x1234;
    return rsc_file(r, o);
}

TEST_F(ResourceIndexTest, TheStreamPathBuildsTheSameIndexAsTheImagePath) {
    start_runtime();
    put_file("Edge.rsc", edge_file());
    const std::vector<std::string> names = {kGameResFiles[0], "Edge.rsc", kGameResFiles[3]};
    ASSERT_EQ(open_files(names), std::vector<int16_t>(3, 0));
    const std::vector<Entry> image = index_entries();
    const uint16_t types = g_numResTypes;
    forget_index();
    ASSERT_EQ(open_files(names, true), std::vector<int16_t>(3, 0));
    EXPECT_EQ(index_entries(), image);
    EXPECT_EQ(g_numResTypes.get(), types);
    EXPECT_EQ(g_numResFiles.get(), 3);

    // What both paths read from the edge file (file index 1).
    std::vector<Entry> edge;
    std::copy_if(image.begin(), image.end(), std::back_inserter(edge),
                 [](const Entry &e) { return e.file_index == 1; });
    ASSERT_EQ(edge.size(), 4u);
    // Within one file the later reference comes first.
    EXPECT_EQ(edge[0].id, 0xFFFE);
    EXPECT_EQ(edge[0].name, std::string(31, 'm'));
    EXPECT_EQ(edge[0].attributes, 0x81);
    EXPECT_EQ(edge[1].name, std::string(31, 'n'));
    EXPECT_EQ(edge[1].data_length, 3u);
    EXPECT_EQ(edge[2].id, 3);
    EXPECT_EQ(edge[3].id, 0x8001);
    EXPECT_EQ(edge[3].name, "");
    EXPECT_EQ(edge[3].data_length, 70000u);
    EXPECT_GT(edge[2].data_offset, 0xFFFFu) << "a 24-bit data offset";
    EXPECT_EQ(get_resource("Cd#2", 3), std::vector<uint8_t>{9});
    // The type without references still has its node.
    EXPECT_NE(call_c(kSite, FindResType, text("Ef#3")), 0);
    EXPECT_EQ(get_resource("Ef#3", 0), std::vector<uint8_t>{});
}

TEST_F(ResourceIndexTest, WithoutRoomForTheImageTheFileIsIndexedThroughTheStream) {
    start_runtime();
    ASSERT_EQ(open_files({kGameResFiles[0]}), std::vector<int16_t>{0});
    const std::vector<Entry> image = index_entries();
    forget_index();
    // The global heap cut into blocks of one selector, every other one free
    // again: small blocks still fit, the image's run of selectors does not.
    const std::vector<uint16_t> blocks = fill_global_heap();
    for (size_t i = 0; i < blocks.size(); i += 2) call_pascal(kSite, API_GlobalFree, blocks[i]);
    ASSERT_EQ(call_pascal(kSite, API_GlobalAlloc, uint16_t{0x42}, uint32_t{1500000}), 0);
    // Both allocations of the image fail (the heap reports room enough for
    // the second): the stream path builds the same index.
    EXPECT_EQ(open_files({kGameResFiles[0]}), std::vector<int16_t>{0});
    EXPECT_EQ(index_entries(), image);
    EXPECT_EQ(g_numResFiles.get(), 1);
    // Its data are read from the file the stream path opened again.
    ASSERT_FALSE(image.empty());
    const int64_t older_copy = facts().num("resources.duplicate.id");
    int lists = 0;
    for (const Entry &e : image) {
        if (e.type != kStrListType || e.id == older_copy) continue;
        ++lists;
        SCOPED_TRACE(e.id);
        EXPECT_EQ(strings_of(get_resource(kStrListType, e.id)),
                  facts().strs("resources.list." + std::to_string(e.id)));
    }
    EXPECT_GT(lists, 0);
}

TEST_F(ResourceIndexTest, AFileWithoutTypesAddsAFileNodeAndNoType) {
    put_file("Empty.rsc", rsc_file({}));
    EXPECT_EQ(open_files({"Empty.rsc"}), std::vector<int16_t>{0});
    EXPECT_EQ(g_numResFiles.get(), 1);
    EXPECT_EQ(g_numResTypes.get(), 0);
    EXPECT_NE(call_c(kSite, GetRFileByIndex, int16_t{0}), 0);
    EXPECT_EQ(call_c(kSite, FindResType, text(kStrListType)), 0);
}

TEST_F(ResourceIndexTest, BeforeAnyFileNothingIsFound) {
    EXPECT_EQ(call_c(kSite, FindResType, text(kStrListType)), 0);
    EXPECT_EQ(call_c(kSite, GetResource, text(kStrListType), int16_t{135}), 0);
    call_c(kSite, DisposeResourceMgr);  // nothing to close or free
}

TEST_F(ResourceIndexTest, TheBigEndianReadersWeighBytesWithTheGameMultipliers) {
    start_runtime();
    const std::vector<uint8_t> bytes = {0x80, 0x01, 0xFE, 0xFF};
    // The image readers: through a cursor that they advance.
    const uint32_t image = block_with(bytes);
    g_resReadCursor = image;
    EXPECT_EQ(call_c(kSite, ReadBELongFromImage, g_resReadCursor.addr), 0x8001FEFFu);
    EXPECT_EQ(g_resReadCursor.get(), hp_add(image, 4));
    g_resReadCursor = image;
    EXPECT_EQ(call_c(kSite, ReadBEWordFromImage, g_resReadCursor.addr), 0x8001);
    EXPECT_EQ(g_resReadCursor.get(), hp_add(image, 2));
    g_resReadCursor = image;
    EXPECT_EQ(call_c(kSite, ReadBEShortFromImage, g_resReadCursor.addr), -32767);

    // The stream readers: the same values, and at the end of the file every
    // missing byte counts as -1 (the sum of -256 and -1 for a word).
    put_file("Be.bin", bytes);
    const uint32_t s = call_c(kSite, rt_fopen, text("Be.bin"), vm_addr(kSelDgroup, 0x3D46));
    ASSERT_NE(s, 0u);
    EXPECT_EQ(call_c(kSite, ReadBELongFromStream, s), 0x8001FEFFu);
    call_c(kSite, rt_fseek, s, int32_t{0}, int16_t{0});
    EXPECT_EQ(call_c(kSite, ReadBEWordFromStream, s), 0x8001);
    EXPECT_EQ(call_c(kSite, ReadBEShortFromStream, s), -257) << "0xFE, 0xFF";
    EXPECT_EQ(call_c(kSite, ReadBEWordFromStream, s), 0xFEFF) << "end of file";
    call_c(kSite, rt_fclose, s);
}

// Named resources: a match ignores case and the first character and looks
// at 31 characters at most.
TEST_F(ResourceIndexTest, NamedResourcesMatchIgnoringCaseAndTheFirstCharacter) {
    const std::string long_name(40, 'q');
    put_file("Named.rsc", rsc_file({{"Nm#1", 1, "Harbor", {1}},
                                    {"Nm#1", 2, long_name, {2}},
                                    {"Nm#1", 3, "A", {3}},
                                    {"Nm#1", 4, "Harbour", {4}}}));
    start_runtime();
    ASSERT_EQ(open_files({"Named.rsc"}), std::vector<int16_t>{0});
    struct Case {
        std::string requested;
        int want;  // the data byte of the entry found, 0 none
        const char *why;
    };
    const Case cases[] = {
        {"Harbor", 1, "the name itself"},
        {"hARBOR", 1, "letters in another case"},
        {"Xarbor", 1, "another first character"},
        {"Harb", 0, "a proper beginning"},
        {"Harbors", 0, "a longer name"},
        {long_name.substr(0, 31), 2, "the 31 characters kept of a 40-character name"},
        {long_name, 0, "32 characters or more find nothing"},
        {"Z", 3, "two one-character names always match (kept as the game has it)"},
        {"", 0, "an empty name matches nothing"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const uint16_t h = call_c(kSite, GetNamedResource, text("Nm#1"), text(c.requested));
        EXPECT_EQ(h == 0 ? 0 : block_bytes(h).at(0), c.want);
    }
    EXPECT_EQ(call_c(kSite, GetNamedResource, text("Nm#9"), text("Harbor")), 0) << "a missing type";
    EXPECT_EQ(call_c(kSite, EqualResName, 0u, text("Harbor")), 0) << "a null name";
}

TEST_F(ResourceIndexTest, TwoLoadsGiveTwoBlocksAndReleasingFreesBoth) {
    ASSERT_EQ(open_game_files(), std::vector<int16_t>(5, 0));
    uint16_t first = 0;
    uint16_t second = 0;
    const std::vector<uint8_t> a = get_resource(kStrListType, 146, &first);
    const std::vector<uint8_t> b = get_resource(kStrListType, 146, &second);
    EXPECT_NE(first, second);
    EXPECT_EQ(a, b);
    const ResEntry e{vm_addr(vm_handle_to_sel(entry_of(kStrListType, 146)), 0)};
    EXPECT_EQ(e.data(), second) << "the entry records the newest block";
    EXPECT_EQ(e.loaded(), 1);
    // The displaced block is freed directly, the recorded one through its entry.
    call_c(kSite, ReleaseResource, first);
    EXPECT_EQ(vm_handle_to_sel(first), 0);
    EXPECT_EQ(e.data(), second);
    call_c(kSite, ReleaseResource, second);
    EXPECT_EQ(vm_handle_to_sel(second), 0);
    EXPECT_EQ(e.data(), 0);
    EXPECT_EQ(e.loaded(), 0);
    EXPECT_EQ(get_resource(kStrListType, 9999), std::vector<uint8_t>{}) << "a missing id";
}

TEST_F(ResourceIndexTest, NoMemoryForTheDataShowsTheNoteAndGivesNoBlock) {
    // A length word far beyond what the global heap can give.
    std::vector<uint8_t> f = rsc_file({{"Bg#1", 5, "", {1, 2, 3, 4}}});
    const uint32_t data_at = uint32_t{f[0]} << 24 | f[1] << 16 | f[2] << 8 | f[3];
    f[data_at] = 0x7F;
    f[data_at + 1] = 0xFF;
    put_file("Big.rsc", f);
    ASSERT_EQ(open_files({"Big.rsc"}), std::vector<int16_t>{0});
    EXPECT_EQ(call_c(kSite, GetResource, text("Bg#1"), int16_t{5}), 0);
    std::vector<GameCall> notes;
    std::copy_if(calls().begin(), calls().end(), std::back_inserter(notes),
                 [](const GameCall &c) { return c.name == "ShowErrorMessage"; });
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].args.at(0), vm_addr(kSelDgroup, 0x3D88));
    EXPECT_EQ(notes[0].args.at(1), 5u) << "the id goes along unread";
    EXPECT_EQ(log->boxes.size(), 1u) << "the note is shown";
    const ResEntry e{vm_addr(vm_handle_to_sel(entry_of("Bg#1", 5)), 0)};
    EXPECT_EQ(e.data(), 0);
    EXPECT_EQ(e.loaded(), 0);
}

TEST_F(ResourceIndexTest, DisposingClosesTheFilesAndFreesTheNodesButNotLoadedData) {
    ASSERT_EQ(open_game_files(), std::vector<int16_t>(5, 0));
    uint16_t loaded = 0;
    get_resource(kStrListType, 135, &loaded);
    const uint16_t file_head = g_hResFileListHead;
    const uint16_t type_head = g_hResTypeListHead;
    const uint16_t entry = entry_of(kStrListType, 135);
    std::vector<int16_t> dos;
    for (uint8_t i = 0; i < 5; ++i) {
        const uint16_t node = call_c(kSite, GetRFileByIndex, int16_t{i});
        dos.push_back(
            static_cast<int16_t>(RFile{vm_addr(vm_handle_to_sel(node), 0)}.handle().get()));
    }
    call_c(kSite, DisposeResourceMgr);
    EXPECT_EQ(vm_handle_to_sel(file_head), 0);
    EXPECT_EQ(vm_handle_to_sel(type_head), 0);
    EXPECT_EQ(vm_handle_to_sel(entry), 0);
    EXPECT_NE(vm_handle_to_sel(loaded), 0) << "loaded data stay";
    // The files' DOS handles are closed.
    for (int16_t h : dos) EXPECT_EQ(call_pascal(kSite, API__lclose, h), -1) << h;
}

// The positions of the map's lists, the names and the length words are
// the header's offsets plus the map's, added in 32 bits as the game did: a
// damaged header whose offsets come near 2^31 wraps them (the addition used
// to overflow). Either path builds its index or stops at an access fault.
TEST_F(ResourceIndexTest, HeaderOffsetsNear2To31WrapInsteadOfOverflowing) {
    start_runtime();
    constexpr uint32_t kFar = 0x7FFF'FFF0;
    for (const uint32_t at : {0u, 4u}) {  // the data area's offset, the map's
        std::vector<uint8_t> file = rsc_file({{kStrListType, 7, "far", {1, 2, 3}}});
        for (int i = 0; i < 4; ++i) file[at + i] = uint8_t(kFar >> (24 - 8 * i));
        put_file("Far.rsc", file);
        for (const bool stdio : {false, true}) {
            SCOPED_TRACE(testing::Message() << "offset at " << at << (stdio ? ", stream" : ""));
            forget_index();
            try {
                const std::vector<int16_t> r = open_files({"Far.rsc"}, stdio);
                EXPECT_EQ(r, std::vector<int16_t>{0});
            } catch (const HostStopped &s) {
                EXPECT_EQ(s.kind, HostStopKind::Fault);
                EXPECT_TRUE(s.fault_kind >= 1 && s.fault_kind <= 3) << s.fault_kind;
            }
        }
    }
}

// The writer's locator, which tests and the fuzz targets use to change one
// resource of a written file in place: the data of each resource by type and
// number, none for a number or type the file lacks, and a renumbered
// resource found under its new number only.
TEST(RscWriterTest, TheDataOfAResourceAreFoundByTypeAndNumber) {
    std::vector<uint8_t> file = rsc_file({{kStrListType, 7, "", {1, 2, 3}},
                                          {kPictureType, 7, "named", {9}},
                                          {kPictureType, 8, "", {}},
                                          {kPictureType, 300, "", {4, 5}}});
    const auto data = [&file](const char *type, uint16_t id) -> std::vector<uint8_t> {
        const RscSpan s = rsc_data(file, type, id);
        return {file.begin() + s.at, file.begin() + s.at + s.bytes};
    };
    struct Case {
        const char *type;
        uint16_t id;
        bool found;
        std::vector<uint8_t> want;
    };
    const Case cases[] = {
        {kStrListType, 7, true, {1, 2, 3}}, {kPictureType, 7, true, {9}},
        {kPictureType, 8, true, {}},        {kPictureType, 300, true, {4, 5}},
        {kPictureType, 9, false, {}},       {"TEXT", 7, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.id);
        EXPECT_EQ(rsc_data(file, c.type, c.id).at != 0, c.found);
        EXPECT_EQ(data(c.type, c.id), c.want);
    }
    ASSERT_TRUE(rsc_renumber(file, kPictureType, 300, 301));
    EXPECT_EQ(rsc_data(file, kPictureType, 300).at, 0u);
    EXPECT_EQ(data(kPictureType, 301), (std::vector<uint8_t>{4, 5}));
}

}  // namespace resource_index_test_cpp
