#pragma once
// A growable stream buffer in memory, for undo snapshots and tests.
//
// What was written can be read back from any position; the storage doubles
// (at least 4096 bytes) when a write needs more. Positions may be sought
// beyond the written data: reading there meets the end, writing there grows
// the data and the gap reads as zero bytes. A seek from the end is relative
// to the end of the written data. When the storage cannot grow the write
// fails and what was written stays.
#include <cstddef>
#include <streambuf>
#include <string>

namespace nelvo::io {

class MemBuf : public std::streambuf {
public:
    // The largest storage a buffer takes.
    static constexpr std::size_t max_capacity = std::size_t(1) << 31;

    MemBuf() = default;
    ~MemBuf() override;
    MemBuf(const MemBuf&) = delete;
    MemBuf& operator=(const MemBuf&) = delete;

    // The bytes written so far (up to the highest position written).
    std::size_t size();
    const char* data() const { return m_start; }
    std::string str();
    std::size_t capacity() const { return m_capacity; }
    // The get and put positions, as a seek of 0 from the current ones
    // answers them.
    std::size_t get_position() const { return read_position(); }
    std::size_t put_position() const { return write_position(); }
    // Writes n bytes over written data at position, the put position staying
    // where it is: what seeking there, writing and seeking back would do.
    // False, changing nothing, when the bytes are not all written data.
    bool overwrite(std::size_t position, const void* data, std::size_t n);

protected:
    int_type underflow() override;
    int_type overflow(int_type ch) override;
    std::streamsize showmanyc() override;
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction,
                     std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

private:
    static constexpr std::size_t none = std::size_t(-1);

    // Takes into the written size what was put since the put position was
    // last placed.
    void note_written();
    std::size_t read_position() const;
    std::size_t write_position() const;
    void place_get(std::size_t position);
    void place_put(std::size_t position);
    bool grow(std::size_t needed);

    char* m_start = nullptr;
    std::size_t m_capacity = 0;
    std::size_t m_end = 0;           // the written size
    std::size_t m_put_origin = 0;    // where the put position was placed
    std::size_t m_read_beyond = none;   // a read position past the storage
    std::size_t m_write_beyond = none;  // a write position past the storage
};

} // namespace nelvo::io
