#pragma once
// What the decoders share: an open file of the file layer that closes itself,
// a buffered reader over it, and the picture allocation behind the size caps.
#include "engine/imagelib/ImageLib.h"
#include "engine/pak/pak_base.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace ImageLib {

// A file opened through the file layer with "rb"; closed when it goes.
class PakFileHandle {
public:
    explicit PakFileHandle(const std::string& fileName);
    ~PakFileHandle();
    PakFileHandle(const PakFileHandle&) = delete;
    PakFileHandle& operator=(const PakFileHandle&) = delete;

    PakFile* get() const { return m_file; }
    explicit operator bool() const { return m_file != nullptr; }

private:
    PakFile* m_file;
};

// Reads a file of the layer through a buffer, byte by byte or in runs. Only
// whole-element reads are used: the layer's byte read skips carriage
// returns inside archives, which would corrupt binary data.
class ByteReader {
public:
    explicit ByteReader(PakFile* file) : m_file(file) {}

    // The next byte 0..255, or -1 at the end of the file.
    int Byte()
    {
        if (m_next == m_end && !Refill())
            return -1;
        return m_buffer[m_next++];
    }
    // Exactly count bytes, or false (what was there is consumed).
    bool Read(void* out, size_t count);
    bool Skip(size_t count);
    // Little-endian 16-bit value; false at the end of the file.
    bool U16(uint16_t& value);
    // Whether at least count bytes remain to be read; true when the file
    // cannot tell (its reads then find out).
    bool Holds(uint64_t count);

private:
    bool Refill();

    PakFile* m_file;
    uint8_t m_buffer[4096];
    size_t m_next = 0;
    size_t m_end = 0;
};

// A picture of width × height, or null when the size is not allowed (checked
// before anything is allocated) or memory runs out. Its pixels are zero unless
// zeroed is false, for a reader that writes every pixel before it hands the
// picture out.
std::unique_ptr<Image> NewPicture(int64_t width, int64_t height, bool zeroed = true);

// One row of blue, green, red, alpha bytes into 0xAARRGGBB pixels.
inline void StoreBgraRow(const uint8_t* bytes, uint32_t* pixels, size_t count)
{
    for (size_t x = 0; x < count; ++x, bytes += 4)
        pixels[x] = uint32_t(bytes[3]) << 24 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[1]) << 8 | bytes[0];
}

// One row of pixels into blue, green, red, alpha bytes.
inline void LoadBgraRow(const uint32_t* pixels, uint8_t* bytes, size_t count)
{
    for (size_t x = 0; x < count; ++x, bytes += 4) {
        bytes[0] = uint8_t(pixels[x]);
        bytes[1] = uint8_t(pixels[x] >> 8);
        bytes[2] = uint8_t(pixels[x] >> 16);
        bytes[3] = uint8_t(pixels[x] >> 24);
    }
}

// Writes bytes as fileName (resolved like every data path), replacing any
// old file in one step.
bool WriteImageBytes(const std::string& fileName, const std::string& bytes);

} // namespace ImageLib
