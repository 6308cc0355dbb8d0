// The entry's first duties and the log file, seen from outside: the probe
// program is copied into a folder of its own and run there, so that its log,
// its settings file and its current folder belong to the test.
#include "nelvo/entry.h"

#include "nelvo/log.h"
#include "nelvo/profile_clock.h"
#include "nelvo/profiler.h"

#include "support/fake_presenter.h"

#include "support/files.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

namespace entry_test {

namespace {

using testing_support::FakePresenter;
using testing_support::path_exists;
using testing_support::read_bytes;
using testing_support::LogCapture;
using testing_support::TempDir;
using testing_support::write_bytes;

// Makes one shell word of any text. Nothing is expanded inside single quotes, but a single quote
// cannot be escaped there either, so each one closes the quotes, adds an escaped quote and opens
// them again: a'b becomes 'a'\''b'.
std::string quoted(const std::string& text)
{
    std::string out = "'";
    for (char ch : text) {
        if (ch == '\'')
            out += "'\\''";
        else
            out += ch;
    }
    return out + "'";
}

// Holds one temporary folder with a copy of the probe program and runs that copy as a separate
// process. What a run leaves in the folder is still there for the next run of the same Probe,
// which the tests of the previous and the numbered logs rely on.
class Probe {
public:
    Probe()
    {
        std::filesystem::copy_file(BRANNOC_LOG_PROBE, program());
        // run() changes into this folder first; without it the cd would fail and the program would
        // not start.
        mkdir(elsewhere().c_str(), 0700);
    }

    std::string program() const { return m_dir / "log_probe"; }
    std::string elsewhere() const { return m_dir / "elsewhere"; }
    // Lies below the XDG_DATA_HOME that run() sets, so the check for user data looks in the test's
    // folder and not in the real home.
    std::string user_folder() const { return m_dir / "xdg/Varnholt/Brannoc"; }
    std::string file(const std::string& name) const { return m_dir / name; }
    const std::string& folder() const { return m_dir.path(); }

    // Runs the probe from another current folder; answers its exit status and
    // keeps its standard output and error.
    int run(std::initializer_list<std::string> arguments)
    {
        // The && keeps the program from starting in the wrong folder if cd fails. The assignment
        // before the program's name sets the variable for that command alone.
        std::string command = "cd " + quoted(elsewhere()) + " && XDG_DATA_HOME=" +
                              quoted(m_dir / "xdg") + " " + quoted(program());
        for (const std::string& argument : arguments)
            command += " " + quoted(argument);
        // popen's pipe carries standard output only, so the errors take the way through a file.
        command += " 2>" + quoted(m_dir / "stderr.txt");
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe)
            throw std::runtime_error("cannot run the probe");
        // A Probe can run several times; out must hold the last run only.
        out.clear();
        char buffer[256];
        while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, got);
        // pclose waits for the shell to end, so the error file is complete when it is read next.
        int status = pclose(pipe);
        err = read_bytes(m_dir / "stderr.txt");
        // WEXITSTATUS means something only after a normal exit. Exit statuses lie in 0 to 255, so
        // -1000 cannot be taken for one.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
    }

    // The names in the probe's folder, less its own.
    std::set<std::string> made() const
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.path())) {
            std::string name = entry.path().filename().string();
            // Leaves out what the constructor and run() bring in themselves. A folder for user
            // data would lie under xdg and not be reported here, hence the separate check of
            // user_folder().
            if (name != "log_probe" && name != "elsewhere" && name != "stderr.txt" && name != "xdg")
                names.insert(name);
        }
        return names;
    }

    std::string out;
    std::string err;

private:
    TempDir m_dir;
};

TEST(Entry, WithoutASettingsFileNothingIsLogged)
{
    Probe probe;
    ASSERT_EQ(probe.run({"every", "io:w:one", "default:e:two"}), 0) << probe.err;
    EXPECT_EQ(probe.made(), std::set<std::string>{});
    EXPECT_FALSE(path_exists(probe.user_folder()));
    EXPECT_EQ(probe.err, "");
}

TEST(Entry, TheCurrentFolderIsTheExecutablesOwn)
{
    Probe probe;
    // run() starts the program in elsewhere, so the program's own folder in the answer means that
    // the entry changed it.
    ASSERT_EQ(probe.run({"cwd"}), 0) << probe.err;
    EXPECT_EQ(probe.out, "cwd=" + probe.folder() + "\n");
}

