/*
 * Decides which log records are written and carries the accepted ones to a file. Logger::open has
 * the settings file read once, tests the record against the gate and one table, takes the buffer's
 * lock through a Sentry and sets the prefix. LogRecord then formats values into LogFileBuf, whose
 * flush_buffer adds prefixes and indentation, opens the file when first needed and copies warnings
 * and errors to the debugger sink. One recursive lock guards the channel map and the default
 * stream, and each buffer has its own.
 */
#include "nelvo/log.h"

#include "nelvo/log_settings.h"
#include "nelvo/path.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <unordered_map>

namespace nelvo {

namespace {

// The channel map's hash: each character added to five times the hash so far.
struct NameHash {
    std::size_t operator()(const std::string& name) const
    {
        std::size_t hash = 0;
        for (char ch : name)
            hash = hash * 5 + static_cast<unsigned char>(ch);
        return hash;
    }
};

using ChannelMap = std::unordered_map<std::string, LogLevels, NameHash>;

// The tables live until the process ends (never destroyed), so records
// written while global objects are destroyed still find them.
ChannelMap& channel_map()
{
    static ChannelMap& map = *[] {
        auto* made = new ChannelMap;
        made->reserve(100);
        return made;
    }();
    return map;
}

// Set on the thread that is writing a log buffer's text out (opening its file
// included), so that the file layer's own records about it are dropped
// instead of re-entering the buffer.
thread_local bool t_writing_log = false;

void write_to_stderr(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stderr);
}

std::atomic<DebuggerSink> g_debugger_sink{write_to_stderr};

// Supplies the common part of both log file names: stem app gives app.log and app.log.ini, and a
// failed lookup or empty stem gives _nelvo.log and _nelvo.log.ini.
std::string executable_base_name()
{
    PathBuf executable;
    if (!module_file_name(executable))
        return "_nelvo";
    SplitPath parts = split_path(executable.view());
    if (parts.stem.empty())
        return "_nelvo";
    return std::string(parts.stem);
}

} // namespace

int severity_of_level(int level)
{
    if (level & level_error)
        return severity_error;
    if (level & level_warning)
        return severity_warning;
    return severity_info;
}

// ---------------------------------------------------------------------------
// Settings tables

LogLevels::LogLevels(const LogLevels& other)
    : disabled(other.disabled.load()), inherited(other.inherited.load())
{
    for (int i = 0; i < 3; ++i)
        threshold[i] = other.threshold[i].load();
}

LogLevels& LogLevels::operator=(const LogLevels& other)
{
    if (this != &other) {
        disabled = other.disabled.load();
        inherited = other.inherited.load();
        for (int i = 0; i < 3; ++i)
            threshold[i] = other.threshold[i].load();
    }
    return *this;
}

// Moves thresholds only upwards, for severities whose bit is in the mask: mask 5 with n = 3
// touches severities 0 and 2, turning a threshold of 1 into 3 and leaving 4 alone. A real change
// clears inherited, so an unforced propagate passes the table by.
void LogLevels::raise(int mask, int n)
{
    for (int severity = 0; severity < 3; ++severity) {
        if ((mask & (1 << severity)) && threshold[severity] < n) {
            threshold[severity] = n;
            inherited = false;
        }
    }
}

// The counterpart of raise, after which records numbered n and higher stop passing. With n = 3 a
// threshold of 5 drops to 2, while 1 stays.
void LogLevels::lower(int mask, int n)
{
    // Computed in a wider type because n - 1 would overflow an int when n is INT_MIN.
    long long limit = static_cast<long long>(n) - 1;
    if (limit < INT_MIN)
        limit = INT_MIN;
    for (int severity = 0; severity < 3; ++severity) {
        if ((mask & (1 << severity)) && threshold[severity] > limit) {
            threshold[severity] = static_cast<int>(limit);
            inherited = false;
        }
    }
}

// The range test comes first because severity indexes the array. A positive disabled value
// silences the whole table; otherwise number 2 passes at threshold 2 and number 3 does not.
bool LogLevels::passes(int severity, int number) const
{
    if (severity < 0 || severity > 2)
        return false;
    return disabled.load(std::memory_order_relaxed) <= 0 &&
           number <= threshold[severity].load(std::memory_order_relaxed);
}

// Built on the first call, so that Logger objects constructed as globals in other source files
// reach the tables whatever the order of construction.
LogLevels& LogSettings::gate()
{
    static LogLevels& table = *new LogLevels;
    return table;
}

LogLevels& LogSettings::defaults()
{
    static LogLevels& table = *new LogLevels;
    return table;
}

// Recursive because calls nest on one thread: Logger::enabled holds it while find takes it again,
// and Logger::open while default_log_stream does.
std::recursive_mutex& LogSettings::lock()
{
    static std::recursive_mutex& mutex = *new std::recursive_mutex;
    return mutex;
}

