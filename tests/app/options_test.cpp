// The command line: every option's accepted values and stored fields, every
// refusal with its message, the usage text and the forbidden combination.
#include <cstring>
#include <string>
#include <vector>

#include "app/app_options.h"
#include "tests/support/zan_test.h"

namespace options_test_cpp {

// Feeds command lines to parse_command_line and compares the return code, the message and the
// stored fields, which parse() hands back together in one value. Tables of cases cover the
// accepted values and the refusals, each parsed from a fresh start. The test of --help calls the
// parser directly, because it needs the index of the bad argument, which parse() does not ask for.
// The usage text is written out a second time here, so a change to the program's own text has to
// be repeated in this copy.
struct Parsed {
    int rc;
    std::string message;
    StartOptions opts;
};

// Builds an argv as main gets it: the program name first, a null last that is not counted. The
// pointers lead into `args`, which ends with this function, so the text fields read from the
// result afterwards must be copies.
Parsed parse(std::vector<std::string> args) {
    // Has to come before the pointers are taken, since inserting moves the strings.
    args.insert(args.begin(), "zan64");
    std::vector<char *> argv;
    for (std::string &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    Parsed p{};
    char message[kMessageBytes];
    p.rc = parse_command_line(static_cast<int>(args.size()), argv.data(), &p.opts, message,
                              sizeof message);
    // Copied on success too, so the parser must leave a terminated string even when it has nothing
    // to say.
    p.message = message;
    return p;
}

const std::string kUsage =
    "Usage: zan64 [--data <dir>] [--dos-data <dir|zip|none>] [--music-sfx <dir|zip|none>] "
    "[--fullscreen] [--window <W>x<H>] [--scale auto|1..8] [--scale-mode integer|fit] "
    "[--filter nearest|sharp] [--aspect square|4:3|gameplay|both] [--timing classic|host] "
    "[--dump-frames <dir>] [--dump-presented <dir>] [--graphics windows|dos] "
    "[--zoom default|-2|-1|0|+1|+2] [--windowless 0|1] [--crt 0|1] [--multi-instance]";

TEST(CommandLine, UsageTextIsThe403Characters) {
    EXPECT_EQ(kUsageText, kUsage);
    // The length is checked on its own: an edit made alike to both copies still fails here if it
    // alters the length.
    EXPECT_EQ(kUsage.size(), 403u);
}

// The absent value is -1 where 0 is a choice of its own, as for filter or crt. It is 0 where that
// cannot be mistaken, as for the window's width, which starts at 640.
TEST(CommandLine, NothingGivenLeavesTheAbsentValues) {
    const Parsed p = parse({});
    ASSERT_EQ(p.rc, 0);
    const StartOptions &o = p.opts;
    EXPECT_STREQ(o.data, "");
    EXPECT_STREQ(o.dos_data, "");
    EXPECT_EQ(o.fullscreen, 0);
    EXPECT_EQ(o.window_w, 0);
    EXPECT_EQ(o.window_h, 0);
    // The same value as --scale auto.
    EXPECT_EQ(o.scale, 0);
    EXPECT_EQ(o.scale_mode, -1);
    EXPECT_EQ(o.filter, -1);
    EXPECT_EQ(o.aspect, -1);
    // The same value as --timing classic, so leaving the option out and naming classic store the
    // same.
    EXPECT_EQ(o.timing, 2);
    EXPECT_EQ(o.graphics, -1);
    EXPECT_EQ(o.zoom, 0);
    // Zoom 0 is a real level as well as the absent value; this flag tells the two apart.
    EXPECT_EQ(o.zoom_given, 0);
    EXPECT_EQ(o.windowless, -1);
    EXPECT_EQ(o.crt, -1);
    EXPECT_EQ(o.multi_instance, 0);
}

// Every accepted value and the field it sets.
TEST(CommandLine, AcceptedValues) {
    struct Case {
        std::vector<std::string> args;
        // A pointer to the member, so that each row names the one field it looks at.
        int32_t StartOptions::*field;
        int32_t want;
    };
    // The --window rows check one side each: 640x480 the width at its lower limit, 2726x1600 the
    // height at its upper one. The last row shows that --window goes together with --scale auto,
    // though not with a number.
    const Case cases[] = {
        {{"--fullscreen"}, &StartOptions::fullscreen, 1},
        {{"--multi-instance"}, &StartOptions::multi_instance, 1},
        {{"--scale", "auto"}, &StartOptions::scale, 0},
        {{"--scale", "1"}, &StartOptions::scale, 1},
        {{"--scale", "8"}, &StartOptions::scale, 8},
        {{"--scale-mode", "integer"}, &StartOptions::scale_mode, 0},
        {{"--scale-mode", "fit"}, &StartOptions::scale_mode, 1},
        {{"--filter", "nearest"}, &StartOptions::filter, 0},
        {{"--filter", "sharp"}, &StartOptions::filter, 1},
        {{"--aspect", "square"}, &StartOptions::aspect, 0},
        {{"--aspect", "4:3"}, &StartOptions::aspect, 1},
        {{"--aspect", "gameplay"}, &StartOptions::aspect, 2},
        {{"--aspect", "both"}, &StartOptions::aspect, 3},
        {{"--timing", "classic"}, &StartOptions::timing, 2},
        {{"--timing", "host"}, &StartOptions::timing, 1},
        {{"--graphics", "windows"}, &StartOptions::graphics, 0},
        {{"--graphics", "dos"}, &StartOptions::graphics, 1},
        {{"--zoom", "default"}, &StartOptions::zoom, 0},
        {{"--zoom", "0"}, &StartOptions::zoom, 0},
        {{"--zoom", "+1"}, &StartOptions::zoom, 1},
        {{"--zoom", "+2"}, &StartOptions::zoom, 2},
        {{"--zoom", "-1"}, &StartOptions::zoom, -1},
        {{"--zoom", "-2"}, &StartOptions::zoom, -2},
        {{"--crt", "0"}, &StartOptions::crt, 0},
        {{"--crt", "1"}, &StartOptions::crt, 1},
        {{"--windowless", "0"}, &StartOptions::windowless, 0},
        {{"--windowless", "1"}, &StartOptions::windowless, 1},
        {{"--window", "640x480"}, &StartOptions::window_w, 640},
        {{"--window", "2726x1600"}, &StartOptions::window_h, 1600},
        {{"--window", "1920x1080", "--scale", "auto"}, &StartOptions::window_w, 1920},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        const Parsed p = parse(c.args);
        ASSERT_EQ(p.rc, 0) << p.message;
        EXPECT_EQ(p.opts.*(c.field), c.want);
    }
}

TEST(CommandLine, ZoomDefaultStillCountsAsGiven) {
    // The stored zoom is 0 here, just as if nothing had been given, so only the flag can show that
    // the user asked for the default.
    EXPECT_EQ(parse({"--zoom", "default"}).opts.zoom_given, 1);
    EXPECT_EQ(parse({"--zoom", "-2"}).opts.zoom_given, 1);
}

TEST(CommandLine, TextOptionsAreCopiedUnchanged) {
    // 1,023 characters is the longest text accepted; with 1,024 the refusals below begin.
    const std::string longest(1023, 'd');
    const Parsed p = parse({"--data", "Some Folder/ü", "--dos-data", "none", "--music-sfx", "x.zip",
                            "--dump-frames", "f", "--dump-presented", longest});
    ASSERT_EQ(p.rc, 0) << p.message;
    EXPECT_STREQ(p.opts.data, "Some Folder/ü");
    EXPECT_STREQ(p.opts.dos_data, "none");
    EXPECT_STREQ(p.opts.music_sfx, "x.zip");
    EXPECT_STREQ(p.opts.dump_frames, "f");
    EXPECT_EQ(p.opts.dump_presented, longest);
}

// Every refusal and its message.
TEST(CommandLine, Refusals) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // One character more than the longest accepted name.
    const std::string too_long(1024, 'd');
    const std::string window =
        "--window takes the client size WxH, from 640x480 up to 2726x1600 (times the display's "
        "scale), for example 1920x1080.";
    // An unknown word or a missing value is answered with the usage text, a known option with a
    // bad value by a message of its own. In the wrapping rows, 4294968000 is 2^32 + 704 and
    // 4294967896 is 2^32 + 600: cut to 32 bits both would be acceptable sizes. The twenty nines do
    // not fit 64 bits either.
    const Case cases[] = {
        {{"game.zip"}, kUsage},
        {{"--data"}, kUsage},
        {{"--NSDocumentRevisions", "x"}, kUsage},  // only a single dash is skipped
        {{"--fullscreen=1"}, kUsage},
        {{"--data", ""}, "The --data directory name is empty or too long."},
        {{"--data", too_long}, "The --data directory name is empty or too long."},
        {{"--dos-data", ""}, "The --dos-data name is empty or too long."},
        {{"--music-sfx", too_long}, "The --music-sfx name is empty or too long."},
        {{"--dump-frames", ""}, "The --dump-frames directory name is empty or too long."},
        {{"--dump-presented", ""}, "The --dump-presented directory name is empty or too long."},
        {{"--scale", "0"}, "--scale takes auto or a whole number from 1 to 8."},
        {{"--scale", "9"}, "--scale takes auto or a whole number from 1 to 8."},
        {{"--scale", "10"}, "--scale takes auto or a whole number from 1 to 8."},
        {{"--scale-mode", "Fit"}, "--scale-mode takes integer or fit."},
        {{"--filter", "linear"}, "--filter takes nearest or sharp."},
        {{"--aspect", "16:9"}, "--aspect takes square, 4:3, gameplay or both."},
        {{"--graphics", "DOS"}, "--graphics takes windows or dos."},
        {{"--zoom", "1"}, "--zoom takes default, -2, -1, 0, +1 or +2."},
        {{"--zoom", "+3"}, "--zoom takes default, -2, -1, 0, +1 or +2."},
        {{"--crt", "2"}, "--crt takes 0 or 1."},
        {{"--windowless", "yes"}, "--windowless takes 0 or 1."},
        {{"--timing", "real"}, "--timing takes classic or host."},
        {{"--window", "639x480"}, window},
        {{"--window", "640x479"}, window},
        {{"--window", "16385x600"}, window},
        // No larger than the largest game screen: 16384 x 16384 cost a gigabyte.
        {{"--window", "16384x16384"}, window},
        {{"--window", "2727x1600"}, window},
        {{"--window", "2726x1601"}, window},
        {{"--window", "800x600 "}, window},
        {{"--window", "800X600"}, window},
        {{"--window", "800*600"}, window},
        {{"--window", "800x"}, window},
        {{"--window", "4294968000x600"}, window},  // not 704 by wrapping
        {{"--window", "800x4294967896"}, window},
        {{"--window", "99999999999999999999x600"}, window},
        {{"--window", "800x600", "--scale", "2"},
         "--window and --scale cannot be combined: both set the first size."},
        {{"--scale", "3", "--window", "800x600"},
         "--window and --scale cannot be combined: both set the first size."},
    };
    for (const Case &c : cases) {
        // Cut to 20 characters, so that the 1,024-character names do not fill the trace.
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1].substr(0, 20) : ""));
        const Parsed p = parse(c.args);
        EXPECT_EQ(p.rc, -1);
        EXPECT_EQ(p.message, c.message);
    }
}

