/*
 * Keeps a stream's bytes in one growing block that reading and writing share. Writers may store
 * through the put pointer without a call into the buffer, so m_end, the end of the written data,
 * can lag; note_written brings it up to date before the code relies on it. place_get and place_put
 * set the stream pointers for a position, and a position they cannot reach is kept in
 * m_read_beyond or m_write_beyond, where none means the pointers hold it. When a write finds no
 * room, overflow calls grow, which moves the block and places both positions again.
 */
#include "nelvo/io/membuf.h"

#include "nelvo/io/identity_table.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace nelvo::io {

namespace {

using traits = std::char_traits<char>;
constexpr std::size_t min_capacity = 4096;

} // namespace

MemBuf::~MemBuf()
{
    // The storage goes back to the thread's block cache: the next buffer
    // that grows to the same size takes it without touching fresh pages.
    stream::give_block(m_start, m_capacity);
}

void MemBuf::note_written()
{
    // While a position is held beyond the storage, pptr is only parked at its end and says nothing
    // about written bytes.
    if (m_write_beyond != none || !pptr())
        return;
    std::size_t here = static_cast<std::size_t>(pptr() - m_start);
    // Moving the put pointer must not lengthen the data: with m_end 10, a seek to 50 sets the
    // origin to 50 and m_end stays 10, until one byte written there makes it 51.
    if (here > m_put_origin) {
        m_end = std::max(m_end, here);
        m_put_origin = here;
    }
}

std::size_t MemBuf::size()
{
    note_written();
    return m_end;
}

std::string MemBuf::str()
{
    return std::string(m_start ? m_start : "", size());
}

std::size_t MemBuf::read_position() const
{
    if (m_read_beyond != none)
        return m_read_beyond;
    return gptr() ? static_cast<std::size_t>(gptr() - m_start) : 0;
}

std::size_t MemBuf::write_position() const
{
    if (m_write_beyond != none)
        return m_write_beyond;
    return pptr() ? static_cast<std::size_t>(pptr() - m_start) : 0;
}

void MemBuf::place_get(std::size_t position)
{
    note_written();
    if (position <= m_end) {
        setg(m_start, m_start + position, m_start + m_end);
        m_read_beyond = none;
    } else {
        // An empty get area sends the next read to underflow, which tries the kept position again;
        // data written past it meanwhile becomes readable.
        setg(m_start, m_start + m_end, m_start + m_end);
        m_read_beyond = position;
    }
}

void MemBuf::place_put(std::size_t position)
{
    note_written();
    if (position <= m_capacity) {
        // The storage past the written data holds anything: a gap left by a
        // seek reads as zero bytes once written after.
        if (position > m_end)
            std::memset(m_start + m_end, 0, position - m_end);
        setp(m_start, m_start + m_capacity);
        // pbump takes an int, so 3000000000 is reached in two steps, 2147483647 and 852516353.
        for (std::size_t left = position; left > 0;) {
            int step = static_cast<int>(std::min<std::size_t>(left, std::numeric_limits<int>::max()));
            pbump(step);
            left -= static_cast<std::size_t>(step);
        }
        m_write_beyond = none;
    } else {
        // Nothing to put there yet: the next write calls overflow.
        setp(m_start + m_capacity, m_start + m_capacity);
        m_write_beyond = position;
    }
    m_put_origin = position;
}

bool MemBuf::grow(std::size_t needed)
{
    if (needed <= m_capacity)
        return true;
    if (needed > max_capacity)
        return false;
    std::size_t capacity = std::max(m_capacity * 2, min_capacity);
    while (capacity < needed)
        capacity *= 2;
    capacity = std::min(capacity, max_capacity);
    note_written();
    const std::size_t read_at = read_position();
    const std::size_t write_at = write_position();
    // Sizes are powers of two, so a block of the same size that an earlier
    // buffer or table gave back is likely waiting in the thread's cache; what
    // lies past the written data is never read before it is written or
    // zeroed (place_put), so only the written bytes move.
    char* storage = nullptr;
    try {
        storage = static_cast<char*>(stream::take_block(capacity, false));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (m_start) {
        std::memcpy(storage, m_start, m_end);
        stream::give_block(m_start, m_capacity);
    }
    // Cleared before m_start changes: place_get and place_put call note_written, which would
    // otherwise measure the old put pointer against the new block.
    setg(nullptr, nullptr, nullptr);
    setp(nullptr, nullptr);
    m_read_beyond = none;
    m_write_beyond = none;
    m_start = storage;
    m_capacity = capacity;
    const std::size_t origin = m_put_origin;
    place_get(read_at);
    place_put(write_at);
    m_put_origin = origin;
    return true;
}

bool MemBuf::overwrite(std::size_t position, const void* data, std::size_t n)
{
    note_written();
    // Written as a subtraction because position + n could wrap. With m_end 10 and position 8, two
    // bytes fit and three are refused; the data never gets longer.
    if (position > m_end || n > m_end - position)
        return false;
    std::memcpy(m_start + position, data, n);
    return true;
}

MemBuf::int_type MemBuf::underflow()
{
    note_written();
    std::size_t here = read_position();
    if (here >= m_end) {
        place_get(here);
        return traits::eof();
    }
    place_get(here);
    return traits::to_int_type(*gptr());
}

MemBuf::int_type MemBuf::overflow(int_type ch)
{
    if (traits::eq_int_type(ch, traits::eof()))
        return traits::not_eof(ch);
    note_written();
    const std::size_t here = write_position();
    if (here >= m_capacity || m_write_beyond != none) {
        if (here == std::numeric_limits<std::size_t>::max() || !grow(here + 1))
            return traits::eof();
        place_put(here);
    }
    *pptr() = traits::to_char_type(ch);
    pbump(1);
    note_written();
    return ch;
}

std::streamsize MemBuf::showmanyc()
{
    note_written();
    std::size_t here = read_position();
    return here < m_end ? static_cast<std::streamsize>(m_end - here) : -1;
}

MemBuf::pos_type MemBuf::seekoff(off_type offset, std::ios_base::seekdir direction,
                                 std::ios_base::openmode which)
{
    note_written();
    off_type base;
    if (direction == std::ios_base::beg)
        base = 0;
    else if (direction == std::ios_base::cur) {
        // With both directions asked for, the read position is the base and both move to the
        // result: reading at 4 and writing at 10, an offset of 2 puts both at 6.
        if (which & std::ios_base::in)
            base = static_cast<off_type>(read_position());
        else if (which & std::ios_base::out)
            base = static_cast<off_type>(write_position());
        else
            return pos_type(off_type(-1));
    } else {
        base = static_cast<off_type>(m_end);
    }
    // base is never negative, so only a positive offset can overflow; a negative sum is refused by
    // seekpos.
    if ((offset > 0 && base > std::numeric_limits<off_type>::max() - offset))
        return pos_type(off_type(-1));
    return seekpos(pos_type(base + offset), which);
}

MemBuf::pos_type MemBuf::seekpos(pos_type position, std::ios_base::openmode which)
{
    const off_type target = static_cast<off_type>(position);
    if (target < 0 || !(which & (std::ios_base::in | std::ios_base::out)))
        return pos_type(off_type(-1));
    if (which & std::ios_base::in)
        place_get(static_cast<std::size_t>(target));
    if (which & std::ios_base::out)
        place_put(static_cast<std::size_t>(target));
    return position;
}

} // namespace nelvo::io