// The pointer outlives the lock: an unordered_map does not move its elements when it grows, and
// nothing here erases one. Callers handle null by using the defaults.
LogLevels* LogSettings::find(std::string_view name)
{
    if (name == "!")
        return &gate();
    if (name == "*")
        return &defaults();
    std::lock_guard<std::recursive_mutex> hold(lock());
    ChannelMap& map = channel_map();
    auto found = map.find(std::string(name));
    return found == map.end() ? nullptr : &found->second;
}

LogLevels& LogSettings::find_or_create(std::string_view name)
{
    if (LogLevels* table = find(name))
        return *table;
    std::lock_guard<std::recursive_mutex> hold(lock());
    // If another thread added the name after find released the lock, try_emplace returns that
    // entry. A new table starts as a copy of the defaults and follows them through propagate until
    // raise or lower changes it.
    LogLevels& table = channel_map().try_emplace(std::string(name), defaults()).first->second;
    table.inherited = true;
    return table;
}

void LogSettings::propagate(const LogLevels& table, bool force)
{
    std::lock_guard<std::recursive_mutex> hold(lock());
    for (auto& entry : channel_map()) {
        if (force || entry.second.inherited) {
            if (&entry.second != &table)
                entry.second = table;
            // The assignment above also copied the source's inherited flag, so it is set again
            // here; otherwise a later unforced propagate could skip this table.
            entry.second.inherited = true;
        }
    }
}

// Can only lower. Channel tables are not touched, but their records are held back too, since each
// must pass the gate as well as its own table.
void log_set_levels(int mask, int n)
{
    std::lock_guard<std::recursive_mutex> hold(LogSettings::lock());
    LogSettings::gate().lower(mask, n);
    LogSettings::defaults().lower(mask, n);
}

// ---------------------------------------------------------------------------
// Debugger

DebuggerSink set_debugger_sink(DebuggerSink sink)
{
    // Null brings back the stderr writer, so the stored pointer is never null and flush_buffer
    // calls it unchecked.
    return g_debugger_sink.exchange(sink ? sink : write_to_stderr);
}

// Linux puts the tracing process's id on the TracerPid line, 0 when there is none. If the file
// cannot be opened, the loop does not run and the answer is false.
bool debugger_attached()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 10, "TracerPid:") == 0)
            return std::atol(line.c_str() + 10) != 0;
    }
    return false;
}

// ---------------------------------------------------------------------------
// The log buffer

LogFileBuf::LogFileBuf() : m_debugger_present(debugger_attached()) {}

LogFileBuf::~LogFileBuf()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    flush_buffer();
}

// Opens nothing; flush_buffer does that once there is text. A null or empty name sets the mode to
// 0, which makes overflow refuse characters.
void LogFileBuf::set_file_name(const char* name, int mode)
{
    m_file_name = name ? name : "";
    m_mode = m_file_name.empty() ? 0 : mode;
}

void LogFileBuf::reset_file(const char* name, int mode)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    flush_buffer();
    m_file.close();
    set_file_name(name, mode);
    m_record_start = false;
    m_line_start = false;
}

void LogFileBuf::begin_record(std::string_view name, int severity, int number)
{
    // Pending text of another name or severity must leave first, since flush_buffer applies
    // whatever prefix is current. Logger::open already holds the buffer's lock here.
    if (pptr() != pbase() && (severity != m_current_severity || name != m_current_name))
        flush_buffer();
    m_current_name.assign(name.data(), name.size());
    m_current_severity = severity;
    m_current_number = number;
    make_prefix();
    m_record_start = true;
    m_line_start = false;
}

void LogFileBuf::make_prefix()
{
    m_prefix = "[" + m_current_name + "] ";
    if (m_current_severity == severity_error)
        m_prefix += "error: ";
    else if (m_current_severity == severity_warning)
        m_prefix += "warning: ";
}

// Runs for the first character, when there is no put area yet, and later whenever the area is
// full; in between, std::streambuf stores characters without coming here. An eof answer turns the
// ostream bad.
LogFileBuf::int_type LogFileBuf::overflow(int_type ch)
{
    if (m_mode == 0)
        return traits_type::eof();
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!m_buffer) {
        m_buffer_size = page_size() - 2;
        m_buffer.reset(new char[page_size()]);
        setp(m_buffer.get(), m_buffer.get() + m_buffer_size);
    } else if (pptr() == epptr()) {
        flush_buffer();
    }
    if (traits_type::eq_int_type(ch, traits_type::eof()))
        return traits_type::not_eof(ch);
    *pptr() = traits_type::to_char_type(ch);
    pbump(1);
    return ch;
}