// --help (or -h) asks for the usage when it is reached before a bad argument;
// the index of a bad argument is given for the message main writes.
TEST(CommandLine, HelpAndTheBadArgument) {
    struct Case {
        std::vector<std::string> args;
        int rc;
        // An index into argv, where 0 is the program's name.
        int bad_at;
    };
    // With --crt 1 --help bogus, --help is argv[3] and ends the reading, so bogus is never judged.
    // With --crt 2 --help the bad value comes first, and the index given is that of the option, 1,
    // not of its value, 2.
    const Case cases[] = {
        {{"--help"}, kOptionsHelp, 1},
        {{"-h"}, kOptionsHelp, 1},
        {{"--crt", "1", "--help", "bogus"}, kOptionsHelp, 3},
        {{"--crt", "2", "--help"}, -1, 1},
        {{"--data", "d", "bogus"}, -1, 3},
        {{"--data"}, -1, 1},
        {{"--help=1"}, -1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args[0] + " ... (" + std::to_string(c.args.size()) + ")");
        // No null is added at the end here, so the parser has to stop by the count: for --data
        // alone, argv[2] would already lie past the vector.
        std::vector<char *> argv = {const_cast<char *>("zan64")};
        // The table is const and argv needs writable characters, hence a copy that lives as long
        // as the call.
        std::vector<std::string> copy = c.args;
        for (std::string &a : copy) argv.push_back(a.data());
        StartOptions opts;
        char message[kMessageBytes];
        // Starts at a value no row wants, so an index the parser failed to set would show.
        int bad_at = -1;
        EXPECT_EQ(parse_command_line(static_cast<int>(argv.size()), argv.data(), &opts, message,
                                     sizeof message, &bad_at),
                  c.rc);
        EXPECT_EQ(bad_at, c.bad_at);
        // Help hands back the usage text as its message; the texts of the refusals are compared in
        // the test above.
        if (c.rc == kOptionsHelp) {
            EXPECT_EQ(std::string(message), kUsage);
        }
    }
}

