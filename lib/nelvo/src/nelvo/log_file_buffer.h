#pragma once
// The log file buffer: the stream buffer that formats the prefixes of a
// record's lines and writes whole lines to the log file, with a copy of errors
// and warnings for an attached debugger.
#include "nelvo/file.h"
#include "nelvo/log_levels.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <streambuf>
#include <string>
#include <string_view>

namespace nelvo {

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

    // Whether this thread is writing a log buffer's text out now (opening
    // its file included): the file layer's own records about it are then
    // dropped instead of coming back into the buffer.
    static bool writing_on_this_thread();

    bool debugger_present() const { return m_debugger_present; }
    void set_debugger_present(bool present) { m_debugger_present = present; }

    // Writes what is buffered, closes the file and starts over with another
    // file name; for tests that read what was logged.
    void reset_file(const char* name, int mode);

    // While held, the file is neither opened nor replaced: the text is kept
    // in memory (at most held_capacity bytes, the rest dropped). A program
    // holds its log until it knows it is the copy that runs, so that a copy
    // that gives way leaves the running one's log as it is.
    void hold_file();
    // Ends a hold: with keep, the file is opened (as on a first write) and
    // the text kept meanwhile written to it; without, that text is dropped
    // and the file given up. Does nothing when the file is not held.
    void release_file(bool keep);
    bool file_held() const { return m_held; }
    static constexpr std::size_t held_capacity = 1 << 20;

protected:
    int_type overflow(int_type ch) override;
    int sync() override;

private:
    void flush_buffer();
    void open_file_if_named();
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
    bool m_held = false;
    std::string m_held_text;
};

} // namespace nelvo
