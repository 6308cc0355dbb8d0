/*
 * Feeds settings texts to parse_log_settings() and compares the thresholds in the resulting level
 * tables. A text consists of bracketed sections with level words and values: "!" is the gate, "*"
 * the defaults, other names are channels. The tables belong to the whole process and outlive a
 * test, so start_like_the_entry() puts them into a known state before a text is parsed for
 * comparison. The last test parses while two threads log, to check that both can go on together.
 */
#include "nelvo/log_settings.h"

#include "nelvo/log.h"

#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <climits>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace log_settings_test {

namespace {

using namespace nelvo;

// A record passes when its number is not above the threshold, so M opens a level fully and m
// closes it.
constexpr int M = INT_MAX;
constexpr int m = INT_MIN;
using Thresholds = std::array<int, 3>;  // error, warning, info

// The longest name a section may have; with one byte more the section and its values are refused.
const std::string longest(255, 'n');

// The channel names that the statements below make, forgotten before each
// use so that every test and every repeat starts without them.
const std::string made_here[] = {"c1", "c2", "c3", "c4 +8\n", "c5", "c6", "c7", "c8", "c9", "a]b", "q\tr",
                                 "z", "", "Later.Channel", "Other.Channel", longest, longest + "n",
                                 longest + "x"};

// The tables as the entry leaves them: the channel tables made before main
// fully open, the gate and the defaults closed.
void start_like_the_entry()
{
    for (const std::string& name : made_here)
        forget_log_table_for_testing(name);
    // The lock is recursive, so the calls below can take it again on this thread.
    std::lock_guard<std::recursive_mutex> hold(LogSettings::lock());
    LogSettings::gate() = LogLevels();
    LogSettings::defaults() = LogLevels();
    // Force reaches tables with settings of their own too, so nothing from an earlier text
    // survives in a channel.
    LogSettings::propagate(LogLevels(), true);
    // Has to come last, as the assignments above would open the gate and the defaults again.
    // Lowering to -2147483647 stores one less, which is INT_MIN.
    log_set_levels(level_all, -2147483647);
}

void parse(const std::string& text)
{
    std::istringstream in(text);
    parse_log_settings(in);
}

Thresholds thresholds(const std::string& name)
{
    // find() makes no table, so asking does not change the outcome. Three zeros stand for a name
    // without a table; a table whose thresholds are all 0 would look the same.
    const LogLevels* table = LogSettings::find(name);
    if (!table)
        return {0, 0, 0};
    return {table->threshold[0], table->threshold[1], table->threshold[2]};
}

TEST(LogSettingsFile, StatementsGiveTheThresholds)
{
    // A name in expected may also be one that must have no table, written as {0, 0, 0}.
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::pair<std::string, Thresholds>> expected;
    };
    // Level words choose the thresholds that the next value changes; without one it changes all
    // three. In "[*] =e =7" the first = finds no number and sets all to 0, then e picks error and
    // 7 goes there: {7, 0, 0}. A minus stores one less than its number, so "info -5" gives 4. A
    // "[*]" section overwrites the channels before it, which is why c5 ends at 2 and not 9.
    const Case cases[] = {
        {"empty file", "", {{"!", {m, m, m}}, {"*", {m, m, m}}, {"nelvo.io", {M, M, M}}}},
        {"everything on", "[!]\n+*\n[*]\n+*\n",
         {{"!", {M, M, M}}, {"*", {M, M, M}}, {"nelvo.io", {M, M, M}}, {"exception", {M, M, M}}}},
        {"errors and warnings of 0, all of nelvo.io",
         "[!]\n+*\n[*]\nerror = 0\nwarning = 0\ninfo -*\n[nelvo.io]\n+*\n",
         {{"!", {M, M, M}}, {"*", {0, 0, m}}, {"nelvo.io", {M, M, M}}, {"exception", {0, 0, m}}}},
        {"a comment keeps the level word", "[*] error ; the next line\n= 3\n", {{"*", {3, m, m}}}},
        {"a slash comment too", "[*] warning // the next line\n= 3\n", {{"*", {m, 3, m}}}},
        {"a directive comment does not", "[*] error #note here\n= 3\n", {{"*", {3, 3, 3}}}},
        {"a lone directive word takes the next line", "[*] +4\n#pragma\n= 9\n", {{"*", {4, 4, 4}}}},
        {"a lone star", "[*] *\n", {{"*", {M, M, M}}}},
        {"= before a letter is 0", "[*] =e =7\n", {{"*", {7, 0, 0}}}},
        {"= with a sign and blanks", "[*] +* = - 3\n", {{"*", {2, 2, 2}}}},
        {"info -5 cuts 5 and above", "[c1] +* info -5\n", {{"c1", {M, M, 4}}}},
        {"+ and - without a number", "[c2] -\n[c3] +* -* +\n", {{"c2", {m, m, m}}, {"c3", {M, M, M}}}},
        {"an escaped bracket in a quoted name", "[\"a\\]b\"] +5\n", {{"a]b", {5, 5, 5}}}},
        {"escapes and the character after the quote", "['q\\tr' x] +2\n[ 'z' ] +6\n",
         {{"q\tr", {2, 2, 2}}, {"z", {6, 6, 6}}}},
        {"an unclosed section takes the rest", "[*] +1 [c4 +8\n",
         {{"*", {1, 1, 1}}, {"c4 +8\n", {1, 1, 1}}}},
        {"values before any section", "+3\n", {{"", {3, 3, 3}}, {"*", {m, m, m}}}},
        {"channel values before the defaults are lost", "[c5] +9\n[*] +2\n", {{"c5", {2, 2, 2}}}},
        {"stray characters are skipped", "[*] / x 5 E +4\n", {{"*", {4, 4, 4}}}},
        {"the level word's other letters are ignored", "[*] wxyz +6\n", {{"*", {m, 6, m}}}},
        {"a stray character is not transparent", "[*] warning 6 +6\n", {{"*", {6, 6, 6}}}},
        {"a name of 255 bytes is a channel's", "[" + longest + "] +4\n", {{longest, {4, 4, 4}}}},
        {"a longer name is refused with its values",
         "[c8] +3\n[" + longest + "n] +7 info -2\n[c9] +5\n['" + longest + "x'] +6\n",
         {{"c8", {3, 3, 3}}, {"c9", {5, 5, 5}}, {longest + "n", {0, 0, 0}}, {longest + "x", {0, 0, 0}}}},
    };
    for (const Case& c : cases) {
        // Needed for each case: tables left by the one before would otherwise supply values that
        // this text does not set.
        start_like_the_entry();
        parse(c.text);
        for (const auto& [name, expected] : c.expected)
            EXPECT_EQ(thresholds(name), expected) << c.what << ": " << name;
    }    start_like_the_entry();
}

