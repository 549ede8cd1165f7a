// Token substitution in the message buffer (with the buffers' bounds the
// game did not keep), population figures and their text, and the repaint of
// the main windows.
#include <string>
#include <vector>

#include "core/xlat.h"
#include "platform/w16/user_msg.h"
#include "tests/game/shell_kit.h"

namespace textres_test_cpp {

using namespace gv;

class TextResTest : public ShellTest {
  protected:
    // Copies the terminator too, so a short value fully replaces a longer one and an empty value
    // still writes one byte.
    static void param(int i, const std::string &s) {
        mem_write_bytes(g_textSubstParams[i].addr, s.c_str(), static_cast<uint32_t>(s.size() + 1));
    }
    static std::string substituted(const std::string &message) {
        set_message(message);
        call_c(kSite, SubstituteTextTokens);
        // The qualified name is needed because the parameter called message hides the inherited
        // function.
        return ShellTest::message();
    }
};

TEST_F(TextResTest, TokensAreReplacedByTheirParameters) {
    const std::string t0 = kTextTokens[0], t1 = kTextTokens[1], t3 = kTextTokens[3];
    param(0, "Ruler");
    // The expected "[xSagey]" shows that an inserted value is itself searched for later tokens.
    // The empty parameter 2 simply makes its token vanish.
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
        {kTextTokens[2] + std::string("!"), "!"},
        {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(substituted(c.message), c.want);
    }
}

TEST_F(TextResTest, SubstitutionKeepsWithinTheBuffers) {
    const std::string t0 = kTextTokens[0];
    const std::string long_param(31, 'P');
    param(0, long_param);
    // The rest of the message from the token is copied into 512 bytes: a
    // longer rest is cut there.
    const std::string rest(700, 'r');
    // The 512 bytes include a terminator, so 511 characters survive, and the token itself uses the
    // first of them. What remains for the r's is 511 less the token's length.
    EXPECT_EQ(substituted("ab" + t0 + rest), "ab" + long_param + rest.substr(0, 511 - t0.size()));
    // The joined message stays within the 1,024-byte buffer.
    const uint32_t after_buffer = fp_add(g_messageText.addr, 1024);
    // A marker in the first byte past the buffer; it must still be there after the substitution,
    // which a length check alone would not prove.
    mem_wr8(after_buffer, 0xA5);
    const std::string head(1000, 'h');
    const std::string got = substituted(head + t0 + "tail");
    EXPECT_EQ(got.size(), 1023u);
    // 1000 h's and 31 P's make 1031 characters, so the cut at 1023 keeps 23 P's and nothing of
    // "tail".
    EXPECT_EQ(got, (head + long_param).substr(0, 1023));
    EXPECT_EQ(mem_rd8(after_buffer), 0xA5);
}

TEST_F(TextResTest, PopulationTexts) {
    // The figure is split by 100: 1205 gives 12 and 5, and a remainder below ten gets kPopZero
    // before it. Below 100 there is no kPopComma part at all.
    const std::pair<int16_t, std::string> cases[] = {
        {7, std::string("7") + kPopThousands},
        {1205, std::string("12") + kPopComma + kPopZero + "5" + kPopThousands},
        {1234, std::string("12") + kPopComma + "34" + kPopThousands},
        {100, std::string("1") + kPopComma + kPopZero + "0" + kPopThousands},
        {99, std::string("99") + kPopThousands},
    };
    for (const auto &[figure, text] : cases) {
        SCOPED_TRACE(figure);
        // The prefix must survive, since the text is appended to the message and does not replace
        // it.
        set_message("Pop: ");
        call_c(kSite, AppendPopulationText, figure);
        EXPECT_EQ(message(), "Pop: " + text);
    }
}

TEST_F(TextResTest, ANationsPopulationCountsOneToTheSizeOfEachCity) {
    // Marks all 128 slots free first, so that only the cities set below can count.
    for (int c = 0; c < 128; ++c) g_cities[c].status() = 0xFF;
    auto city = [](int c, int8_t owner, int8_t size, uint8_t status) {
        g_cities[c].owner() = owner;
        g_cities[c].size() = size;
        g_cities[c].status() = status;
    };
    // Nation 2 totals 7, from 1 + 2 + 3 and 1. Ignoring the status would add 10 for slot 92, and
    // ignoring the owner would add 15 for slot 91. Slot 127 is the last of the table.
    city(3, 2, 3, 0);      // 6
    city(90, 2, 1, 0x40);  // 1
    city(91, 3, 5, 0);     // another nation
    city(92, 2, 4, 0xFF);  // a free slot that still names the nation
    city(127, 2, 0, 0);    // size 0 counts nothing
    // Emptied before each call so that the comparison sees that call's text alone.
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
    // Paints due from creating the windows are delivered first and then dropped by take();
    // otherwise they would mix with those that RepaintMainWindows causes.
    pump_paints();
    take();
    call_c(kSite, RepaintMainWindows);
    // The port with window 0 must add no entry, and the map has to come before the status window.
    EXPECT_TRUE(
        same_sequence(only(take(), {WM_PAINT}), {{map, WM_PAINT, 0, 0}, {status, WM_PAINT, 0, 0}}));
}

}  // namespace textres_test_cpp