TEST(CommandLine, SystemArgumentsAreSkipped) {
    // "-psn_" alone; a single-dash NS pair and -Apple pairs with their value.
    const Parsed p = parse({"-psn_0_12345", "-NSDocumentRevisionsDebugMode", "YES",
                            "-AppleLanguages", "(en)", "--crt", "1"});
    // Success shows that each pair was skipped with its value: a YES or (en) left behind would be
    // read as an unknown word and refused.
    ASSERT_EQ(p.rc, 0) << p.message;
    EXPECT_EQ(p.opts.crt, 1);
}

TEST(CommandLine, OnlyTheFirstBadOptionIsReported) {
    // Three things are wrong here, and the message is about the first alone.
    const Parsed p = parse({"--crt", "2", "--filter", "x", "bogus"});
    EXPECT_EQ(p.message, "--crt takes 0 or 1.");
    // The options after the bad one are not read.
    EXPECT_EQ(parse({"--scale", "0", "--crt", "1"}).opts.crt, -1);
}

TEST(CommandLine, RepeatingAnOptionKeepsTheLastValue) {
    const Parsed p =
        parse({"--filter", "sharp", "--filter", "nearest", "--data", "a", "--data", "b"});
    ASSERT_EQ(p.rc, 0);
    // Sharp would be 1 and no option -1, so 0 can only come from the second --filter.
    EXPECT_EQ(p.opts.filter, 0);
    EXPECT_STREQ(p.opts.data, "b");
}

}  // namespace options_test_cpp