// Reports success even when the file could not be opened, so std::endl does not put the stream
// into a failed state over it.
int LogFileBuf::sync()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    flush_buffer();
    return 0;
}

// Turns the put area into finished lines, sends them out and empties the area. With prefix "[a] "
// and a new record holding x, newline, y, newline, the output is "[a] x" and then y behind four
// spaces. The last newline sets m_line_start, so a later flush of the same record starts with four
// spaces too.
void LogFileBuf::flush_buffer()
{
    std::size_t count = static_cast<std::size_t>(pptr() - pbase());
    if (count == 0)
        return;
    // The earlier value is restored at the end, not plain false, so a flush nested inside another
    // does not clear the outer one's mark.
    bool was_writing = t_writing_log;
    t_writing_log = true;

    // The file layer's records about opening and writing the log must not
    // come back here; they are dropped on this thread only (t_writing_log),
    // so that records of other threads are not lost meanwhile.
    if (!m_file.is_open() && !m_file_name.empty()) {
        bool opened = open_file(m_file, m_file_name.c_str(), m_mode);
        if (!opened)
            m_file_name.clear();  // given up for good; the debugger still gets its copy
    }

    const char* data = pbase();
    std::string text;
    text.reserve(count + m_prefix.size() * 2);
    if (m_record_start) {
        text += m_prefix;
        m_record_start = false;
    } else if (m_line_start) {
        text.append(m_prefix.size(), ' ');
        m_line_start = false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        text += data[i];
        // A newline that ends the text gets no indentation yet, because what follows may be a new
        // record, which needs the prefix instead.
        if (data[i] == '\n' && i + 1 < count)
            text.append(m_prefix.size(), ' ');
    }
    if (data[count - 1] == '\n')
        m_line_start = true;

    // t_writing_log is still set during this call, so records the sink itself logs on this thread
    // are dropped.
    if (m_debugger_present && m_current_severity != severity_info)
        g_debugger_sink.load()(text);
    if (m_file.is_open())
        m_file.write(text.data(), text.size());

    setp(m_buffer.get(), m_buffer.get() + m_buffer_size);
    t_writing_log = was_writing;
}

// ---------------------------------------------------------------------------
// Streams and records

LogStream::LogStream(LogFileBuf& buffer, const char* file_name, int mode)
    : std::ostream(&buffer), m_buffer(buffer)
{
    setf(std::ios_base::boolalpha);
    buffer.set_file_name(file_name, mode | mode_out);
}

LogStream::LogStream(LogFileBuf& buffer) : std::ostream(&buffer), m_buffer(buffer)
{
    setf(std::ios_base::boolalpha);
}

LogStream::Sentry::Sentry(LogStream& stream)
    : m_stream(stream), m_lock(stream.buffer().lock()), m_ok(stream.good())
{
}

// The body runs before the members are destroyed, so a unitbuf stream is flushed while the lock is
// still held.
LogStream::Sentry::~Sentry()
{
    if ((m_stream.flags() & std::ios_base::unitbuf) && m_stream.good())
        m_stream.flush();
}

LogRecord& LogRecord::operator<<(bool value)
{
    if (m_stream)
        *m_stream << (value ? "true" : "false");
    return *this;
}

LogRecord& LogRecord::operator<<(const char* text)
{
    if (m_stream)
        *m_stream << (text ? text : "");
    return *this;
}

LogRecord& LogRecord::operator<<(const SourceLocation& where)
{
    if (m_stream)
        *m_stream << where.text();
    return *this;
}

LogRecord& LogRecord::operator<<(const ErrorInfo& info)
{
    if (m_stream) {
        char text[Exception::message_capacity];
        info.text(text, sizeof text);
        *m_stream << text;
    }
    return *this;
}

// The concrete pointer type selects the right instance of std::endl, a template, whose flush ends
// in LogFileBuf::sync.
LogRecord& LogRecord::operator<<(std::ostream& (*manipulator)(std::ostream&))
{
    if (m_stream)
        manipulator(*m_stream);
    return *this;
}

LogRecord& LogRecord::operator<<(std::ios_base& (*manipulator)(std::ios_base&))
{
    if (m_stream)
        manipulator(*m_stream);
    return *this;
}

// ---------------------------------------------------------------------------
// Channels

Logger::Logger(const char* name, int level, int number)
    : m_stream_getter(default_log_stream),
      m_name(name ? name : ""),
      m_settings(&LogSettings::find_or_create(m_name)),
      m_severity(severity_of_level(level)),
      m_number(number)
{
}

Logger::Logger(StreamGetter getter, int level, int number)
    : m_stream_getter(getter), m_severity(severity_of_level(level)), m_number(number)
{
}

