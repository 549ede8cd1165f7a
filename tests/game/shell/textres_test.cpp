// Token substitution in the message buffer (with the buffers' bounds the
// game did not keep), population figures and their text, and the repaint of
// the main windows.
#include <map>
#include <string>
#include <vector>

#include "platform/vm/vm_frame.h"
#include "platform/w16/kernel/kernel_global.h"

#include "core/xlat.h"
#include "platform/w16/user/user_msg.h"
#include "tests/game/box_kit.h"

namespace textres_test_cpp {

using namespace gv;

class TextResTest : public BoxKit {
  protected:
    // The generator's token texts.
    static std::string token(int i) {
        return facts().strs("values.tokens")[static_cast<size_t>(i)];
    }
    static void param(int i, const std::string &s) {
        mem_write_bytes(g_textSubstParams[i].addr, s.c_str(), static_cast<uint32_t>(s.size() + 1));
    }
    static std::string substituted(const std::string &message) {
        set_message(message);
        call_c(kSite, SubstituteTextTokens);
        return BoxKit::message();
    }
};

TEST_F(TextResTest, TokensAreReplacedByTheirParameters) {
    const std::string t0 = token(0), t1 = token(1), t3 = token(3);
    param(0, "Ruler");
    param(1, "x" + t3 + "y");  // holds a later token
    param(2, "");
    param(3, "Sage");
    param(4, "42");
    struct Case {
        std::string message, want;
    };
    const Case cases[] = {
        {t0 + " and " + t0 + " met " + t3 + ".", "Ruler and Ruler met Sage."},
        {"[" + t1 + "]", "[xSagey]"},
        {"no tokens", "no tokens"},
        {t0 + t0, "RulerRuler"},
        {token(2) + "!", "!"},
        {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(substituted(c.message), c.want);
    }
}

TEST_F(TextResTest, SubstitutionKeepsWithinTheBuffers) {
    const std::string t0 = token(0);
    const std::string long_param(31, 'P');
    param(0, long_param);
    // The rest of the message from the token is copied into 512 bytes: a
    // longer rest is cut there.
    const std::string rest(700, 'r');
    EXPECT_EQ(substituted("ab" + t0 + rest), "ab" + long_param + rest.substr(0, 511 - t0.size()));
    // The joined message stays within the 1,024-byte buffer.
    const uint32_t after_buffer = fp_add(g_messageText.addr, 1024);
    mem_wr8(after_buffer, 0xA5);
    const std::string head(1000, 'h');
    const std::string got = substituted(head + t0 + "tail");
    EXPECT_EQ(got.size(), 1023u);
    EXPECT_EQ(got, (head + long_param).substr(0, 1023));
    EXPECT_EQ(mem_rd8(after_buffer), 0xA5);
}

TEST_F(TextResTest, PopulationTexts) {
    const std::pair<int16_t, std::string> cases[] = {
        {7, std::string("7") + kPopThousands},
        {1205, std::string("12") + kPopComma + kPopZero + "5" + kPopThousands},
        {1234, std::string("12") + kPopComma + "34" + kPopThousands},
        {100, std::string("1") + kPopComma + kPopZero + "0" + kPopThousands},
        {99, std::string("99") + kPopThousands},
    };
    for (const auto &[figure, text] : cases) {
        SCOPED_TRACE(figure);
        set_message("Pop: ");
        call_c(kSite, AppendPopulationText, figure);
        EXPECT_EQ(message(), "Pop: " + text);
    }
}

TEST_F(TextResTest, ANationsPopulationCountsOneToTheSizeOfEachCity) {
    for (int c = 0; c < 128; ++c) g_cities[c].status() = 0xFF;
    auto city = [](int c, int8_t owner, int8_t size, uint8_t status) {
        g_cities[c].owner() = owner;
        g_cities[c].size() = size;
        g_cities[c].status() = status;
    };
    city(3, 2, 3, 0);      // 6
    city(90, 2, 1, 0x40);  // 1
    city(91, 3, 5, 0);     // another nation
    city(92, 2, 4, 0xFF);  // a free slot that still names the nation
    city(127, 2, 0, 0);    // size 0 counts nothing
    set_message("");
    EXPECT_EQ(call_c(kSite, ComputeZanPopulation, 2), 7);
    EXPECT_EQ(message(), "7" + std::string(kPopThousands));
    set_message("");
    EXPECT_EQ(call_c(kSite, ComputeZanPopulation, 5), 0);
    EXPECT_EQ(message(), "0" + std::string(kPopThousands));
}

TEST_F(TextResTest, TheMainWindowsThatExistAreRepaintedInOrder) {
    const uint16_t map = add_window({0, 0, 100, 100});
    const uint16_t status = add_window({200, 0, 300, 100});
    g_mapWindowPort.window() = map;
    g_worldMapWindowPort.window() = 0;  // never opened
    g_statusWindowPort.window() = status;
    pump_paints();
    take();
    call_c(kSite, RepaintMainWindows);
    EXPECT_TRUE(
        same_sequence(only(take(), {WM_PAINT}), {{map, WM_PAINT, 0, 0}, {status, WM_PAINT, 0, 0}}));
}

// Named texts of a resource file of the test, opened as the game opens its
// files, read through the real resource lookup.
class NamedTextTest : public TextResTest {
  protected:
    // The texts (by name, without terminator) as named text resources.
    void open_texts() {
        std::vector<RscResource> resources;
        uint16_t id = kFirstTextId;
        for (const auto &[name, text] : texts)
            resources.push_back({kTextResType, id++, name, {text.begin(), text.end()}});
        open_test_resources(resources);
    }
    static constexpr uint16_t kFirstTextId = 500;
    std::map<std::string, std::string> texts;
};

TEST_F(NamedTextTest, AppendingKeepsTheMessageBelow512Characters) {
    const std::string sep = kTextSeparator;
    texts["ADV" + sep + "LONG"] = std::string(600, 'x');
    texts["ADV" + sep + "SHORT"] = "Hello";
    open_texts();
    const uint32_t prefix = put_text("ADV", 0x6000);
    // Every text found is released again: the global heap is as before.
    const uint32_t free_before = w16_GetFreeSpace(0);
    struct Case {
        std::string before, label;
        std::string after;
    };
    const Case cases[] = {
        {"", "LONG", std::string(511, 'x')},
        {std::string(500, 'm'), "LONG", std::string(500, 'm') + std::string(11, 'x')},
        {"Hi ", "SHORT", "Hi Hello"},
        {"Hi ", "MISSING", "Hi "},
        // A full buffer takes nothing (the game moved a huge count here).
        {std::string(511, 'm'), "SHORT", std::string(511, 'm')},
        {std::string(700, 'm'), "SHORT", std::string(700, 'm')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label + " after " + std::to_string(c.before.size()));
        set_message(c.before);
        EXPECT_EQ(call_c(kSite, AppendTextResource, prefix, put_text(c.label, 0x6100)), 1);
        EXPECT_EQ(message(), c.after);
        EXPECT_EQ(w16_GetFreeSpace(0), free_before);
    }
}

TEST_F(NamedTextTest, ANameTooLongForItsBufferNamesNoText) {
    const std::string prefix(300, 'P'), label(300, 'L');
    // The text a name cut to the longest a file holds would find.
    texts[prefix.substr(0, 255)] = "cut";
    open_texts();
    set_message("kept");
    EXPECT_EQ(call_c(kSite, AppendTextResource, put_text(prefix, 0x6000), put_text(label, 0x6200)),
              1);
    EXPECT_EQ(message(), "kept");
}

TEST_F(NamedTextTest, LoadingEmptiesTheMessageFirst) {
    texts["NEWS" + std::string(kTextSeparator) + "WAR"] = "War!";
    open_texts();
    set_message("old text");
    EXPECT_EQ(call_c(kSite, LoadTextResource, put_text("NEWS", 0x6000), put_text("WAR", 0x6100)),
              0);
    EXPECT_EQ(message(), "War!");
    set_message("old text");
    call_c(kSite, LoadTextResource, put_text("NEWS", 0x6000), put_text("PEACE", 0x6100));
    EXPECT_EQ(message(), "");
}

TEST_F(NamedTextTest, ALeaderTextHasItsTokensReplaced) {
    texts[std::string(kKingTextPrefix) + kTextSeparator + "GREET"] =
        "Hail, " + token(0) + " of the " + token(1) + ".";
    open_texts();
    param(0, "Ayla");
    param(1, "Zanovians");
    set_message("old");
    const uint16_t sp = cpu.sp;
    call_c(kSite, LoadKingText, put_text("GREET", 0x6100));
    EXPECT_EQ(message(), "Hail, Ayla of the Zanovians.");
    EXPECT_EQ(cpu.sp, sp);
    EXPECT_EQ(g_site_depth, 0u);
}

TEST_F(TextResTest, LogicalWidthsBecomePortPixels) {
    // Measured in the current port's font.
    make_port(add_window({0, 0, 600, 400}));
    watch(FR_TruncateStringToWidth, {4, 2});
    const uint32_t s = put_text("Some long name", 0x6000);
    for (const auto &[logical, pixels] :
         {std::pair{100, 160}, std::pair{7, 11}, std::pair{-7, -11}, std::pair{0, 0}}) {
        call_c(kSite, TruncateStringToLogicalWidth, s, static_cast<int16_t>(logical));
        ASSERT_FALSE(calls().empty());
        EXPECT_EQ(calls().back().args, (std::vector<uint32_t>{s, static_cast<uint16_t>(pixels)}));
    }
}

}  // namespace textres_test_cpp
