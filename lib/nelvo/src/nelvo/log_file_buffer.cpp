// The log file buffer: line prefixes, the log file and the debugger's copy.
#include "nelvo/log_file_buffer.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace nelvo {

namespace {

// Set on the thread that is writing a log buffer's text out (opening its file
// included), so that the file layer's own records about it are dropped
// instead of re-entering the buffer.
thread_local bool t_writing_log = false;

void write_to_stderr(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stderr);
}

std::atomic<DebuggerSink> g_debugger_sink{write_to_stderr};

} // namespace

bool LogFileBuf::writing_on_this_thread() { return t_writing_log; }

DebuggerSink set_debugger_sink(DebuggerSink sink)
{
    return g_debugger_sink.exchange(sink ? sink : write_to_stderr);
}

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

LogFileBuf::LogFileBuf() : m_debugger_present(debugger_attached()) {}

LogFileBuf::~LogFileBuf()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    flush_buffer();
}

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

void LogFileBuf::hold_file()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    flush_buffer();
    m_held = true;
}

void LogFileBuf::release_file(bool keep)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!m_held)
        return;
    flush_buffer();   // a record's unfinished text joins the kept text
    m_held = false;
    std::string text;
    text.swap(m_held_text);
    if (!keep) {
        m_file.close();
        m_file_name.clear();
        return;
    }
    // Nothing held, nothing to write: the file is made when the first record
    // passes, so a start with logging off leaves the last run's log alone.
    if (text.empty())
        return;
    const bool was_writing = t_writing_log;
    t_writing_log = true;
    open_file_if_named();
    if (m_file.is_open())
        m_file.write(text.data(), text.size());
    t_writing_log = was_writing;
}

void LogFileBuf::open_file_if_named()
{
    if (!m_file.is_open() && !m_file_name.empty()) {
        bool opened = open_file(m_file, m_file_name.c_str(), m_mode);
        if (!opened)
            m_file_name.clear();  // given up for good; the debugger still gets its copy
    }
}

void LogFileBuf::begin_record(std::string_view name, int severity, int number)
{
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

int LogFileBuf::sync()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    flush_buffer();
    return 0;
}

void LogFileBuf::flush_buffer()
{
    std::size_t count = static_cast<std::size_t>(pptr() - pbase());
    if (count == 0)
        return;
    bool was_writing = t_writing_log;
    t_writing_log = true;

    // The file layer's records about opening and writing the log must not
    // come back here; they are dropped on this thread only (t_writing_log),
    // so that records of other threads are not lost meanwhile.
    if (!m_held)
        open_file_if_named();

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
        if (data[i] == '\n' && i + 1 < count)
            text.append(m_prefix.size(), ' ');
    }
    if (data[count - 1] == '\n')
        m_line_start = true;

    if (m_debugger_present && m_current_severity != severity_info)
        g_debugger_sink.load()(text);
    if (m_held) {
        if (text.size() <= held_capacity - m_held_text.size())
            m_held_text += text;
    } else if (m_file.is_open()) {
        m_file.write(text.data(), text.size());
    }

    setp(m_buffer.get(), m_buffer.get() + m_buffer_size);
    t_writing_log = was_writing;
}

} // namespace nelvo
