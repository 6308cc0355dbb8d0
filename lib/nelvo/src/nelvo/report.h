#pragma once
// Failure reports: throws that are first reported to the "exception" channel,
// the assertion box, the error box that quotes the end of the log, and soft
// assertions.
//
//     nelvo::throw_runtime_error(NELVO_HERE, "Could not load: data/level.xml");
//     NELVO_EXPECT(m_window.expired());
#include "nelvo/exception.h"
#include "nelvo/message_presenter.h"

#include <exception>

namespace nelvo {

// Report the failure with its location, then throw the standard exception of
// that kind with message (null reads as ""). When the report asks for it, the
// debugger is broken into first.
[[noreturn]] void throw_runtime_error(const SourceLocation& where, const char* message);
[[noreturn]] void throw_logic_error(const SourceLocation& where, const char* message);
[[noreturn]] void throw_domain_error(const SourceLocation& where, const char* message);

// Throws a nelvo::Exception with message, without a report.
[[noreturn]] void throw_exception(const char* message);

// The report core: asks the user through the assertion box when the switch is
// on, writes the "exception" record (type, location, message) and answers
// whether the caller must break into the debugger now. An answer to abort ends
// the process (SIGABRT).
bool report_exception(const SourceLocation& where, const std::exception& error);

// Results of show_assertion_message.
inline constexpr int assertion_debug = 0;
inline constexpr int assertion_continue = 1;
inline constexpr int assertion_abort = 2;

// The assertion box ("Assertion failed!", Abort/Retry/Ignore): answers
// assertion_debug (Retry), assertion_continue (Ignore) or assertion_abort.
// A report made while a box is open (from inside the box) is only logged on
// the "assertion" channel and answers assertion_continue. Never throws.
int show_assertion_message(const SourceLocation& where, const char* text);

// Button bits of report_error, in what it is given and what it answers.
inline constexpr int button_stop = 1;      // Abort or Cancel
inline constexpr int button_retry = 2;     // Retry
inline constexpr int button_continue = 4;  // Ignore

// Shows a serious error in a box: text, the last lines of the log file, then
// extra (each may be null). buttons 3 gives Retry/Cancel, 7 Abort/Retry/Ignore,
// anything else OK. Answers the pressed button's bit, 0 for OK, and 1 when
// showing the box failed. Never throws.
int report_error(const char* text, const char* caption, int buttons, OwnerWindow owner,
                 const char* extra);
// The same for an exception: its message is the text, its type the caption
// ("class std::runtime_error").
int report_error(const std::exception& error, int buttons, OwnerWindow owner, const char* extra);

// The assertion-box switch: off at start; when on, every report asks the user.
void set_assertion_box(bool on);
bool assertion_box();

// Stops in the debugger when one is attached; does nothing otherwise.
void break_into_debugger();

// Writes "EXPECT: " + text as one record on the default error channel.
void report_expectation(const char* text);

} // namespace nelvo

// A soft assertion: when condition is false, its text is logged ("EXPECT: ...")
// and the code goes on.
#define NELVO_EXPECT(condition)                                  \
    do {                                                         \
        if (!(condition))                                        \
            ::nelvo::report_expectation(#condition);             \
    } while (false)