TEST(Entry, RecordsInTheLogFile)
{
    Probe probe;
    // The doubled backslash hands the program a backslash and an n, which the log shows as a line
    // break. The record marked i+ leaves its line open, and the next one for the same channel goes
    // on in it.
    ASSERT_EQ(probe.run({"open", "io:w:line 1\\nline 2\\nline 3", "default:e:unnamed", "io:i+:first, ",
                         "io:i:second", "every", "where"}),
              0)
        << probe.err;
    EXPECT_EQ(probe.out, "log=" + probe.file("log_probe.log") + "\n");
    // Continuation lines are indented by 20 spaces, the width of "[nelvo.io] warning: ". Records
    // of the info level carry no severity word.
    EXPECT_EQ(read_bytes(probe.file("log_probe.log")),
              "[nelvo.io] warning: line 1\n"
              "                    line 2\n"
              "                    line 3\n"
              "[] error: unnamed\n"
              "[nelvo.io] first, second\n"
              "[] error: probe record\n"
              "[] warning: probe record\n"
              "[] probe record\n"
              "[exception] error: probe record\n"
              "[nelvo.io] probe record\n"
              "[nelvo.io] warning: probe record\n"
              "[nelvo.io] error: probe record\n"
              "[assertion] error: probe record\n"
              "[assertion] probe record\n"
              "[ScreenSystem] probe record\n");
    struct stat info;
    ASSERT_EQ(stat(probe.file("log_probe.log").c_str(), &info), 0);
    // The mask leaves the permission bits: only the owner may read and write the log.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(probe.made(), std::set<std::string>{"log_probe.log"});
}

TEST(Entry, ASecondRunKeepsThePreviousLog)
{
    Probe probe;
    ASSERT_EQ(probe.run({"open", "default:i:first run"}), 0) << probe.err;
    ASSERT_EQ(probe.run({"open", "default:i:second run"}), 0) << probe.err;
    EXPECT_EQ(read_bytes(probe.file("log_probe.prev.log")), "[] first run\n");
    EXPECT_EQ(read_bytes(probe.file("log_probe.log")), "[] second run\n");
    ASSERT_EQ(probe.run({"open", "default:i:third run"}), 0) << probe.err;
    // One older log is kept: the third run replaces the text of the first with that of the second.
    EXPECT_EQ(read_bytes(probe.file("log_probe.prev.log")), "[] second run\n");
    EXPECT_EQ(probe.made(), (std::set<std::string>{"log_probe.log", "log_probe.prev.log"}));
}

TEST(Entry, AnOccupiedLogNameGivesANumberedLog)
{
    Probe probe;
    // A folder cannot be opened as a log file, so the name is taken and the number 1 is tried.
    ASSERT_EQ(mkdir(probe.file("log_probe.log").c_str(), 0700), 0);
    ASSERT_EQ(probe.run({"open", "default:i:numbered", "where"}), 0) << probe.err;
    EXPECT_EQ(read_bytes(probe.file("log_probe_1.log")), "[] numbered\n");
    EXPECT_EQ(probe.out, "log=" + probe.file("log_probe_1.log") + "\n");

    // The numbered log is moved away and a folder put in its place, so that both names are taken
    // and the next run must go on to 2.
    ASSERT_EQ(std::rename(probe.file("log_probe_1.log").c_str(), probe.file("keep").c_str()), 0);
    ASSERT_EQ(mkdir(probe.file("log_probe_1.log").c_str(), 0700), 0);
    ASSERT_EQ(probe.run({"open", "default:i:second", "where"}), 0) << probe.err;
    EXPECT_EQ(probe.out, "log=" + probe.file("log_probe_2.log") + "\n");
    EXPECT_EQ(read_bytes(probe.file("log_probe_2.log")), "[] second\n");
    EXPECT_FALSE(path_exists(probe.file("log_probe.prev.log")));
}

TEST(Entry, AnEscapingExceptionIsShownAndAnswersMinusOne)
{
    Probe probe;
    EXPECT_EQ(probe.run({"throw"}), 255);  // -1 as an exit status
    EXPECT_EQ(probe.err, "class std::runtime_error\nprobe failure\n");
}

TEST(Entry, RunEntryClosesLoggingAndAnswersTheBodysResult)
{
    TempDir dir;
    // Nothing logged in this test: what earlier tests of the process wrote
    // to its log must not be quoted.
    LogCapture log(dir / "log.txt");
    // run_entry can change the current folder, which the whole test process shares, so it is put
    // back after each call.
    std::string here = std::filesystem::current_path().string();
    // All levels are raised to the largest int first; otherwise a closed channel in the body would
    // say nothing about run_entry.
    nelvo::LogSettings::gate().raise(nelvo::level_all, 2147483647);
    // Starts as true, so that a body that is never run fails the check too.
    bool open_in_body = true;
    int answer = nelvo::run_entry([&] {
        open_in_body = nelvo::io_log_error.enabled(0);
        return 42;
    });
    std::filesystem::current_path(here);
    EXPECT_EQ(answer, 42);
    EXPECT_FALSE(open_in_body);
    // The smallest int is written as a difference because 2147483648 does not fit an int literal.
    EXPECT_EQ(nelvo::LogSettings::gate().threshold[nelvo::severity_info], -2147483647 - 1);
    testing::internal::CaptureStderr();
    // A lambda that only throws would be deduced to return void, so the result type is spelled
    // out.
    EXPECT_EQ(nelvo::run_entry([]() -> int { throw std::logic_error("no"); }), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "class std::logic_error\nno\n");
    std::filesystem::current_path(here);
}

