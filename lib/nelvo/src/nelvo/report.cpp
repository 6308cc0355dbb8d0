#include "nelvo/report.h"

#include "nelvo/demangle.h"
#include "nelvo/log.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace nelvo {

namespace {

std::atomic<bool> g_assertion_box{false};

// Assertion boxes are shown one at a time. The lock is re-entrant: a report
// made on the same thread while the box is open (from the box's own message
// loop) must reach the nested path instead of waiting for itself.
std::recursive_mutex& assertion_lock()
{
    static std::recursive_mutex& lock = *new std::recursive_mutex;
    return lock;
}

// Boxes open on any path, minus one; changed only under the assertion lock.
int g_assertion_nesting = -1;

const char* or_empty(const char* text) { return text ? text : ""; }

template <class Error>
[[noreturn]] void report_and_throw(const SourceLocation& where, const char* message)
{
    Error error(or_empty(message));
    if (report_exception(where, error))
        break_into_debugger();
    throw Error(or_empty(message));
}

// The log lines a line buffer of the box can hold.
constexpr std::size_t quoted_line_capacity = 258;
constexpr int quoted_ring_size = 10;

// Appends the end of the log file: the lines read into a ring of ten buffers
// until a read fails (end of file, or a line too long for a buffer), oldest
// first; the failed read leaves its buffer empty, so at most nine lines show.
void append_log_tail(std::string& out, const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    char ring[quoted_ring_size][quoted_line_capacity + 1] = {};
    int index = 0;
    for (;;) {
        char* line = ring[index];
        if (!in.getline(line, quoted_line_capacity + 1)) {
            line[0] = '\0';
            break;
        }
        index = (index + 1) % quoted_ring_size;
    }
    for (int i = 1; i <= quoted_ring_size; ++i) {
        const char* line = ring[(index + i) % quoted_ring_size];
        if (*line) {
            out += line;
            out += '\n';
        }
    }
    out += '\n';
}

// The file the log really went to (the locator may have put it in another
// folder or under a numbered name), or "" when nothing was logged this run.
std::string opened_log_path()
{
    LogStream* stream = default_log_stream();
    if (!stream)
        return std::string();
    LogFileBuf& buffer = stream->buffer();
    std::lock_guard<std::recursive_mutex> hold(buffer.lock());
    buffer.pubsync();
    return buffer.opened_path();
}

int compose_and_show(const char* text, const char* caption, int buttons, OwnerWindow owner,
                     const char* extra)
{
    if (!(buttons & (button_retry | button_continue)))
        buttons &= ~button_stop;

    std::string message;
    if (text) {
        message += text;
        message += "\n\n";
    }
    std::string log_path = opened_log_path();
    if (!log_path.empty()) {
        message += "Recent log entries (\"" + log_path + "\"):\n";
        append_log_tail(message, log_path);
    }
    if (extra)
        message += extra;

    MessageBoxKind kind = MessageBoxKind::ok;
    if (buttons == (button_stop | button_retry))
        kind = MessageBoxKind::retry_cancel;
    else if (buttons == (button_stop | button_retry | button_continue))
        kind = MessageBoxKind::abort_retry_ignore;

    // A null caption is what the system's boxes show as "Error".
    switch (message_presenter().show(owner, message, caption ? caption : "Error", kind)) {
    case MessageButton::cancel:
    case MessageButton::abort:
        return button_stop;
    case MessageButton::retry:
    case MessageButton::try_again:
        return button_retry;
    case MessageButton::ignore:
    case MessageButton::continue_:
        return button_continue;
    default:
        return 0;
    }
}

std::string assertion_details(const SourceLocation& where)
{
    std::string extra;
    if (where.file && *where.file)
        extra += std::string("File:     ") + where.file + "\n";
    if (where.line != 0)
        extra += "Line:     " + std::to_string(where.line) + "\n";
    if (where.function)
        extra += std::string("Function: ") + where.function + "\n";
    extra += "\nPress 'Abort'  to stop program execution\n"
             "Press 'Retry'  to debug program\n"
             "Press 'Ignore' to continue program execution\n";
    return extra;
}

} // namespace

