/*
 * Exercises the logger from level tables to files, mostly by writing records and comparing the
 * text that arrives. LogCapture opens the levels and collects the shared log in a file, which
 * text() reads back. Where the file handling itself is in question, a test builds its own chain of
 * LogFileBuf, LogStream and Logger, and the LogCapture beside it opens the levels and shows
 * whether anything strays into the shared log. TempDir comes first in these tests, so the folder
 * is removed after the objects using it are gone.
 */
#include "nelvo/log.h"

#include "support/files.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace log_test {

namespace {

using namespace nelvo;
using testing_support::LogCapture;
using testing_support::read_bytes;
using testing_support::TempDir;

// Width of the prefix: 10 for the name in brackets, 8 for "warning:" and two blanks. Later lines
// of a record are indented by this much.
const std::string io_warning_indent(20, ' ');  // "[nelvo.io] warning: "

TEST(LogChannels, EveryNamedChannelHasItsTableBeforeMain)
{
    for (const char* name : {"exception", "nelvo.io", "assertion", "ScreenSystem"})
        EXPECT_NE(LogSettings::find(name), nullptr) << name;
    // find() returns null for an unknown name and does not create a table.
    EXPECT_EQ(LogSettings::find("no such channel"), nullptr);
    EXPECT_EQ(LogSettings::find("!"), &LogSettings::gate());
    EXPECT_EQ(LogSettings::find("*"), &LogSettings::defaults());
    EXPECT_EQ(io_log_error.settings(), LogSettings::find("nelvo.io"));
    EXPECT_EQ(io_log_warning.severity(), severity_warning);
    // An unnamed logger has no table; the defaults decide for it.
    EXPECT_EQ(log_info.settings(), nullptr);
}

TEST(LogLevels, RaiseAndLowerMoveOnlyTheThresholdsOfTheMask)
{
    LogLevels table;
    EXPECT_TRUE(table.inherited);
    EXPECT_EQ(table.threshold[0], INT_MAX);

    // raise() moves a threshold upwards only. Nothing changes here, so the table still counts as
    // inherited.
    table.raise(level_all, 5);  // all are above 5 already
    EXPECT_TRUE(table.inherited);

    // lower() blocks the given number and those above it, so 3 leaves a threshold of 2: number 2
    // passes and 3 does not. A real change ends the inherited state.
    table.lower(level_error | level_info, 3);
    EXPECT_FALSE(table.inherited);
    EXPECT_EQ(table.threshold[severity_error], 2);
    EXPECT_EQ(table.threshold[severity_warning], INT_MAX);
    EXPECT_EQ(table.threshold[severity_info], 2);
    EXPECT_TRUE(table.passes(severity_info, 2));
    EXPECT_FALSE(table.passes(severity_info, 3));

    table.lower(level_all, -2147483647);
    for (int threshold : table.threshold)
        EXPECT_EQ(threshold, INT_MIN);
    // raise() stores the number itself, lower() one less. Raising to 0 therefore lets number 0
    // through.
    table.raise(level_warning, 0);
    EXPECT_EQ(table.threshold[severity_warning], 0);

    // Closes the table without touching its thresholds, so clearing it brings back the same
    // levels.
    table.disabled = 1;
    EXPECT_FALSE(table.passes(severity_warning, 0));
    table.disabled = 0;
    EXPECT_TRUE(table.passes(severity_warning, 0));
}

TEST(LogSettings, PropagateWithoutForceKeepsChangedTables)
{
    forget_log_table_for_testing("Test.Changed");
    forget_log_table_for_testing("Test.Unchanged");
    LogLevels& changed = LogSettings::find_or_create("Test.Changed");
    LogLevels& unchanged = LogSettings::find_or_create("Test.Unchanged");
    // Must really move a threshold, or the table would still count as inherited. It does because
    // new tables start from the defaults, which are closed at this point.
    changed.raise(level_error, 7);
    LogLevels source;
    source.lower(level_all, 1);

    // Without force only inherited tables take the source's levels. They stay inherited and so
    // follow the next change as well.
    LogSettings::propagate(source, false);
    EXPECT_EQ(changed.threshold[severity_error], 7);
    EXPECT_EQ(unchanged.threshold[severity_info], 0);
    EXPECT_TRUE(unchanged.inherited);

    LogSettings::propagate(source, true);
    // lower(level_all, 1) left 0 in the source. Force replaces the 7 with it and marks the table
    // as inherited again.
    EXPECT_EQ(changed.threshold[severity_error], 0);
    EXPECT_TRUE(changed.inherited);
    // The calls above reached the real channels too, so these get the levels of the defaults
    // before the test ends.
    LogSettings::propagate(LogSettings::defaults(), true);
    forget_log_table_for_testing("Test.Changed");
    forget_log_table_for_testing("Test.Unchanged");
}

// A value whose output operator counts how often it is asked to format.
int g_format_calls = 0;
struct Counted {};
std::ostream& operator<<(std::ostream& out, const Counted&)
{
    ++g_format_calls;
    return out << "value";
}

TEST(Logging, ClosedLevelsFormatNothing)
{
    // The counter is global and would carry over when the tests are repeated in one process.
    g_format_calls = 0;
    TempDir dir;
    {
        // Levels as the entry leaves them: everything closed.
        log_info << "closed " << Counted() << std::endl;
        // Counted() is still constructed, but its output operator must not run for a closed
        // record. That keeps disabled logging cheap.
        io_log_error << "closed " << Counted() << std::endl;
        EXPECT_EQ(g_format_calls, 0);
    }
    // From here on the levels are open; the records above had to come before it.
    LogCapture log(dir / "log.txt");
    LogSettings::find("nelvo.io")->lower(level_info, 5);  // info numbers up to 4
    io_log_info.open_record(5) << "too verbose " << Counted() << std::endl;
    EXPECT_EQ(g_format_calls, 0);
    EXPECT_FALSE(io_log_info.enabled(5));
    EXPECT_TRUE(io_log_info.enabled(4));
    // Asking by name uses that name's table, whichever logger is asked.
    EXPECT_FALSE(io_log_info.enabled("nelvo.io", 5));
    EXPECT_TRUE(io_log_info.enabled("other", 5));  // no table: the defaults decide
    io_log_info.open_record(4) << "passes " << Counted() << std::endl;
    EXPECT_EQ(g_format_calls, 1);
    EXPECT_EQ(log.text(), "[nelvo.io] passes value\n");
}

TEST(Logging, RecordLayout)
{
    TempDir dir;
    LogCapture log(dir / "log.txt");
    io_log_warning << "one\ntwo\nthree" << std::endl;
    log_error << "unnamed" << std::endl;
    // Without std::endl the record stays open, so the next statement on this channel continues the
    // line and no second prefix appears.
    io_log_info << "first ";
    io_log_info << "second" << std::endl;
    // Booleans come out as words even when the caller asks for digits.
    log_info << "flag " << std::noboolalpha << true << ' ' << false << std::endl;
    log_info.open_record("Custom.Name", 0) << "by name" << std::endl;
    // The record's own four blanks are added to the indent: "[exception] error: " takes 19
    // columns, so the later lines start after 23. The location is written as file(line) :
    // function.
    exception_log << "type\n    " << SourceLocation{"f.cpp", 12, "run"} << "\n    what" << std::endl;
    EXPECT_EQ(log.text(),
              "[nelvo.io] warning: one\n" + io_warning_indent + "two\n" + io_warning_indent + "three\n"
              "[] error: unnamed\n"
              "[nelvo.io] first second\n"
              "[] flag true false\n"
              "[Custom.Name] by name\n"
              "[exception] error: type\n"
              "                       f.cpp(12) : run : \n"
              "                       what\n");
}

TEST(Logging, BufferedTextIsSharedByTheSameChannelAndEndedByAnother)
{
    TempDir dir;
    LogCapture log(dir / "log.txt");
    // Unfinished text is written out as it stands when another channel starts, without a line end
    // of its own. Hence "[] next" follows on the same line.
    io_log_info << "no end";
    log_info << "next" << std::endl;
    // A line end inside the text does not finish the record, so "b" from the next statement is
    // indented as its second line.
    io_log_warning << "a\n";
    io_log_warning << "b" << std::endl;
    EXPECT_EQ(log.text(), "[nelvo.io] no end[] next\n[nelvo.io] warning: a\n" + io_warning_indent + "b\n");
}

TEST(Logging, ByNameRecordsUseThatNamesTable)
{
    TempDir dir;
    LogCapture log(dir / "log.txt");
    // Lowering to 0 leaves a threshold of -1: number 0 is dropped and -1 still passes.
    LogSettings::find_or_create("Test.Closed").lower(level_all, 0);
    log_info.open_record("Test.Closed", 0) << "dropped" << std::endl;
    log_info.open_record("Test.Closed", -1) << "kept" << std::endl;
    EXPECT_EQ(log.text(), "[Test.Closed] kept\n");    forget_log_table_for_testing("Test.Closed");
}

TEST(Logging, LongRecordsSurviveAFullBuffer)
{
    TempDir dir;
    LogCapture log(dir / "log.txt");
    // Each of the two lines is longer than two pages, so the record cannot fit in a buffer of that
    // size. Writing it out in parts must neither repeat the prefix nor lose the indent of the
    // second line.
    std::string line(page_size() * 2 + 17, 'x');
    io_log_warning << line << "\n" << line << std::endl;
    EXPECT_EQ(log.text(), "[nelvo.io] warning: " + line + "\n" + io_warning_indent + line + "\n");
}

TEST(Logging, ThreadsNeverInterleaveInsideARecord)
{
    TempDir dir;
    LogCapture log(dir / "log.txt");
    // Records per thread. Each is three lines written by a single statement, which must stay
    // together in the file.
    constexpr int records = 300;
    auto writer = [](char id) {
        for (int i = 0; i < records; ++i)
            io_log_warning << id << i << " first\n" << id << i << " second\n" << id << i << " third" << std::endl;
    };
    std::thread a(writer, 'A');
    std::thread b(writer, 'B');
    a.join();
    b.join();

    std::istringstream lines(log.text());
    std::string first, second, third;
    int count = 0;
    while (std::getline(lines, first)) {
        ASSERT_TRUE(std::getline(lines, second));
        ASSERT_TRUE(std::getline(lines, third));
        ASSERT_EQ(first.compare(0, 20, "[nelvo.io] warning: "), 0) << first;
        // Cuts the writer's letter and number out of the first line: from "A17 first" after the
        // prefix it takes "A17". The next two lines must carry the same tag.
        std::string tag = first.substr(20, first.find(' ', 20) - 20);
        EXPECT_EQ(second, io_warning_indent + tag + " second");
        EXPECT_EQ(third, io_warning_indent + tag + " third");
        ++count;
    }
    EXPECT_EQ(count, 2 * records);  // none lost while the other thread opened the file
}

// A value whose formatting logs, as a function called inside a record does.
std::string logged_while_formatting(std::promise<void>& record_open)
{
    // Tells the other thread that the outer record is open; it then tries to open its own while
    // this one is still being formatted.
    record_open.set_value();
    // Long enough for the other thread to be waiting inside its own opening.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    log_info << "inner" << std::endl;
    return "end";
}

TEST(LoggingThreads, AValueThatLogsWhileAnotherThreadOpensARecordDoesNotHang)
{
    TempDir dir;
    LogCapture log(dir / "log.txt");
    // Runs on a separate thread so that the test can stop waiting if the loggers block each other.
    auto run = std::async(std::launch::async, [] {
        std::promise<void> record_open;
        std::shared_future<void> opened = record_open.get_future().share();
        std::thread other([opened] {
            opened.wait();
            io_log_warning << "other" << std::endl;
        });
        // The operands of << are evaluated from left to right, so "outer " has opened the record
        // before the function is called and logs from inside it.
        io_log_info << "outer " << logged_while_formatting(record_open) << std::endl;
        other.join();
    });
    // Leaving the test would not help after a hang: the destructor of a future from std::async
    // waits for its task. _Exit() skips that, but it does not flush stdio either, so the report is
    // flushed first.
    if (run.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        // The two threads wait for each other for good: end the program
        // rather than the test run's time limit.
        ADD_FAILURE() << "logging from inside a record's value hung";
        std::fflush(nullptr);
        std::_Exit(1);
    }
    // How the outer, inner and other records follow one another depends on timing, so the text is
    // searched for two of them and not compared as a whole.
    std::string text = log.text();
    EXPECT_NE(text.find("[] inner\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[nelvo.io] warning: other\n"), std::string::npos) << text;
}

std::string debugger_text;
void capture_debugger(std::string_view text) { debugger_text += text; }

TEST(Logging, ADebuggerGetsErrorsAndWarningsOnly)
{
    TempDir dir;
    LogCapture levels(dir / "default.txt");
    LogFileBuf buffer;
    // Makes the buffer act as if a debugger were attached, so the result does not depend on how
    // the tests are run.
    buffer.set_debugger_present(true);
    LogStream stream(buffer, (dir / "own.log").c_str(), mode_truncate);
    Logger error(stream, level_error);
    Logger warning(stream, level_warning);
    Logger info(stream, level_info);

    debugger_text.clear();
    // The sink is shared by the process. The old one is put back before the checks, so later
    // records cannot reach debugger_text.
    DebuggerSink previous = set_debugger_sink(capture_debugger);
    error << "E" << std::endl;
    warning << "W1\nW2" << std::endl;
    info << "I" << std::endl;
    set_debugger_sink(previous);

    EXPECT_EQ(debugger_text, "[] error: E\n[] warning: W1\n            W2\n");
    // The file gets all three records, the debugger's two and the info one. It can be read while
    // the stream is open because std::endl has written them out.
    EXPECT_EQ(read_bytes(dir / "own.log"), debugger_text + "[] I\n");
    EXPECT_EQ(buffer.opened_path(), dir / "own.log");
}

TEST(Logging, AStreamWithoutAFileWritesNothing)
{
    TempDir dir;
    LogCapture levels(dir / "default.txt");
    LogFileBuf buffer;
    // No file name is given, so the first record has nowhere to go and leaves the stream failed.
    // It must not end up in the shared log instead.
    LogStream stream(buffer);
    Logger channel(stream, level_error);
    channel << "nowhere" << std::endl;
    object_trace_log << "trace" << std::endl;
    EXPECT_FALSE(stream.good());
    EXPECT_EQ(levels.text(), "");
}

TEST(Logging, AnUnopenableLogIsGivenUpButTheDebuggerStillHearsIt)
{
    TempDir dir;
    LogCapture levels(dir / "default.txt");
    LogFileBuf buffer;
    buffer.set_debugger_present(true);
    // A name too long for any folder: every place the locator tries fails.
    std::string name = dir / (std::string(300, 'x') + ".log");
    // Construction succeeds even with this name; the attempt to open the file belongs to the first
    // record.
    LogStream stream(buffer, name.c_str(), mode_truncate);
    Logger error(stream, level_error);

    debugger_text.clear();
    DebuggerSink previous = set_debugger_sink(capture_debugger);
    error << "E" << std::endl;
    set_debugger_sink(previous);
    // The debugger is served independently of the file, so the failed open does not cost the
    // message.
    EXPECT_EQ(debugger_text, "[] error: E\n");
    EXPECT_EQ(buffer.opened_path(), "");
    EXPECT_EQ(buffer.file_name(), "");  // never tried again
    EXPECT_EQ(levels.text(), "");  // the locator's own records about the log were dropped
}

// A held log touches no file: the one there and the one kept aside stay
// until the hold ends. Kept, the records go to a new file in their order;
// dropped, neither they nor later ones are written.
TEST(Logging, AHeldLogOpensItsFileOnlyWhenKept)
{
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        TempDir dir;
        LogCapture levels(dir / "default.txt");
        const std::string current = dir / "own.log";
        const std::string previous = dir / "own.prev.log";
        testing_support::write_bytes(current, "other\n");
        testing_support::write_bytes(previous, "older\n");
        LogFileBuf buffer;
        LogStream stream(buffer, current.c_str(), mode_truncate);
        Logger info(stream, level_info);
        Logger warning(stream, level_warning);

        // Must come before the first record, which would otherwise open the file and move the old
        // one aside.
        buffer.hold_file();
        info << "first" << std::endl;
        warning << "second" << std::endl;
        EXPECT_EQ(read_bytes(current), "other\n");
        EXPECT_EQ(read_bytes(previous), "older\n");

        // Ends the hold either way. With keep the file is opened now and the stored records are
        // written; without it the log is given up, including the "after" record below.
        buffer.release_file(keep);
        EXPECT_FALSE(buffer.file_held());
        info << "after" << std::endl;
        if (keep) {
            EXPECT_EQ(read_bytes(current), "[] first\n[] warning: second\n[] after\n");
            // Opening moved the current file to the previous name, so "other" has replaced "older"
            // there.
            EXPECT_EQ(read_bytes(previous), "other\n");
        } else {
            EXPECT_EQ(read_bytes(current), "other\n");
            EXPECT_EQ(read_bytes(previous), "older\n");
        }
    }
}

