#pragma once
// Logging channels and the log file.
//
// A channel (Logger, usually a global object) has a name, a severity and a
// default verbosity number. Whether one of its records is written is decided
// per record by the global gate ("!") and by the channel's own table, or the
// defaults ("*") when it has none; the log settings file changes them. Every
// line of a record starts with the prefix "[name] " + "error: " / "warning: "
// (nothing for info); continuation lines are indented to the prefix's width.
//
//     nelvo::io_log_error << "'" << path << "' open failed: " << info << std::endl;
//
// A record holds its log buffer's lock from its opening until its last copy is
// gone, so records of different threads never interleave. A disabled record
// costs one table test and formats none of its values.
#include "nelvo/exception.h"
#include "nelvo/file.h"

#include <atomic>
#include <climits>
#include <cstddef>
#include <memory>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <type_traits>

namespace nelvo {

// Level flags of a channel declaration and level masks.
inline constexpr int level_error = 1;
inline constexpr int level_warning = 2;
inline constexpr int level_info = 4;
inline constexpr int level_all = 7;

// Severities of records.
inline constexpr int severity_error = 0;
inline constexpr int severity_warning = 1;
inline constexpr int severity_info = 2;

// The severity that a level flag declares: error when its error bit is set,
// else warning when its warning bit is, else info.
int severity_of_level(int level);

// One settings table.
class LogLevels {
public:
    LogLevels() = default;
    LogLevels(const LogLevels& other);
    LogLevels& operator=(const LogLevels& other);

    // For each severity in mask whose threshold is below n: set it to n.
    void raise(int mask, int n);
    // For each severity in mask whose threshold is above n - 1: set it to n - 1.
    void lower(int mask, int n);
    // Whether the table lets a record of that severity and number pass.
    bool passes(int severity, int number) const;

    // Atomic, because records are judged without the logging lock while the
    // settings file or a test changes the tables under it.
    std::atomic<int> disabled{0};      // nothing passes while above 0
    std::atomic<bool> inherited{true};  // an unchanged copy of the defaults
    std::atomic<int> threshold[3] = {INT_MAX, INT_MAX, INT_MAX};
};

// The process-wide settings: the global gate, the defaults and one table per
// channel name. Tables are made on first use and live until the process ends;
// a table's address never changes.
class LogSettings {
public:
    static LogLevels& gate();
    static LogLevels& defaults();
    // "!" gives the gate, "*" the defaults, else the channel's table or null.
    static LogLevels* find(std::string_view name);
    // As find, but a missing channel table is made as a copy of the defaults.
    static LogLevels& find_or_create(std::string_view name);
    // Overwrites every channel table with a copy of table; without force only
    // the tables that are still unchanged copies of the defaults.
    static void propagate(const LogLevels& table, bool force);

    // The logging lock: guards the tables' map, the default stream's creation,
    // the channels' stream lookup and the opening of records.
    static std::recursive_mutex& lock();
};

// Lowers the gate and the defaults (LogLevels::lower with mask and n). The
// entry calls it first with (7, -2147483647): nothing is written until the
// log settings file opens levels again.
void log_set_levels(int mask, int n);

// Where a debugger's copy of errors and warnings goes; stderr by default.
using DebuggerSink = void (*)(std::string_view text);
// Installs sink (null: the default) and answers the previous one.
DebuggerSink set_debugger_sink(DebuggerSink sink);
// Whether a debugger (a tracer) is attached to the process now.
bool debugger_attached();

// The stream buffer behind a log stream: formats the record prefixes and
// writes whole lines to a file opened through the locator on first output.
class LogFileBuf : public std::streambuf {
public:
    LogFileBuf();
    ~LogFileBuf() override;

    // Keeps name, and mode only when name is not empty (else 0: every write
    // then fails).
    void set_file_name(const char* name, int mode);
    const std::string& file_name() const { return m_file_name; }
    // The path the file was really opened at (the locator may have chosen
    // another folder or a numbered name); empty until it is open.
    const std::string& opened_path() const { return m_file.path(); }

    // Starts a record: text of a previous record of another name or severity
    // still buffered is written first.
    void begin_record(std::string_view name, int severity, int number);

    std::recursive_mutex& lock() { return m_lock; }

    bool debugger_present() const { return m_debugger_present; }
    void set_debugger_present(bool present) { m_debugger_present = present; }

    // Writes what is buffered, closes the file and starts over with another
    // file name; for tests that read what was logged.
    void reset_file(const char* name, int mode);

protected:
    int_type overflow(int_type ch) override;
    int sync() override;

private:
    void flush_buffer();
    void make_prefix();

    std::recursive_mutex m_lock;
    bool m_debugger_present = false;
    File m_file;
    int m_mode = 0;
    std::string m_file_name;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_buffer_size = 0;
    std::string m_current_name;
    int m_current_severity = severity_info;
    int m_current_number = 0;
    std::string m_prefix;
    bool m_record_start = false;
    bool m_line_start = false;
};

// An output stream over a log buffer. Booleans are written as words.
class LogStream : public std::ostream {
public:
    // A stream that writes to the file name (opened with mode + output).
    LogStream(LogFileBuf& buffer, const char* file_name, int mode);
    // A stream with no file: nothing written to it goes anywhere.
    explicit LogStream(LogFileBuf& buffer);