void throw_runtime_error(const SourceLocation& where, const char* message)
{
    report_and_throw<std::runtime_error>(where, message);
}

void throw_logic_error(const SourceLocation& where, const char* message)
{
    report_and_throw<std::logic_error>(where, message);
}

void throw_domain_error(const SourceLocation& where, const char* message)
{
    report_and_throw<std::domain_error>(where, message);
}

void throw_exception(const char* message) { throw Exception(or_empty(message)); }

bool report_exception(const SourceLocation& where, const std::exception& error)
{
    int answer = assertion_continue;
    if (assertion_box())
        answer = show_assertion_message(where, error.what());

    exception_log.open_record() << class_caption(typeid(error)) << "\n    " << where << "\n    "
                                << error.what() << std::endl;

    if (answer == assertion_debug)
        return true;
    if (answer == assertion_continue)
        return false;
    std::abort();
}

int show_assertion_message(const SourceLocation& where, const char* text)
{
    std::lock_guard<std::recursive_mutex> hold(assertion_lock());
    if (++g_assertion_nesting > 0) {
        --g_assertion_nesting;
        assertion_log_error.open_record() << "Nested failed assertion: \n    " << where
                                          << or_empty(text) << std::endl;
        return assertion_continue;
    }

    bool quit_taken = false;
    bool quit_posted = false;
    int quit_code = 0;
    try {
        MessagePresenter& presenter = message_presenter();
        OwnerWindow owner = presenter.active_owner();
        quit_taken = presenter.take_quit_request(quit_code);
        std::string extra = assertion_details(where);

        int pressed = report_error(text, "Assertion failed!", 7, owner, extra.c_str());

        if (quit_taken) {
            quit_posted = true;
            presenter.post_quit_request(quit_code);
        }
        --g_assertion_nesting;
        if (pressed == button_continue)
            return assertion_continue;
        if (pressed == button_retry)
            return assertion_debug;
        return assertion_abort;
    } catch (...) {
        // The counter goes back too: a box that failed to open must not turn
        // every later report into a nested one.
        --g_assertion_nesting;
        if (quit_taken && !quit_posted) {
            try {
                message_presenter().post_quit_request(quit_code);
            } catch (...) {
            }
        }
        try {
            assertion_log_error.open_record()
                << "\n    " << where << "\n    Unexpected exception within n::show_assertion_message()"
                << std::endl;
        } catch (...) {
        }
        return assertion_abort;
    }
}

int report_error(const char* text, const char* caption, int buttons, OwnerWindow owner,
                 const char* extra)
{
    try {
        return compose_and_show(text, caption, buttons, owner, extra);
    } catch (const std::exception& error) {
        try {
            log_error.open_record() << "n::report_error() failed with std::exception: "
                                    << error.what() << std::endl;
        } catch (...) {
        }
    } catch (...) {
        try {
            log_error.open_record() << "n::report_error() failed" << std::endl;
        } catch (...) {
        }
    }
    return button_stop;
}

int report_error(const std::exception& error, int buttons, OwnerWindow owner, const char* extra)
{
    std::string caption;
    try {
        caption = class_caption(typeid(error));
    } catch (...) {
        return report_error(error.what(), nullptr, buttons, owner, extra);
    }
    return report_error(error.what(), caption.c_str(), buttons, owner, extra);
}

void set_assertion_box(bool on) { g_assertion_box = on; }
bool assertion_box() { return g_assertion_box; }

void break_into_debugger()
{
    // An untraced SIGTRAP would end the process; without a debugger the
    // break is skipped and the program goes on.
    if (debugger_attached())
        std::raise(SIGTRAP);
}

void report_expectation(const char* text)
{
    log_error.open_record() << "EXPECT: " << or_empty(text) << std::endl;
}

} // namespace nelvo
