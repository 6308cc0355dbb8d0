/*
 * Moves bytes between a stream and a File through one block of memory, and lets FileBuf put a
 * finished file in another's place. The block serves reading (eback set), writing (pbase set) or
 * neither, never both at once, and m_file_pos is read differently in each state. underflow leaves
 * writing by flushing; overflow leaves reading by seeking back to the first unread byte. Seeks go
 * through seekpos, which moves pointers where it can and the file otherwise. FileBuf attaches its
 * own File to this machinery and adds the commit or removal of a replacement on top of close.
 */
#include "nelvo/io/filebuf.h"

#include "nelvo/log.h"
#include "nelvo/path.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <exception>

namespace nelvo::io {

namespace {

constexpr std::size_t wanted_buffer = 4096;

using traits = std::char_traits<char>;

} // namespace

// ---------------------------------------------------------------------------
// BasicFileBuf

BasicFileBuf::BasicFileBuf() = default;

BasicFileBuf::~BasicFileBuf()
{
    // The file is not owned here, so it is flushed but left open.
    if (is_open())
        flush_output();
}

std::size_t BasicFileBuf::buffer_size()
{
    std::size_t page = page_size();
    // Rounds up in whole pages: a page of 4096 gives 4096, a page of 16384 gives 20479 / 16384 *
    // 16384 = 16384.
    return (wanted_buffer + page - 1) / page * page;
}

bool BasicFileBuf::is_open() const
{
    return m_file && m_file->is_open();
}

const ErrorInfo* BasicFileBuf::error_info() const
{
    return m_file ? &m_file->error() : nullptr;
}

const ErrorInfo* BasicFileBuf::write_error() const
{
    // Errors of opening or reading are held back here; only a refused write, flush or replacement
    // sets the flag.
    return m_file && m_write_failed ? &m_file->error() : nullptr;
}

void BasicFileBuf::attach(File* file, int mode)
{
    // Drops both areas without writing, so pending output has to be flushed before another file is
    // attached.
    setg(nullptr, nullptr, nullptr);
    setp(nullptr, nullptr);
    m_put_end = nullptr;
    m_file = file;
    m_mode = mode;
    m_file_pos = 0;
    m_write_failed = false;
    if (is_open()) {
        // An adopted descriptor may already stand past the start. Where the position can't be
        // asked for, counting starts at 0.
        std::int64_t here = m_file->seek(0, seek_current);
        m_file_pos = here < 0 ? 0 : here;
    }
}

void BasicFileBuf::detach()
{
    setg(nullptr, nullptr, nullptr);
    setp(nullptr, nullptr);
    m_put_end = nullptr;
    m_file = nullptr;
    m_mode = 0;
}

BasicFileBuf* BasicFileBuf::close()
{
    if (!is_open())
        return nullptr;
    bool ok = flush_output();
    setg(nullptr, nullptr, nullptr);
    // The file's close stands before ok in the condition, so the file is closed even when the
    // flush failed. m_file stays attached, which keeps error_info usable afterwards.
    ok = m_file->close() && ok;
    m_buffer.reset();
    m_size = 0;
    m_mode = 0;
    m_file_pos = 0;
    return ok ? this : nullptr;
}

bool BasicFileBuf::ensure_buffer()
{
    if (!m_buffer) {
        m_size = buffer_size();
        m_buffer.reset(new char[m_size]);
    }
    return true;
}

void BasicFileBuf::note_put_end()
{
    // A seek back within the put area moves pptr below bytes that still have to be written, so the
    // furthest point reached is kept apart.
    if (pptr() > m_put_end)
        m_put_end = pptr();
}

std::int64_t BasicFileBuf::logical_position()
{
    if (pbase()) {
        note_put_end();
        return m_file_pos + (pptr() - pbase());
    }
    if (eback())
        return m_file_pos - (egptr() - gptr());
    return m_file_pos;
}

std::int64_t BasicFileBuf::file_size() const
{
    struct stat info;
    if (!m_file || fstat(m_file->descriptor(), &info) != 0)
        return -1;
    return static_cast<std::int64_t>(info.st_size);
}

// Writes up to m_put_end, not just to pptr, then returns the file to the logical position. With
// m_file_pos 100, 50 bytes put and a seek back to 120, all 50 are written, the file stands at 150
// and is moved to 120. The put area is cleared even after a short write, so a later flush does not
// try the rest again.
bool BasicFileBuf::flush_output()
{
    if (!pbase())
        return true;
    note_put_end();
    const std::size_t pending = static_cast<std::size_t>(m_put_end - pbase());
    const std::int64_t logical = m_file_pos + (pptr() - pbase());
    std::size_t written = 0;
    if (pending && m_file)
        written = m_file->write(pbase(), pending);
    m_file_pos += static_cast<std::int64_t>(written);
    setp(nullptr, nullptr);
    m_put_end = nullptr;
    if (written != pending) {
        note_write_error();  // the file recorded why
        return false;
    }
    if (logical != m_file_pos) {
        std::int64_t moved = m_file->seek(logical, seek_begin);
        if (moved < 0)
            return false;
        m_file_pos = moved;
    }
    return true;
}

bool BasicFileBuf::move_file_to(std::int64_t position)
{
    // Pending bytes belong at the old position and must go out before the file moves.
    if (!flush_output())
        return false;
    setg(nullptr, nullptr, nullptr);
    std::int64_t moved = m_file->seek(position, seek_begin);
    if (moved < 0)
        return false;
    m_file_pos = moved;
    return true;
}

int BasicFileBuf::sync()
{
    return flush_output() ? 0 : -1;
}

std::streamsize BasicFileBuf::showmanyc()
{
    // By the stream buffer convention -1 means that underflow would fail, which it does under this
    // same condition.
    if (!is_open() || !(m_mode & mode_in))
        return -1;
    std::int64_t size = file_size();
    std::int64_t here = logical_position();
    if (size < 0 || here >= size)
        return 0;  // not known, or more may come
    return static_cast<std::streamsize>(size - here);
}

BasicFileBuf::int_type BasicFileBuf::underflow()
{
    if (!is_open() || !(m_mode & mode_in))
        return traits::eof();
    if (gptr() && gptr() < egptr())
        return traits::to_int_type(*gptr());
    ensure_buffer();
    // Reading is about to overwrite the block that still holds the output.
    if (pbase() && !flush_output())
        return traits::eof();

    // The last character read stays in front of the new ones for a put-back.
    bool keep = eback() && gptr() > eback();
    // Has to be taken before the read, which overwrites the block from slot 1 on; slot 0 is
    // reserved for this character.
    char previous = keep ? gptr()[-1] : '\0';
    std::size_t got = m_file->read(m_buffer.get() + 1, m_size - 1);
    m_file_pos += static_cast<std::int64_t>(got);
    m_buffer[0] = previous;
    char* first = m_buffer.get() + 1;
    // Without an earlier character the get area starts at slot 1, so pbackfail finds nothing to
    // step back to. At the end of the file the area is empty but a put-back still works.
    setg(keep ? m_buffer.get() : first, first, first + got);
    if (got == 0)
        return traits::eof();
    return traits::to_int_type(*first);
}

BasicFileBuf::int_type BasicFileBuf::pbackfail(int_type ch)
{
    if (!eback() || gptr() <= eback())
        return traits::eof();
    gbump(-1);
    // A character other than the one read changes only the buffer, not the file.
    if (!traits::eq_int_type(ch, traits::eof()))
        *gptr() = traits::to_char_type(ch);
    return traits::not_eof(ch);
}

BasicFileBuf::int_type BasicFileBuf::overflow(int_type ch)
{
    if (!is_open() || !(m_mode & mode_out))
        return traits::eof();
    // Called without a character, this is only a request to flush.
    if (traits::eq_int_type(ch, traits::eof()))
        return flush_output() ? traits::not_eof(ch) : traits::eof();
    ensure_buffer();
    if (eback()) {
        // Leave reading: the file goes back to the first byte not yet read.
        std::int64_t here = logical_position();
        // The position was taken first because it is counted from the get area dropped here: with
        // the file at 4095 and 4000 bytes unread, writing starts at 95.
        setg(nullptr, nullptr, nullptr);
        if (here != m_file_pos) {
            std::int64_t moved = m_file->seek(here, seek_begin);
            if (moved < 0)
                return traits::eof();
            m_file_pos = moved;
        }
    }
    // A successful flush clears pbase, so the next step sets up an empty put area over the whole
    // block.
    if (pbase() && pptr() == epptr() && !flush_output())
        return traits::eof();
    if (!pbase()) {
        setp(m_buffer.get(), m_buffer.get() + m_size);
        m_put_end = pbase();
    }
    *pptr() = traits::to_char_type(ch);
    pbump(1);
    return ch;
}

BasicFileBuf::pos_type BasicFileBuf::seekoff(off_type offset, std::ios_base::seekdir direction,
                                             std::ios_base::openmode which)
{
    if (!is_open())
        return pos_type(off_type(-1));
    std::int64_t target;
    if (direction == std::ios_base::cur) {
        std::int64_t here = logical_position();
        // A plain question for the position is answered without flushing or moving anything.
        if (offset == 0)
            return pos_type(here);
        target = here + offset;
    } else if (direction == std::ios_base::beg) {
        target = offset;
    } else {
        std::int64_t size = file_size();
        if (size < 0)
            return pos_type(off_type(-1));
        if (pbase()) {
            note_put_end();
            // Pending bytes may reach past the file's end: in a file of 100 bytes, 30 bytes put at
            // 90 make the end 120.
            size = std::max<std::int64_t>(size, m_file_pos + (m_put_end - pbase()));
        }
        target = size + offset;
    }
    return seekpos(pos_type(target), which);
}

// Reading and writing share one position, so the openmode is ignored.
BasicFileBuf::pos_type BasicFileBuf::seekpos(pos_type position, std::ios_base::openmode)
{
    const std::int64_t target = static_cast<std::int64_t>(position);
    if (!is_open() || target < 0)
        return pos_type(off_type(-1));
    if (pbase()) {
        // Inside what the put area holds: only the pointer moves.
        note_put_end();
        std::int64_t low = m_file_pos;
        std::int64_t high = m_file_pos + (m_put_end - pbase());
        if (target >= low && target <= high) {
            char* end = epptr();
            // setp puts pptr back at pbase, so the distance is added anew. m_put_end is left
            // alone, which keeps the bytes behind the new position pending.
            setp(pbase(), end);
            pbump(static_cast<int>(target - low));
            return position;
        }
    } else if (eback()) {
        char* first = m_buffer.get() + 1;
        // Counted from slot 1, which leaves the put-back character out of the range. A target
        // equal to m_file_pos is allowed and leaves nothing to read, so the next read calls
        // underflow.
        std::int64_t low = m_file_pos - (egptr() - first);
        if (target >= low && target <= m_file_pos) {
            setg(eback(), first + (target - low), egptr());
            return position;
        }
    }
    if (!move_file_to(target))
        return pos_type(off_type(-1));
    return pos_type(m_file_pos);
}

// ---------------------------------------------------------------------------
// FileBuf

FileBuf::FileBuf()
{
    // The closed file is attached at once so that error_info can explain a failed open.
    attach(&m_own, 0);
}

FileBuf::FileBuf(const char* name, int mode) : FileBuf()
{
    set_name(name ? name : "");
    open(name, mode);
}

FileBuf::FileBuf(int descriptor, int mode) : FileBuf()
{
    if (m_own.attach(descriptor, mode | mode_binary))
        attach(&m_own, mode | mode_binary);
}

FileBuf::~FileBuf()
{
    // More exceptions in flight than at open_replacing mean that unwinding destroys this buffer,
    // so a half-written file must not replace the target. Comparing counts, not testing for zero,
    // lets a buffer opened during unwinding still commit. Destroyed normally, a pending
    // replacement is committed by close.
    if (replacing() && std::uncaught_exceptions() > m_unwinding)
        discard();
    else if (is_open())
        close();
    // The base destructor runs after m_own is gone; still attached, it would ask a destroyed file
    // whether it is open.
    detach();
}

FileBuf* FileBuf::open(const char* name, int mode)
{
    if (is_open() || !name)
        return nullptr;
    if (!m_own.open(name, mode | mode_binary))
        return nullptr;
    attach(&m_own, mode | mode_binary);
    return this;
}

FileBuf* FileBuf::open_replacing(const char* name, int mode)
{
    if (is_open() || !name || !*name)
        return nullptr;
    if (!m_replacement.begin(resolve_path(name))) {
        // errno is recorded before the log output can change it.
        m_own.note_error(static_cast<unsigned>(errno));
        io_log_error << "'" << name << "' open failed: " << m_own.error() << std::endl;
        return nullptr;
    }
    if (!m_own.attach(m_replacement.descriptor(), mode | mode_binary)) {
        m_replacement.discard();
        return nullptr;
    }
    m_unwinding = std::uncaught_exceptions();
    attach(&m_own, mode | mode_binary);
    return this;
}

FileBuf* FileBuf::close()
{
    if (!replacing())
        return BasicFileBuf::close() ? this : nullptr;

    // The file only forgets the replacement's descriptor; the commit flushes
    // it to the disk before it takes the target's place.
    bool ok = flush_output();
    ok = BasicFileBuf::close() && ok;
    // A file that was not completely written must not take the target's place.
    if (!ok) {
        m_replacement.discard();
        return nullptr;
    }
    std::string target = m_replacement.target();
    if (!m_replacement.commit()) {
        // Kept for the stream's failure, which tells the player why.
        m_own.note_error(static_cast<unsigned>(errno));
        // Makes write_error return the error just recorded, even though the file is closed by now.
        note_write_error();
        io_log_error << "'" << target << "' could not be replaced: " << m_own.error() << std::endl;
        return nullptr;
    }
    return this;
}

void FileBuf::discard()
{
    if (!replacing()) {
        BasicFileBuf::close();
        return;
    }
    // What is buffered is dropped, not written: the file goes away anyway.
    setp(nullptr, nullptr);
    // With pbase null, the flush inside close has nothing to write.
    BasicFileBuf::close();
    m_replacement.discard();
}

} // namespace nelvo::io