Logger::Logger(LogStream& stream, int level, int number)
    : m_stream(&stream), m_severity(severity_of_level(level)), m_number(number)
{
}

bool Logger::enabled(int number) const
{
    const LogLevels& table = m_settings ? *m_settings : LogSettings::defaults();
    return LogSettings::gate().passes(m_severity, number) && table.passes(m_severity, number);
}

bool Logger::enabled(const char* name, int number) const
{
    std::lock_guard<std::recursive_mutex> hold(LogSettings::lock());
    const LogLevels* table = LogSettings::find(name ? name : "");
    if (!table)
        table = &LogSettings::defaults();
    return LogSettings::gate().passes(m_severity, number) && table->passes(m_severity, number);
}

LogRecord Logger::open_record(int number)
{
    const LogLevels& table = m_settings ? *m_settings : LogSettings::defaults();
    return open(m_name, table, number);
}

LogRecord Logger::open_record(const char* name, int number)
{
    std::string shown = name ? name : "";
    const LogLevels* table = LogSettings::find(shown);
    if (!table)
        table = &LogSettings::defaults();
    return open(shown.c_str(), *table, number);
}

namespace {

// The first attempt of the process reads the settings file. The reading
// thread's own attempts meanwhile (the file layer logs while it opens that
// file) go on at once and are dropped by the closed gate; other threads wait
// until the settings are in place, so that the closed gate never drops their
// records and no record is judged by the tables before the file's.
void settings_read_once()
{
    static std::atomic<bool> done{false};
    if (done.load(std::memory_order_acquire))
        return;
    static std::atomic<bool> started{false};
    static std::mutex mutex;
    static std::condition_variable finished;
    static thread_local bool reading = false;
    // Without this return, a record logged by the reading thread would wait for an end that only
    // that same thread can bring.
    if (reading)
        return;
    if (!started.exchange(true)) {
        reading = true;
        try {
            read_log_settings();
        } catch (...) {
            // Logging goes on with the tables as they are.
        }
        reading = false;
        {
            // Storing done under the mutex keeps a waiter that has just tested it, but is not yet
            // asleep, from missing the notification. This runs after an exception too, or the
            // waiters would never be released.
            std::lock_guard<std::mutex> hold(mutex);
            done.store(true, std::memory_order_release);
        }
        finished.notify_all();
        return;
    }
    std::unique_lock<std::mutex> hold(mutex);
    finished.wait(hold, [] { return done.load(std::memory_order_acquire); });
}

} // namespace

LogRecord Logger::open(const char* shown_name, const LogLevels& table, int number)
{
    settings_read_once();

    if (t_writing_log)
        return LogRecord();
    if (!LogSettings::gate().passes(m_severity, number) || !table.passes(m_severity, number))
        return LogRecord();

    // The logging lock is released before the buffer's lock is taken: a
    // thread holding a record may log from inside one of its values, which
    // takes the logging lock while it holds the buffer's.
    LogStream* stream = m_stream.load();
    if (!stream && m_stream_getter) {
        std::lock_guard<std::recursive_mutex> hold(LogSettings::lock());
        stream = m_stream.load();
        if (!stream) {
            stream = m_stream_getter();
            m_stream.store(stream);
        }
    }
    if (!stream)
        return LogRecord();
    // The Sentry must exist before begin_record, which changes the shared prefix and may flush
    // pending text, both under the buffer's lock.
    auto sentry = std::make_shared<LogStream::Sentry>(*stream);
    stream->buffer().begin_record(shown_name ? shown_name : "", m_severity, number);
    return LogRecord(stream, std::move(sentry));
}

// ---------------------------------------------------------------------------
// The default stream

namespace {

LogStream*& default_stream_slot()
{
    static LogStream* stream = nullptr;
    return stream;
}

} // namespace

LogStream* default_log_stream()
{
    std::lock_guard<std::recursive_mutex> hold(LogSettings::lock());
    LogStream*& stream = default_stream_slot();
    if (!stream) {
        // Made once and kept until the process ends: records written while
        // global objects are destroyed still have somewhere to go.
        auto* buffer = new LogFileBuf;
        stream = new LogStream(*buffer, log_file_name().c_str(), mode_out | mode_truncate);
    }
    return stream;
}

std::string log_file_name() { return executable_base_name() + ".log"; }
std::string log_settings_file_name() { return executable_base_name() + ".log.ini"; }

void redirect_default_log_for_testing(const char* path)
{
    LogStream* stream = default_log_stream();
    std::lock_guard<std::recursive_mutex> hold(stream->buffer().lock());
    stream->buffer().reset_file(path, mode_out | mode_truncate);
    // A stream whose buffer had no file went bad at its first character; without clear it would go
    // on refusing output.
    stream->clear();
}

} // namespace nelvo