// A hold that saw no record leaves the files as they are: with logging off a
// start would otherwise empty the log of the run before, which moved aside.
TEST(Logging, AHeldLogWithoutRecordsMakesNoFile)
{
    TempDir dir;
    LogCapture levels(dir / "default.txt");
    const std::string current = dir / "own.log";
    const std::string previous = dir / "own.prev.log";
    testing_support::write_bytes(current, "last run\n");
    LogFileBuf buffer;
    LogStream stream(buffer, current.c_str(), mode_truncate);
    Logger info(stream, level_info);

    buffer.hold_file();
    // Even with keep set there is nothing to write, so no file is opened. The log remains usable,
    // and the next record opens it in the normal way.
    buffer.release_file(true);
    EXPECT_EQ(read_bytes(current), "last run\n");
    EXPECT_FALSE(std::filesystem::exists(previous));

    info << "later" << std::endl;
    EXPECT_EQ(read_bytes(current), "[] later\n");
    // The move aside has only been put off: it happens when "later" opens the file.
    EXPECT_EQ(read_bytes(previous), "last run\n");
}

// A hold that lasts keeps no more than its bound; what came first stays.
TEST(Logging, AHeldLogKeepsAtMostItsBound)
{
    TempDir dir;
    LogCapture levels(dir / "default.txt");
    LogFileBuf buffer;
    LogStream stream(buffer, (dir / "own.log").c_str(), mode_truncate);
    Logger info(stream, level_info);
    buffer.hold_file();
    const std::string line(999, 'x');   // with "[] " and the end of line, 1003 bytes a record
    // 1100 records of 1003 bytes come to 1103300, more than the bound, so the last ones have to be
    // dropped.
    for (int i = 0; i < 1100; ++i)
        info << line << std::endl;
    buffer.release_file(true);
    const std::string text = read_bytes(dir / "own.log");
    // Whole records only: 1045 of them fit in the 1 MiB bound (1048576 / 1003).
    EXPECT_EQ(text.size(), 1045u * 1003u);
    // The first record is intact at the start, so the bound discards new records and not old ones.
    // 1045 records take 1048135 bytes; the 441 left are too few for another, and no part of one is
    // stored.
    EXPECT_EQ(text.compare(0, 1003, "[] " + line + "\n"), 0);
}

} // namespace

} // namespace log_test
