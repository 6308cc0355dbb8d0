/*
 * Opens and ends the object streams that work on files, and finds read buffers by name for the
 * archive stream. Opening a file stream clears its state under the old exception mask, installs
 * the new mask, opens the buffer and last handles the header. For output, closing, reopening and
 * destruction all end in finish_file, which commits or drops a pending replacement according to
 * the stream's state. IArcStream instead gets its buffer from the one ArcFormatsManager and owns
 * it from then on.
 */
#include "nelvo/io/fstream.h"

#include "nelvo/folders.h"
#include "nelvo/log.h"
#include "nelvo/path.h"
#include "nelvo/profiler.h"

#include <cerrno>
#include <exception>
#include <locale>
#include <map>
#include <string>
#include <vector>

namespace nelvo::io {

// ---------------------------------------------------------------------------
// IFStream

IFStream::IFStream()
{
    rdbuf(&m_file_buffer);
}

IFStream::IFStream(const char* name, int mode, std::uint32_t exceptions) : IFStream()
{
    // The delegated constructor has finished here, so if open throws, the destructor still runs
    // and closes the buffer.
    open(name, mode, exceptions);
}

IFStream::~IFStream()
{
    m_file_buffer.close();
}

void IFStream::open(const char* name, int mode, std::uint32_t exceptions)
{
    if (m_file_buffer.is_open()) {
        m_file_buffer.close();
        reset();
    }
    // The old exception mask is still in force for this check; the one passed in counts only from
    // set_exceptions on.
    m_state = rdbuf() ? 0 : bad;
    if (m_state & this->exceptions())
        throw_failure_();
    set_exceptions(exceptions);
    if (!rdbuf())
        set_state(bad);

    if (!m_file_buffer.open(name, mode | mode_in | mode_binary)) {
        ErrorInfo detail(name ? name : "", m_file_buffer.error_info());
        set_failure(&detail);
        return;
    }
    if (!(flags() & no_header))
        read_header();
}

void IFStream::close()
{
    m_file_buffer.close();
    reset();
}

// ---------------------------------------------------------------------------
// OFStream

OFStream::OFStream()
{
    rdbuf(&m_file_buffer);
}

OFStream::OFStream(const char* name, int mode, std::uint32_t exceptions) : OFStream()
{
    open(name, mode, exceptions);
}

OFStream::~OFStream()
{
    // Destroyed by an exception, or failed: the old file stays.
    bool sound = !(state() & ~incomplete) && std::uncaught_exceptions() <= m_unwinding;
    finish_file(sound);
}

bool OFStream::finish_file(bool sound)
{
    if (!m_file_buffer.is_open())
        return true;
    // Only a replacement can be dropped; a file opened in place is closed whatever the state.
    // Dropping counts as success, so close sets no failure for it.
    if (m_file_buffer.replacing() && !sound) {
        m_file_buffer.discard();
        return true;
    }
    return m_file_buffer.close() != nullptr;
}

void OFStream::start_afresh(std::uint32_t exceptions)
{
    if (m_file_buffer.is_open()) {
        finish_file(!(state() & ~incomplete));
        reset();
    }
    m_target.clear();
    m_state = rdbuf() ? 0 : bad;
    if (m_state & this->exceptions())
        throw_failure_();
    set_exceptions(exceptions);
    if (!rdbuf())
        set_state(bad);
    // The baseline for the destructor: a stream opened while one exception unwinds stores 1, so a
    // count of 1 at its end is still sound and 2 means a newer exception is destroying it.
    m_unwinding = std::uncaught_exceptions();
}

void OFStream::open(const char* name, int mode, std::uint32_t exceptions)
{
    start_afresh(exceptions);
    const int file_mode = mode | mode_out | mode_binary;
    bool opened = (file_mode & mode_truncate) ? m_file_buffer.open_replacing(name, file_mode) != nullptr
                                              : m_file_buffer.open(name, file_mode) != nullptr;
    if (!opened) {
        ErrorInfo detail(name ? name : "", m_file_buffer.error_info());
        set_failure(&detail);
        return;
    }
    m_target = name;
    if (!(flags() & no_header))
        write_header();
}

void OFStream::open_with_dirs(const char* path, int mode, std::uint32_t exceptions)
{
    // Cleared so that a value left by an earlier call is not reported as the reason.
    errno = 0;
    if (!path || !create_directories(normalize_path(path))) {
        // Only a path too long for the system fails without a reason of its own.
        SystemErrorInfo reason(path ? (errno != 0 ? errno : ENAMETOOLONG) : EINVAL);
        io_log_error << "'" << (path ? path : "") << "' folders could not be created: " << reason
                     << std::endl;
        // open is not reached on this path, so the earlier file is ended and the new mask
        // installed here; set_failure then goes by the caller's mask.
        start_afresh(exceptions);
        ErrorInfo detail(path ? path : "", &reason);
        set_failure(&detail);
        return;
    }
    open(path, mode, exceptions);
}

void OFStream::close()
{
    // Asked before finish_file, which ends the replacement.
    bool replacing = m_file_buffer.replacing();
    bool ok = finish_file(!(state() & ~incomplete));
    std::string target = std::move(m_target);
    // A moved-from string holds an unspecified value, so it is emptied explicitly.
    m_target.clear();
    reset();
    if (!ok && replacing) {
        // The system's reason ("No space left on device") tells the player
        // what to free before trying again.
        std::string text = "The file could not be replaced";
        if (const ErrorInfo* reason = m_file_buffer.write_error()) {
            char reason_text[512];
            if (reason->text(reason_text, sizeof reason_text) > 0)
                text += std::string(": ") + reason_text;
        }
        text += ".";
        TextualErrorInfo detail(text.c_str(), target.c_str());
        set_failure(&detail);
    }
}

// ---------------------------------------------------------------------------
// Archive stream

IArcStream::IArcStream() = default;

IArcStream::~IArcStream()
{
    // Detached before it is freed: IStream's destructor runs after this body and must not find a
    // dangling buffer.
    rdbuf(nullptr);
    m_arc_buffer.reset();
}

void IArcStream::open(const char* name, int, std::uint32_t exceptions)
{
    reset();
    std::streambuf* buffer = ArcFormatsManager::instance().open(name);
    // The stream turns to the new buffer before the reset below frees the old one.
    rdbuf(buffer);
    m_arc_buffer.reset(buffer);

    TextualErrorInfo detail("i/o error", name ? name : "");
    m_state = buffer ? 0 : bad;
    if (m_state & this->exceptions())
        throw_failure_(&detail);
    set_exceptions(exceptions);
    if (m_state & this->exceptions())
        throw_failure_(&detail);
    if (!buffer)
        return;

    auto* file = dynamic_cast<BasicFileBuf*>(buffer);
    if (file && !file->is_open()) {
        set_failure(file->error_info());
        return;
    }
    if (!(flags() & no_header))
        read_header();
}

// ---------------------------------------------------------------------------
// ArcFormatsManager

class ArcFormatsManager::Impl_ {
public:
    struct Entry {
        std::string archive;  // empty: a plain file
        std::string member;
    };
    struct Format {
        std::string name;
        std::map<std::string, Entry> entries;  // by lower-cased path
    };