TEST(LogSettingsFile, PlusEqualsStopsReadingAndKeepsWhatCameBefore)
{
    start_like_the_entry();
    try {
        // Statements take effect as they are read. The defaults already hold 4 when += throws, and
        // c7 behind it does not even get a table.
        parse("[*] +4\n[c6] +=1\n[c7] +5\n");
        ADD_FAILURE() << "nothing thrown";
    } catch (const Exception& error) {
        EXPECT_STREQ(error.what(), "NOT IMPLEMENTED");
    }
    EXPECT_EQ(thresholds("*"), (Thresholds{4, 4, 4}));
    EXPECT_EQ(LogSettings::find("c7"), nullptr);
    EXPECT_THROW(parse("[*] -=1\n"), Exception);    start_like_the_entry();
}

// Closing the levels at the entry closes the gate and the defaults only: a
// file that opens only the gate opens every channel that existed before main
// and none of the unnamed ones. Relied upon; not to be "fixed".
TEST(LogSettingsFile, OpeningTheGateAloneOpensTheNamedChannelsOnly)
{
    start_like_the_entry();
    parse("[!] +*\n");
    // A record must pass the gate and then its channel's table. Unnamed loggers have no table of
    // their own, so the closed defaults stop them.
    EXPECT_TRUE(io_log_info.enabled(5));
    EXPECT_TRUE(exception_log.enabled(0));
    EXPECT_TRUE(assertion_log_error.enabled(0));
    EXPECT_FALSE(log_error.enabled(0));
    EXPECT_FALSE(log_info.enabled(0));
}

TEST(LogSettingsFile, AChannelNamedBeforeItExistsGetsItsTable)
{
    start_like_the_entry();
    parse("[!] +*\n[Later.Channel] +*\n");
    {
        // The logger finds the table the parser made under its name. "Other.Channel" was not in
        // the text and starts from the defaults, which are closed here. The block ends both
        // loggers before the reset below forgets their tables.
        Logger later("Later.Channel", level_info);
        EXPECT_TRUE(later.enabled(0));
        Logger other("Other.Channel", level_info);
        EXPECT_FALSE(other.enabled(0));
    }
    start_like_the_entry();
}

TEST(LogSettingsValue, TextsToNumbers)
{
    // Results are clamped to plus or minus 2147483647. Lowering subtracts one from the value, and
    // from the smallest result that still gives INT_MIN without overflow. A lone "*" is 0 here,
    // although as a statement in a file it opens everything.
    const std::pair<const char*, int> cases[] = {
        {"+*", 2147483647}, {"-*", -2147483647}, {"*", 0},           {"", 0},
        {"12", 12},         {"+7", 7},           {"-5", -5},         {"007", 7},
        {"99999999999", 2147483647},             {"-99999999999", -2147483647},
        {"-2147483648", -2147483647},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(log_settings_value(text), value) << text;
}

// Records are judged without the logging lock while the settings change
// under it; under ThreadSanitizer this shows any table read unguarded.
TEST(LogSettingsThreads, LoggingGoesOnWhileTheSettingsAreRead)
{
    testing_support::TempDir dir;
    testing_support::LogCapture log(dir / "log.txt");
    std::atomic<bool> done{false};
    std::atomic<int> written{0};
    auto writer = [&] {
        while (!done.load()) {
            io_log_info << "file layer" << std::endl;
            // Goes by a name whose table the parser is changing meanwhile, while the line above
            // uses a logger tied to its channel and the one below the defaults.
            log_info.open_record("Threads.Channel", 0) << "by name" << std::endl;
            if (log_warning.enabled(0))
                log_warning << "unnamed" << std::endl;
            ++written;
        }
    };
    std::thread first(writer);
    std::thread second(writer);
    // Runs for 200 rounds at least, and longer until the writers have made 100 passes, so that
    // logging and parsing really overlap even if the threads start late.
    for (int round = 0; round < 200 || written.load() < 100; ++round) {
        parse("[!] +*\n[*] +* info -3\n[nelvo.io] +*\n[Threads.Channel] -*\n");
        parse("[*] +*\n[Threads.Channel] +*\n");
        read_log_settings();  // no settings file beside the test program
    }
    // Must be set before the joins, as the writers loop until they see it.
    done = true;
    first.join();
    second.join();
    EXPECT_GT(written.load(), 0);
    // A table with a nonzero disabled count passes nothing, so a parse that left the gate's count
    // raised would silence all channels.
    EXPECT_EQ(LogSettings::gate().disabled.load(), 0);    forget_log_table_for_testing("Threads.Channel");
}

} // namespace

} // namespace log_settings_test
