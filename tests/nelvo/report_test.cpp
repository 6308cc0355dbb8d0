/*
 * Checks error reporting by what can be seen from outside: the text of the log, the boxes that a
 * fake presenter records, and the value or exception that comes back. Tests that read the log
 * point it at a file in a temporary folder of their own, so that records of other tests do not mix
 * in. The presenter answers with a button chosen beforehand and can run code while a box is open,
 * which is how nested reports and failing boxes are produced. The assertion box is switched on
 * through a guard object, so a test that leaves early still switches it off.
 */
#include "nelvo/report.h"

#include "nelvo/log.h"

#include "support/fake_presenter.h"
#include "support/files.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace report_test {

namespace {

using namespace nelvo;
using testing_support::FakePresenter;
using testing_support::LogCapture;
using testing_support::TempDir;
using testing_support::write_bytes;

// Both heads have 11 + 1 + 6 + 1 = 19 characters, so one indent lines up the continuation lines of
// either channel.
const std::string indent(19, ' ');  // "[exception] error: " and "[assertion] error: "

// Turns the assertion box on for one test.
class AssertionBoxOn {
public:
    // The destructor sets the switch to off and does not restore an earlier state, so with two
    // guards nested the inner one would end the effect of the outer.
    AssertionBoxOn() { set_assertion_box(true); }
    ~AssertionBoxOn() { set_assertion_box(false); }
};

// Opens the log file with one record, then gives it the wanted lines.
void make_log(const LogCapture& log, const std::string& lines)
{
    // The record has to come first: a file to which nothing was logged in this run is not quoted
    // at all. The bytes written next then replace that record, so the quote can hold the wanted
    // lines alone.
    log_info << "opening" << std::endl;
    write_bytes(log.path(), lines);
}

// Returns the text of a std::exception thrown by the callable. The fallback text makes a call that
// returned normally differ from one that threw with no message.
template <class Thrower>
std::string thrown_message(Thrower thrower)
{
    try {
        thrower();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(nothing thrown)";
}

TEST(ThrowOperations, ReportToTheExceptionChannelThenThrow)
{
    struct Case {
        SourceLocation where;
        std::string location_text;
    };
    // Without a file name the line number is dropped too, and a null function drops its part. A
    // line number of 0 is still printed when there is a file. With neither part, the location line
    // stays in the record and holds just its indent.
    const Case locations[] = {
        {{"f.cpp", 7, "F"}, "f.cpp(7) : F : "},
        {{"", 7, "F"}, "F : "},
        {{"f.cpp", 7, nullptr}, "f.cpp(7) : "},
        {{"f.cpp", 0, "F"}, "f.cpp(0) : F : "},
        {{"", 3, nullptr}, ""},
    };
    for (const Case& c : locations) {
        TempDir dir;
        LogCapture log(dir / "log.txt");
        EXPECT_THROW(throw_runtime_error(c.where, "boom"), std::runtime_error);
        try {
            // The handlers are written out because EXPECT_THROW with std::logic_error would also
            // accept the derived std::domain_error.
            throw_logic_error(c.where, "bad call");
        } catch (const std::domain_error&) {
            // This handler must stand before the one for std::logic_error, which would otherwise
            // catch a domain error as well and hide the wrong type.
            ADD_FAILURE() << "a logic error is not a domain error";
        } catch (const std::logic_error& error) {
            EXPECT_STREQ(error.what(), "bad call");
        }
        EXPECT_THROW(throw_domain_error(c.where, "1.5x"), std::domain_error);
        // One comparison covers the three throws above, so it also checks that each wrote one
        // record and that the records are in call order.
        EXPECT_EQ(log.text(),
                  "[exception] error: class std::runtime_error\n" + indent + "    " +
                      c.location_text + "\n" + indent + "    boom\n" +
                      "[exception] error: class std::logic_error\n" + indent + "    " +
                      c.location_text + "\n" + indent + "    bad call\n" +
                      "[exception] error: class std::domain_error\n" + indent + "    " +
                      c.location_text + "\n" + indent + "    1.5x\n")
            << c.location_text;
    }
    EXPECT_EQ(thrown_message([] { throw_runtime_error({"f.cpp", 7, "F"}, "boom"); }), "boom");
    // A null message must not prevent the throw: the exception still arrives.
    EXPECT_EQ(thrown_message([] { throw_runtime_error({"f.cpp", 7, "F"}, nullptr); }), "");
}

TEST(ThrowOperations, ThrowExceptionDoesNotReport)
{
    TempDir dir;
    LogCapture log(dir / "log.txt");
    try {
        throw_exception("NOT IMPLEMENTED");
        ADD_FAILURE();
    } catch (const Exception& error) {
        EXPECT_STREQ(error.what(), "NOT IMPLEMENTED");
    }
    // Unlike the three typed functions above, this one throws without writing a record.
    EXPECT_EQ(log.text(), "");
}

TEST(SoftAssertion, WritesTheExpressionOnTheDefaultErrorChannel)
{
    TempDir dir;
    LogCapture log(dir / "log.txt");
    int calls = 0;
    // The increment shows that the macro evaluates its expression exactly once: a second
    // evaluation would leave calls at 2. As the condition holds, nothing is logged.
    NELVO_EXPECT(++calls == 1);
    // With calls at 1 this compares 2 to 3 and fails. The record carries the source text of the
    // expression, and execution goes on after it.
    NELVO_EXPECT(calls + 1 == 3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(log.text(), "[] error: EXPECT: calls + 1 == 3\n");
}

TEST(ReportError, QuotesAtMostTheLastNineLinesOfTheLog)
{
    // The two lengths lie on either side of the longest line that can be quoted. The line of 258
    // characters comes through whole, while the one of 300 ends the quote, so the short lines
    // after it are lost too.
    std::string long_line(300, 'x');
    std::string fits(258, 'y');
    struct Case {
        std::string log;
        std::string quoted;
    };
    // Nine lines are quoted in full. Of twelve, the first three are dropped and l4 to l12 remain.
    // A blank line is left out, and a last line without a line break is given one.
    const Case cases[] = {
        {"", ""},
        {"l1\nl2\nl3\nl4\nl5\n", "l1\nl2\nl3\nl4\nl5\n"},
        {"l1\nl2\nl3\nl4\nl5\nl6\nl7\nl8\nl9\n", "l1\nl2\nl3\nl4\nl5\nl6\nl7\nl8\nl9\n"},
        {"l1\nl2\nl3\nl4\nl5\nl6\nl7\nl8\nl9\nl10\nl11\nl12\n",
         "l4\nl5\nl6\nl7\nl8\nl9\nl10\nl11\nl12\n"},
        {"a\nb\n" + long_line + "\nc\nd\n", "a\nb\n"},
        {"a\n" + fits + "\nc\n", "a\n" + fits + "\nc\n"},
        {"a\n\nb", "a\nb\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        LogCapture log(dir / "log.txt");
        make_log(log, c.log);
        FakePresenter presenter;
        EXPECT_EQ(report_error("Text", "Caption", 0, nullptr, "Extra\n"), 0);
        // ASSERT leaves the test here if no box was recorded, since boxes[0] below would then read
        // past the end.
        ASSERT_EQ(presenter.boxes.size(), 1u);
        // The order is the message, a blank line, the heading with the log's path, the quoted
        // lines, another blank line and the extra text.
        EXPECT_EQ(presenter.boxes[0].text,
                  "Text\n\nRecent log entries (\"" + log.path() + "\"):\n" + c.quoted + "\nExtra\n")
            << c.log.size();
        EXPECT_EQ(presenter.boxes[0].caption, "Caption");
    }
}

TEST(ReportError, QuotesTheLogWhereItReallyWentAndNoStaleOne)
{
    TempDir dir;
    // Nothing logged in this run: an old file of the plain name is not quoted.
    LogCapture log(dir / "run.log");
    write_bytes(dir / "run.log", "an earlier run\n");
    FakePresenter presenter;
    report_error("T", "C", 0, nullptr, nullptr);
    ASSERT_EQ(presenter.boxes.size(), 1u);
    // The heading is missing as well as the lines: with no log of this run there is no log part at
    // all.
    EXPECT_EQ(presenter.boxes[0].text, "T\n\n");

    // The plain name is taken by a folder: the locator writes "run_1.log".
    LogCapture numbered(dir / "taken.log");
    // The folder has to be there before the first record, because that record is what opens the
    // log file and settles its final name.
    ASSERT_EQ(mkdir((dir / "taken.log").c_str(), 0700), 0);
    log_info << "written" << std::endl;
    report_error(nullptr, nullptr, 0, nullptr, nullptr);
    ASSERT_EQ(presenter.boxes.size(), 2u);
    // With a null text the box starts directly with the log heading, without blank lines before
    // it. The path shown is the one really written, and a null caption becomes "Error".
    EXPECT_EQ(presenter.boxes[1].text,
              "Recent log entries (\"" + (dir / "taken_1.log") + "\"):\n[] written\n\n");
    EXPECT_EQ(presenter.boxes[1].caption, "Error");
}

TEST(ReportError, ButtonsGiveTheBoxKindAndThePressedButtonItsBit)
{
    struct KindCase {
        int buttons;
        MessageBoxKind kind;
    };
    // The number is a set of bits, with the same meaning as the answers below: 1 stop, 2 retry, 4
    // ignore. So 3 is stop and retry, and 7 is all three. Combinations without a matching box,
    // such as 5 for stop and ignore or 15 with an extra bit, get the plain OK box.
    const KindCase kinds[] = {
        {0, MessageBoxKind::ok},
        {1, MessageBoxKind::ok},
        {2, MessageBoxKind::ok},
        {3, MessageBoxKind::retry_cancel},
        {4, MessageBoxKind::ok},
        {5, MessageBoxKind::ok},
        {7, MessageBoxKind::abort_retry_ignore},
        {15, MessageBoxKind::ok},
    };
    for (const KindCase& c : kinds) {
        FakePresenter presenter;
        report_error("t", "c", c.buttons, nullptr, nullptr);
        ASSERT_EQ(presenter.boxes.size(), 1u);
        EXPECT_EQ(presenter.boxes[0].kind, c.kind) << c.buttons;
    }

    struct ButtonCase {
        MessageButton pressed;
        int answer;
    };
    // Buttons of the same meaning share a bit: cancel and abort give 1, retry and try again 2,
    // ignore and continue 4. OK gives no bit. The box kind is the same throughout, so the answer
    // follows from the pressed button.
    const ButtonCase buttons[] = {
        {MessageButton::ok, 0},        {MessageButton::cancel, 1},   {MessageButton::abort, 1},
        {MessageButton::retry, 2},     {MessageButton::try_again, 2}, {MessageButton::ignore, 4},
        {MessageButton::continue_, 4},
    };
    for (const ButtonCase& c : buttons) {
        FakePresenter presenter;
        presenter.answer = c.pressed;
        EXPECT_EQ(report_error("t", "c", 7, nullptr, nullptr), c.answer);
    }
}

TEST(ReportError, TheExceptionFormShowsTheTypeAsCaption)
{
    FakePresenter presenter;
    // The owner is passed through as a bare address, so any object will do to compare against.
    int owner = 0;
    report_error(std::domain_error("d"), 0, &owner, "more");
    ASSERT_EQ(presenter.boxes.size(), 1u);
    EXPECT_EQ(presenter.boxes[0].caption, "class std::domain_error");
    EXPECT_EQ(presenter.boxes[0].text, "d\n\nmore");
    EXPECT_EQ(presenter.boxes[0].owner, &owner);
}

TEST(ReportError, AFailingBoxIsLoggedAndAnswersStop)
{
    TempDir dir;
    LogCapture log(dir / "log.txt");
    FakePresenter presenter;
    // A std::exception has its text added to the record. The int thrown below has none, so its
    // record ends after "failed". Both give 1, the same answer as abort or cancel.
    presenter.while_open = [] { throw std::runtime_error("no display"); };
    EXPECT_EQ(report_error("t", "c", 0, nullptr, nullptr), 1);
    presenter.while_open = [] { throw 5; };
    EXPECT_EQ(report_error("t", "c", 0, nullptr, nullptr), 1);
    EXPECT_EQ(log.text(),
              "[] error: n::report_error() failed with std::exception: no display\n"
              "[] error: n::report_error() failed\n");
}

TEST(HeadlessPresenter, WritesToStderrAndTakesTheDefaultButton)
{
    HeadlessMessagePresenter headless;
    // The capture spans all three calls, and the text is compared once at the end.
    testing::internal::CaptureStderr();
    // The caption goes on a line of its own before the text. The two line breaks ending this text
    // become one, and the text "a" below, which has none, gets one.
    EXPECT_EQ(headless.show(nullptr, "text\n\n", "Caption", MessageBoxKind::ok), MessageButton::ok);
    EXPECT_EQ(headless.show(nullptr, "a", "b", MessageBoxKind::retry_cancel), MessageButton::retry);
    EXPECT_EQ(headless.show(nullptr, "", "c", MessageBoxKind::abort_retry_ignore),
              MessageButton::retry);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Caption\ntext\nb\na\nc\n\n");
}

TEST(AssertionBox, ShowsTheLocationAndMapsTheButtons)
{
    const std::string buttons_help =
        "\nPress 'Abort'  to stop program execution\n"
        "Press 'Retry'  to debug program\n"
        "Press 'Ignore' to continue program execution\n";
    // Nothing logged in this test: what earlier tests of the process wrote
    // to its log must not be quoted.
    TempDir dir;
    LogCapture log(dir / "log.txt");
    FakePresenter presenter;
    int owner = 0;
    presenter.owner = &owner;
    presenter.answer = MessageButton::retry;
    EXPECT_EQ(show_assertion_message({"f.cpp", 7, "F"}, "x > 0"), assertion_debug);
    ASSERT_EQ(presenter.boxes.size(), 1u);
    EXPECT_EQ(presenter.boxes[0].caption, "Assertion failed!");
    EXPECT_EQ(presenter.boxes[0].kind, MessageBoxKind::abort_retry_ignore);
    EXPECT_EQ(presenter.boxes[0].owner, &owner);
    EXPECT_EQ(presenter.boxes[0].text,
              "x > 0\n\nFile:     f.cpp\nLine:     7\nFunction: F\n" + buttons_help);

    // Without a file both the File and the Line entry are left out, and a null function removes
    // its entry too. The next call shows that a function that is not null keeps its entry even
    // with nothing in it.
    show_assertion_message({"", 0, nullptr}, "t");
    EXPECT_EQ(presenter.boxes[1].text, "t\n\n" + buttons_help);
    show_assertion_message({nullptr, 0, ""}, "t");
    EXPECT_EQ(presenter.boxes[2].text, "t\n\nFunction: \n" + buttons_help);

    struct Case {
        MessageButton pressed;
        int answer;
    };
    // OK is not among the buttons of this box. An answer that does not fit is treated as abort,
    // not as leave to continue.
    const Case cases[] = {
        {MessageButton::ignore, assertion_continue}, {MessageButton::retry, assertion_debug},
        {MessageButton::abort, assertion_abort},     {MessageButton::ok, assertion_abort},
    };
    for (const Case& c : cases) {
        presenter.answer = c.pressed;
        EXPECT_EQ(show_assertion_message({"f.cpp", 7, "F"}, "t"), c.answer);
    }
}

TEST(AssertionBox, AQuitRequestWaitsUntilTheBoxIsClosed)
{
    FakePresenter presenter;
    presenter.answer = MessageButton::ignore;
    // Plays a quit request with code 3 that is already pending when the assertion is reported. It
    // is taken out before the box opens.
    presenter.take_quit = [&](int& code) {
        code = 3;
        return true;
    };
    // Runs while the box is open: the request has been taken by now but must not have been posted
    // again.
    presenter.while_open = [&] {
        presenter.while_open = nullptr;
        EXPECT_TRUE(presenter.posted_quits.empty());
    };
    EXPECT_EQ(show_assertion_message({"f.cpp", 7, "F"}, "t"), assertion_continue);
    EXPECT_EQ(presenter.posted_quits, std::vector<int>{3});

    // With no request pending nothing is posted, so the list still holds the single 3 from the
    // first box.
    presenter.take_quit = nullptr;
    show_assertion_message({"f.cpp", 7, "F"}, "t");
    EXPECT_EQ(presenter.posted_quits, std::vector<int>{3});
}

TEST(AssertionBox, AReportFromInsideTheBoxTakesTheNestedPath)
{
    TempDir dir;
    LogCapture log(dir / "log.txt");
    AssertionBoxOn on;
    FakePresenter presenter;
    presenter.answer = MessageButton::ignore;
    int inner = -1;
    // Reports a second failure while the first box is still open. It must open no box of its own,
    // write its location and text to the log and answer continue.
    presenter.while_open = [&] {
        presenter.while_open = nullptr;
        inner = show_assertion_message({"g.cpp", 3, "G"}, "inner");
    };
    EXPECT_EQ(show_assertion_message({"f.cpp", 7, "F"}, "outer"), assertion_continue);
    EXPECT_EQ(inner, assertion_continue);
    EXPECT_EQ(presenter.boxes.size(), 1u);
    // The outer report does not appear here: it went to its box and not to the log.
    EXPECT_EQ(log.text(),
              "[assertion] error: Nested failed assertion: \n" + indent + "    g.cpp(3) : G : inner\n");

    // The box is closed again: the next report opens one.
    show_assertion_message({"f.cpp", 8, "F"}, "again");
    EXPECT_EQ(presenter.boxes.size(), 2u);
}

TEST(AssertionBox, AnExceptionWhilePreparingTheBoxIsLoggedAndAnswersAbort)
{
    TempDir dir;
    LogCapture log(dir / "log.txt");
    FakePresenter presenter;
    // Throws before any box is shown. The exception is caught inside the call, and the record
    // gives the location of the assertion but not the text "queue gone".
    presenter.take_quit = [](int&) -> bool { throw std::runtime_error("queue gone"); };
    EXPECT_EQ(show_assertion_message({"f.cpp", 7, "F"}, "t"), assertion_abort);
    EXPECT_TRUE(presenter.boxes.empty());
    EXPECT_EQ(log.text(), "[assertion] error: \n" + indent + "    f.cpp(7) : F : \n" + indent +
                              "    Unexpected exception within n::show_assertion_message()\n");

    // A failed box leaves no box counted as open.
    presenter.take_quit = nullptr;
    presenter.answer = MessageButton::ignore;
    EXPECT_EQ(show_assertion_message({"f.cpp", 7, "F"}, "t"), assertion_continue);
    // The box count is the telling check. Had the failed call left a box counted as open, this
    // call would have taken the nested path, which also answers continue but shows no box.
    EXPECT_EQ(presenter.boxes.size(), 1u);
}

TEST(ReportCore, WithTheSwitchOnTheBoxDecides)
{
    TempDir dir;
    LogCapture log(dir / "log.txt");
    FakePresenter presenter;
    std::runtime_error error("boom");
    SourceLocation where{"f.cpp", 7, "F"};

    // Off (the normal state): no box, no break.
    EXPECT_FALSE(report_exception(where, error));
    EXPECT_TRUE(presenter.boxes.empty());

    // Stays on to the end of the test, so the throw at the bottom also goes through the box, with
    // retry still as its answer.
    AssertionBoxOn on;
    presenter.answer = MessageButton::ignore;
    // The result tells the caller whether to break into the debugger: false for ignore, true for
    // retry.
    EXPECT_FALSE(report_exception(where, error));
    presenter.answer = MessageButton::retry;
    EXPECT_TRUE(report_exception(where, error));
    ASSERT_EQ(presenter.boxes.size(), 2u);
    // Six characters are "boom" and the two line breaks. The location and button help that follow
    // are not compared here.
    EXPECT_EQ(presenter.boxes[0].text.substr(0, 6), "boom\n\n");

    // Retry asks for the debugger; without one attached the throw goes on.
    EXPECT_THROW(throw_runtime_error(where, "boom"), std::runtime_error);
}

TEST(ReportCoreDeathTest, AbortEndsTheProcess)
{
    // The statement runs in a child process. Building the guard and the presenter inside it keeps
    // the switch of this process untouched.
    EXPECT_DEATH(
        {
            AssertionBoxOn on;
            FakePresenter presenter;
            presenter.answer = MessageButton::abort;
            report_exception({"f.cpp", 7, "F"}, std::runtime_error("boom"));
        },
        "");
}

} // namespace

} // namespace report_test