    const Entry* find(const std::string& name)
    {
        ProfileScope scope("ArcFormatsManager::Impl_::find", false, false);
        std::string key = name;
        // The classic locale folds only A to Z, so "Saves/A.DAT" becomes "saves/a.dat" whatever
        // the user's locale is.
        for (char& ch : key)
            ch = std::tolower(ch, m_locale);
        for (const Format& format : m_formats) {
            auto found = format.entries.find(key);
            if (found != format.entries.end())
                return &found->second;
        }
        return nullptr;
    }

    std::streambuf* open(const Entry& entry)
    {
        ProfileScope scope("ArcFormatsManager::Impl_::open", false, false);
        if (!entry.archive.empty())
            return nullptr;  // no archive format can read members here
        // release passes ownership to the caller only once the file is open; otherwise the
        // unique_ptr deletes the buffer.
        auto buffer = std::make_unique<FileBuf>(entry.member.c_str(), mode_in | mode_binary);
        return buffer->is_open() ? buffer.release() : nullptr;
    }

    std::vector<Format> m_formats;
    std::locale m_locale = std::locale::classic();
    std::size_t m_count = 0;
};

ArcFormatsManager::ArcFormatsManager() : m_impl(std::make_unique<Impl_>()) {}

// Defaulted here, where Impl_ is complete, because unique_ptr needs the full type to delete it.
ArcFormatsManager::~ArcFormatsManager() = default;

ArcFormatsManager& ArcFormatsManager::instance()
{
    static ArcFormatsManager manager;
    return manager;
}

std::size_t ArcFormatsManager::format_count() const
{
    return m_impl->m_count;
}

std::streambuf* ArcFormatsManager::open(const char* name)
{
    ProfileScope scope("ArcFormatsManager::open", false, false);
    if (!name)
        return nullptr;
    if (m_impl->m_count == 0) {
        auto buffer = std::make_unique<FileBuf>(name, mode_in | mode_binary);
        return buffer->is_open() ? buffer.release() : nullptr;
    }
    // Once formats are counted, a name that no format lists yields null; it is not tried as a
    // plain file.
    const Impl_::Entry* entry = m_impl->find(name);
    return entry ? m_impl->open(*entry) : nullptr;
}

} // namespace nelvo::io
