// The command line: both forms of an option's value, every option the help lists (and only
// those), and numbers out of their range refused with the option's name.
#include <sstream>

#include "harness.h"
#include "platform/core/app.h"

using namespace gp;

namespace {

// The options the help lists: each line's leading "--name" words.
std::vector<std::string> optionsInHelp() {
    // Turns the help text back into a list of option names, in the help's order and with
    // duplicates kept. A line such as "  --seed N  text" gives just "--seed": the placeholder and
    // the description are dropped, and so are short forms such as "-h".
    std::vector<std::string> out;
    std::istringstream in(usage());
    for (std::string line; std::getline(in, line);) {
        // Only lines indented by exactly two spaces before "--" count, so wrapped descriptions and
        // headings add nothing.
        if (line.rfind("  --", 0) != 0) continue;
        // The names end at the first double space after the indent. If there is none, find returns
        // npos and the count is still huge, so the rest of the line is taken.
        std::string names = line.substr(2, line.find("  ", 2) - 2);
        std::istringstream words(names);
        for (std::string w; words >> w;) {
            // A word read with >> has at least one character, so back() is valid here.
            if (w.back() == ',') w.pop_back();
            if (w.rfind("--", 0) == 0) out.push_back(w);
        }
    }
    return out;
}

}  // namespace

TEST(CommandLine, EveryOptionInTheHelpParsesInBothForms) {
    std::vector<std::string> helped = optionsInHelp(), parsed = optionNames();
    // Sorting makes the order of the two lists irrelevant. Duplicates still matter, because the
    // vectors are compared element by element.
    std::sort(helped.begin(), helped.end());
    std::sort(parsed.begin(), parsed.end());
    EXPECT_EQ(helped, parsed) << "the help lists what the parser takes, no more and no less";
    // The comparison above would also pass if both lists lacked the same option, so one name is
    // checked by itself.
    EXPECT_NE(std::find(helped.begin(), helped.end(), "--scene"), helped.end());

    // Each case pairs the arguments with a predicate over the parsed options, so it checks just
    // the fields it is about. The arguments are already split, which is why "--data-dir=/a b"
    // keeps its space. The largest seed, 2^62, is accepted here, and the next test refuses 2^62 +
    // 1; a double would round both to the same number.
    struct Case {
        std::vector<std::string> args;
        std::function<bool(const AppOptions&)> holds;
    } cases[] = {
        {{"--seed", "3"}, [](const AppOptions& o) { return o.seedGiven && o.seed == 3; }},
        {{"--seed=3"}, [](const AppOptions& o) { return o.seedGiven && o.seed == 3; }},
        {{"--seed=4611686018427387904"}, [](const AppOptions& o) { return o.seed == (uint64_t{1} << 62); }},
        {{"--quit-after=2.5", "--runs", "7", "--mode=3"},
         [](const AppOptions& o) { return o.quitAfter == 2.5f && o.runs == 7 && o.mode == 3; }},
        {{"--data-dir=/a b", "--config", "c.json", "--shots=s", "--replays", "r", "--scene=Game"},
         [](const AppOptions& o) {
             return o.dataDir == "/a b" && o.configFile == "c.json" && o.shotsDir == "s" && o.replaysDir == "r" &&
                    o.scene == "Game";
         }},
        {{"--replay", "x.replay", "--windowed"},
         [](const AppOptions& o) { return o.replayFile == "x.replay" && o.screenModeGiven && !o.fullscreen; }},
        {{"--fullscreen", "--headless", "--autoplay", "--dump-save"},
         [](const AppOptions& o) { return o.fullscreen && o.screenModeGiven && o.headless && o.autoplay && o.dumpSave; }},
        {{"--seed", "1", "--seed", "2"}, [](const AppOptions& o) { return o.seed == 2; }},  // the last one counts
        {{"-h"}, [](const AppOptions& o) { return o.help; }},
        {{"--help"}, [](const AppOptions& o) { return o.help; }},
        {{"--version"}, [](const AppOptions& o) { return o.version; }},
        {{}, [](const AppOptions& o) { return o.windowed && !o.screenModeGiven && o.quitAfter < 0 && o.scene == "Boot"; }},
    };
    for (const Case& c : cases) {
        std::string line;
        for (auto& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        std::string error;
        auto o = parseArgs(c.args, error);
        // Must be an ASSERT, since the next line dereferences the result. A failure ends the whole
        // test, leaving the later cases unrun.
        ASSERT_TRUE(o) << error;
        EXPECT_TRUE(c.holds(*o));
    }
}

// The values cover what a lenient number parser lets through: "nan" and "inf", 1e400 beyond a
// double's range, a trailing unit in "3s", a leading space in " 3", and numbers just past a limit,
// such as 0 runs or mode 4.
TEST(CommandLine, ABadValueIsRefusedWithTheOptionsName) {
    struct Case {
        std::vector<std::string> args;
        // Looked for as a part of the message, so the short texts check only its beginning, while
        // the longer ones also pin the range and the quoted value.
        const char* says;
    } cases[] = {
        {{"--quit-after", "nan"}, "--quit-after takes seconds from 0 to 1000000, not 'nan'"},
        {{"--quit-after", "inf"}, "--quit-after takes seconds"},
        {{"--quit-after=1e400"}, "--quit-after takes seconds"},
        {{"--quit-after", "-1"}, "--quit-after takes seconds"},
        {{"--quit-after", "1e7"}, "--quit-after takes seconds"},
        {{"--quit-after", "3s"}, "--quit-after takes seconds"},
        {{"--seed", "nan"}, "--seed takes a whole number from 0 to 4611686018427387904, not 'nan'"},
        {{"--seed=1e400"}, "--seed takes a whole number"},
        {{"--seed", "4611686018427387905"}, "--seed takes a whole number"},
        {{"--seed", "99999999999999999999999"}, "--seed takes a whole number"},
        {{"--seed", " 3"}, "--seed takes a whole number"},
        {{"--runs", "0"}, "--runs takes a whole number from 1 to 100000"},
        {{"--runs", "2.5"}, "--runs takes a whole number"},
        {{"--mode", "4"}, "--mode takes a whole number from 0 to 3"},
        {{"--seed"}, "--seed"},
        {{"--frobnicate"}, "--frobnicate"},
        {{"stray"}, "stray"},
        {{"--windowed", "--fullscreen"}, "--windowed excludes --fullscreen"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (auto& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        // A fresh string for each case, so a message left by the previous one cannot satisfy the
        // checks.
        std::string error;
        EXPECT_FALSE(parseArgs(c.args, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_NE(error.find("See 'grimpaw --help'."), std::string::npos) << error;
    }
    // The game itself: the message on stderr, exit status 2, nothing started.
    test::GameRun r = test::runGame("--headless --quit-after nan");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--quit-after takes seconds"), std::string::npos) << r.err;
    r = test::runGame("--headless --seed=3 --help");
    EXPECT_EQ(r.status, 0);
    // The whole output must equal the usage text, so a log line on stdout would fail this.
    EXPECT_EQ(r.out, usage());
}