TEST(Entry, TheSettingsFileBesideTheExecutableOpensTheLog)
{
    Probe probe;
    // No open argument is given below: the file alone opens the log. Info is closed under [*] but
    // opened again for [nelvo.io], so the default and screen info records are missing while the io
    // one is written.
    write_bytes(probe.file("log_probe.log.ini"),
                "[!]\n+*\n[*]\nerror = 0\nwarning = 0\ninfo -*\n[nelvo.io]\n+*\n");
    ASSERT_EQ(probe.run({"default:e:shown", "default:i:hidden", "io:i:also shown",
                         "screen:i:hidden too"}),
              0)
        << probe.err;
    EXPECT_EQ(read_bytes(probe.file("log_probe.log")), "[] error: shown\n[nelvo.io] also shown\n");
}

TEST(Entry, PlusEqualsInTheSettingsFileKeepsWhatCameBeforeAndLogsOn)
{
    Probe probe;
    // The last [*] -* would silence both records if it took effect; both are written, so the
    // settings before +=1 stay in force.
    write_bytes(probe.file("log_probe.log.ini"), "[!] +*\n[*] +*\n[nelvo.io] +=1\n[*] -*\n");
    ASSERT_EQ(probe.run({"default:i:first", "io:e:second"}), 0) << probe.err;
    EXPECT_EQ(read_bytes(probe.file("log_probe.log")), "[] first\n[nelvo.io] error: second\n");
}

TEST(Entry, TheProfileReportGoesBesideTheExecutable)
{
    Probe probe;
    ASSERT_EQ(probe.run({"profile"}), 0) << probe.err;
    std::string report = read_bytes(probe.file("profile.log"));
    // The measured times differ from run to run, so only the fixed parts are compared; the first
    // is 22 characters long.
    EXPECT_EQ(report.compare(0, 22, "Time lost on profile: "), 0) << report;
    EXPECT_NE(report.find("\nall: "), std::string::npos) << report;
    EXPECT_NE(report.find("\n  Main: "), std::string::npos) << report;
    EXPECT_FALSE(path_exists(probe.elsewhere() + "/profile.log"));
}

// A clock that moves only when told to.
class ManualClock : public nelvo::ProfileClock {
public:
    // Puts this clock in place and remembers the one before. The profiler is cleared so that
    // scopes timed by another clock stay out of the report.
    ManualClock() : m_previous(nelvo::set_profile_clock(this)) { nelvo::Profiler::clear_for_testing(); }
    ~ManualClock() override
    {
        // The earlier clock must return before this object is gone, or the profiler would be left
        // with a dangling pointer.
        nelvo::set_profile_clock(m_previous);
        nelvo::Profiler::clear_for_testing();
    }
    std::uint64_t now() override { return ticks; }
    std::uint64_t ticks_per_second() override { return 1000; }
    std::uint64_t ticks = 0;

private:
    nelvo::ProfileClock* m_previous;
};

TEST(Entry, AnEscapingExceptionGoesThroughThePresenter)
{
    TempDir dir;
    // Nothing logged in this test: what earlier tests of the process wrote
    // to its log must not be quoted.
    LogCapture log(dir / "log.txt");
    std::string here = std::filesystem::current_path().string();
    FakePresenter presenter;
    presenter.answer = nelvo::MessageButton::ok;
    EXPECT_EQ(nelvo::run_entry([]() -> int { throw std::runtime_error("x"); }), -1);
    std::filesystem::current_path(here);
    // Stops the test here if there is no box, since boxes[0] below would be out of range.
    ASSERT_EQ(presenter.boxes.size(), 1u);
    EXPECT_EQ(presenter.boxes[0].caption, "class std::runtime_error");
    EXPECT_EQ(presenter.boxes[0].text, "x\n\n");  // nothing was logged: no log to quote
    EXPECT_EQ(presenter.boxes[0].kind, nelvo::MessageBoxKind::ok);
    EXPECT_EQ(presenter.boxes[0].owner, nullptr);
}

TEST(Entry, TheWholeRunIsTheScopeMain)
{
    std::string here = std::filesystem::current_path().string();
    // Must stand before run_entry, so that the scope Main starts at tick 0 of this clock.
    ManualClock clock;
    std::ostringstream report;
    nelvo::run_entry([&] {
        // At 1000 ticks per second, 250 ticks are the 0.25 in the report. The report is written
        // inside the body, while Main is still running.
        clock.ticks += 250;
        nelvo::Profiler::write_report(report, 1.0f);
        return 0;
    });
    std::filesystem::current_path(here);
    EXPECT_EQ(report.str(),
              "Time lost on profile: 0\n"
              "all: 100.00%[100.00]. time: 0.25\n"
              "  Main: 100.00%[0.00]. time: 0.25. n: 1. average: 250.00\n");
}

} // namespace

} // namespace entry_test