    LogFileBuf& buffer() const { return m_buffer; }

    // Held by a record: takes the buffer's lock for the record's life and
    // flushes at the end when the stream is unit-buffered.
    class Sentry {
    public:
        explicit Sentry(LogStream& stream);
        ~Sentry();
        Sentry(const Sentry&) = delete;
        Sentry& operator=(const Sentry&) = delete;
        bool ok() const { return m_ok; }

    private:
        LogStream& m_stream;
        std::unique_lock<std::recursive_mutex> m_lock;
        bool m_ok;
    };

private:
    LogFileBuf& m_buffer;
};

// One record being written. Copies share it; it ends with its last copy.
// Writing to a record that is not written does nothing.
class LogRecord {
public:
    LogRecord() = default;
    LogRecord(LogStream* stream, std::shared_ptr<LogStream::Sentry> sentry)
        : m_stream(stream), m_sentry(std::move(sentry)) {}

    bool active() const { return m_stream != nullptr; }

    template <class T, class = std::enable_if_t<!std::is_base_of_v<ErrorInfo, T>>>
    LogRecord& operator<<(const T& value)
    {
        if (m_stream)
            *m_stream << value;
        return *this;
    }
    LogRecord& operator<<(bool value);
    LogRecord& operator<<(const char* text);
    LogRecord& operator<<(char* text) { return *this << static_cast<const char*>(text); }
    LogRecord& operator<<(const SourceLocation& where);
    LogRecord& operator<<(const ErrorInfo& info);
    LogRecord& operator<<(std::ostream& (*manipulator)(std::ostream&));
    LogRecord& operator<<(std::ios_base& (*manipulator)(std::ios_base&));

private:
    LogStream* m_stream = nullptr;
    std::shared_ptr<LogStream::Sentry> m_sentry;
};

// A logging channel.
class Logger {
public:
    using StreamGetter = LogStream* (*)();

    // A named channel on the default log stream, with its own settings table.
    Logger(const char* name, int level, int number = 0);
    // Unnamed channels: on the stream the getter answers, or on a fixed
    // stream; the defaults decide for them.
    Logger(StreamGetter getter, int level, int number = 0);
    Logger(LogStream& stream, int level, int number = 0);
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    LogRecord open_record() { return open_record(m_number); }
    LogRecord open_record(int number);
    // A record tested against the table of the given name (the defaults when
    // it has none) and shown under that name, on this channel's stream.
    LogRecord open_record(const char* name, int number);

    bool enabled(int number) const;
    bool enabled(const char* name, int number) const;

    LogRecord operator<<(const char* text) { return open_record() << text; }
    LogRecord operator<<(const std::string& text) { return open_record() << text; }
    LogRecord operator<<(std::string_view text) { return open_record() << text; }
    LogRecord operator<<(char ch) { return open_record() << ch; }

    const char* name() const { return m_name; }
    int severity() const { return m_severity; }
    int number() const { return m_number; }
    LogLevels* settings() const { return m_settings; }

private:
    LogRecord open(const char* shown_name, const LogLevels& table, int number);

    std::atomic<LogStream*> m_stream{nullptr};
    StreamGetter m_stream_getter = nullptr;
    const char* m_name = "";
    LogLevels* m_settings = nullptr;
    int m_severity = severity_info;
    int m_number = 0;
};

// The default log stream: made on first use, writing to log_file_name() with
// output + truncate (the locator keeps the previous log as "<base>.prev.log").
LogStream* default_log_stream();

// The executable's name without folder and extension ("_nelvo" when it cannot
// be had) followed by ".log" / ".log.ini"; relative to the current folder.
std::string log_file_name();
std::string log_settings_file_name();

// Points the default log stream at another file (output + truncate), or at
// none with a null or empty path. For tests that read what was logged.
void redirect_default_log_for_testing(const char* path);

// The channels of the library.
extern Logger log_error;            // unnamed: soft assertions, failed error reports
extern Logger log_warning;          // unnamed
extern Logger log_info;             // unnamed: general information
extern Logger exception_log;        // "exception": reported throws
extern Logger io_log_info;          // "nelvo.io": files opened (number 5)
extern Logger io_log_warning;       // "nelvo.io": reads that failed to open (number 1)
extern Logger io_log_error;         // "nelvo.io": file and stream failures
extern Logger assertion_log_error;  // "assertion": nested and failed assertion boxes
extern Logger assertion_log_info;   // "assertion"
extern Logger screen_system_log;    // "ScreenSystem"
extern Logger object_trace_log;     // a private stream with no file: the stream layer's trace
extern Logger private_log;          // a second private stream with no file

// Whether the object trace's stream was given a file; while it has none the
// stream layer formats no trace at all.
bool object_trace_has_file();

} // namespace nelvo
