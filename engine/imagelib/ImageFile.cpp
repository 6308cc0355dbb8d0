/*
 * Backs the decoders with buffered file input, picture allocation and file output. A ByteReader
 * borrows the PakFile that a handle opened, so the handle must outlive it. Byte, Read and Skip
 * draw on one buffer and call Refill once it is used up, which leaves the file's own position
 * ahead of the reader's.
 */
#include "engine/imagelib/ImageFile.h"

#include "nelvo/file_replacement.h"
#include "nelvo/path.h"

#include <algorithm>
#include <cstring>

namespace ImageLib {

PakFileHandle::PakFileHandle(const std::string& fileName) : m_file(Vivra::PakOpen(fileName.c_str(), "rb")) {}

PakFileHandle::~PakFileHandle()
{
    if (m_file)
        Vivra::PakClose(m_file);
}

// Call only when the buffer is used up, since it is overwritten from the start. A short read just
// lowers m_end; at the end or on an error both indices become 0.
bool ByteReader::Refill()
{
    int got = Vivra::PakRead(m_buffer, 1, sizeof m_buffer, m_file);
    m_next = 0;
    m_end = got > 0 ? size_t(got) : 0;
    return m_end > 0;
}

bool ByteReader::Read(void* out, size_t count)
{
    auto* to = static_cast<uint8_t*>(out);
    while (count > 0) {
        if (m_next == m_end && !Refill())
            return false;
        size_t n = std::min(count, m_end - m_next);
        std::memcpy(to, m_buffer + m_next, n);
        m_next += n;
        to += n;
        count -= n;
    }
    return true;
}

bool ByteReader::Skip(size_t count)
{
    while (count > 0) {
        if (m_next == m_end && !Refill())
            return false;
        size_t n = std::min(count, m_end - m_next);
        m_next += n;
        count -= n;
    }
    return true;
}

bool ByteReader::U16(uint16_t& value)
{
    uint8_t bytes[2];
    if (!Read(bytes, 2))
        return false;
    value = uint16_t(bytes[0] | bytes[1] << 8);
    return true;
}

bool ByteReader::Holds(uint64_t count)
{
    const uint64_t buffered = m_end - m_next;
    if (count <= buffered)
        return true;
    // Buffered bytes have already left the file, so only the rest must lie past its position: with
    // 100 buffered and a count of 5000, 4900 must remain. The seek back lets the next Refill carry
    // on from there.
    const int position = Vivra::PakTell(m_file);
    if (position < 0 || Vivra::PakSeek(m_file, 0, SEEK_END) != 0)
        return true;
    const int end = Vivra::PakTell(m_file);
    Vivra::PakSeek(m_file, position, SEEK_SET);
    return end < position || count - buffered <= uint64_t(end - position);
}

std::unique_ptr<Image> NewPicture(int64_t width, int64_t height, bool zeroed)
{
    if (!PictureSizeAllowed(width, height))
        return nullptr;
    auto image = std::make_unique<Image>();
    image->bits = NewPixelBlock(size_t(width) * size_t(height), zeroed);
    if (!image->bits)
        return nullptr;
    image->width = int32_t(width);
    image->height = int32_t(height);
    return image;
}

bool WriteImageBytes(const std::string& fileName, const std::string& bytes)
{
    if (fileName.empty())
        return false;
    return nelvo::write_file_replacing(nelvo::resolve_path(fileName), bytes);
}

} // namespace ImageLib
