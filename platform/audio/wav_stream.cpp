// WAVE streams: a small reader of the RIFF chunks, then PCM read as it plays.
#include "platform/audio/decoders.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace platform::audio {

namespace {

// The top byte is widened to unsigned first, since shifting 0x80 or more up by 24 would overflow
// an int.
std::uint32_t Le32(const std::uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t Le16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }

// Keeps the file standing at m_dataStart plus m_next frames, with m_next never above m_frames. The
// constructor does not place the file, so Seek(0) has to come before the first Read.
class WavStream : public Source {
public:
    WavStream(FilePtr file, PcmFormat format, long dataStart, std::uint64_t frames)
        : m_file(std::move(file)), m_format(format), m_dataStart(dataStart), m_frames(frames)
    {
    }

    std::uint32_t Rate() const override { return m_format.rate; }
    int Channels() const override { return m_format.channels; }
    std::uint64_t Tell() const override { return m_next; }
    std::uint64_t Length() const override { return m_frames; }

    std::size_t Read(std::int16_t* out, std::size_t frames) override
    {
        const std::size_t frameBytes = m_format.FrameBytes();
        std::size_t count = std::size_t(std::min<std::uint64_t>(frames, m_frames - m_next));
        // One call gives no more than m_raw holds, 4096 frames of 16-bit stereo or 16384 of 8-bit
        // mono. Fewer frames than asked for is therefore not the end; only 0 is.
        count = std::min(count, sizeof m_raw / frameBytes);
        if (count == 0)
            return 0;
        const std::size_t got = std::fread(m_raw, frameBytes, count, m_file.get());
        ConvertSamples(m_raw, m_format.bits, got * m_format.channels, out);
        m_next += got;
        // Moves to the end, so that later calls answer 0 at once and do not try the file again.
        if (got < count)
            m_next = m_frames;  // the file was cut short after all
        return got;
    }

    bool Seek(std::uint64_t frame) override
    {
        frame = std::min(frame, m_frames);
        // The frame is clamped first, so the offset stays inside the data chunk. m_next changes
        // only once the file has moved.
        if (std::fseek(m_file.get(), m_dataStart + long(frame * m_format.FrameBytes()), SEEK_SET) != 0)
            return false;
        m_next = frame;
        return true;
    }

private:
    FilePtr m_file;
    PcmFormat m_format;
    long m_dataStart;
    std::uint64_t m_frames;
    std::uint64_t m_next = 0;
    std::uint8_t m_raw[16384];
};

} // namespace

std::unique_ptr<Source> OpenWavStream(FilePtr file, const std::string& path, std::string* error)
{
    // Borrowed for the parsing; ownership stays with file, which closes it on each error return,
    // until the stream takes it over.
    std::FILE* f = file.get();
    if (std::fseek(f, 0, SEEK_END) != 0)
        return SetError(error, "cannot read \"" + path + "\""), nullptr;
    const long fileSize = std::ftell(f);
    std::rewind(f);
    std::uint8_t header[12];
    // The RIFF size in bytes 4 to 7 is not consulted; the walk below is bounded by the real file
    // size.
    if (fileSize < 12 || std::fread(header, 1, 12, f) != 12 || std::memcmp(header, "RIFF", 4) != 0 ||
        std::memcmp(header + 8, "WAVE", 4) != 0)
        return SetError(error, "\"" + path + "\" is not a RIFF WAVE file"), nullptr;

    std::optional<PcmFormat> format;
    long at = 12;
    while (at + 8 <= fileSize) {
        std::uint8_t chunk[8];
        if (std::fseek(f, at, SEEK_SET) != 0 || std::fread(chunk, 1, 8, f) != 8)
            break;
        const std::uint32_t size = Le32(chunk + 4);
        const long body = at + 8;
        // Never negative, because the loop asks for 8 bytes at at.
        const long remaining = fileSize - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            std::uint8_t fmt[16];
            // The first 16 bytes are enough for PCM; a longer chunk's extra bytes are passed over
            // by the step at the loop's end.
            if (size < 16 || remaining < 16 || std::fread(fmt, 1, 16, f) != 16)
                return SetError(error, "\"" + path + "\" has a short \"fmt \" chunk"), nullptr;
            if (Le16(fmt) != 1)
                return SetError(error, "\"" + path + "\" is not PCM (format tag " + std::to_string(Le16(fmt)) + ")"),
                       nullptr;
            PcmFormat read;
            // The byte rate at offset 8 and the block size at 12 are skipped: FrameBytes works the
            // frame size out from channels and bits.
            read.channels = Le16(fmt + 2);
            read.rate = Le32(fmt + 4);
            read.bits = Le16(fmt + 14);
            if (!read.Valid())
                return SetError(error, "\"" + path + "\" has a sample format that is not played (" +
                                           std::to_string(read.channels) + " channels, " +
                                           std::to_string(read.bits) + " bits, " + std::to_string(read.rate) + " Hz)"),
                       nullptr;
            format = read;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // The format must be known by now, as the frame count below divides by its frame size.
            if (!format)
                return SetError(error, "\"" + path + "\" has no \"fmt \" chunk before its data"), nullptr;
            // A stated size beyond the file's end is cut to what is there. The division then drops
            // a partial frame: 1003 bytes of 4-byte frames give 250.
            const std::uint64_t bytes = std::min<std::uint64_t>(size, std::uint64_t(remaining));
            auto stream = std::make_unique<WavStream>(std::move(file), *format, body, bytes / format->FrameBytes());
            if (!stream->Seek(0))
                return SetError(error, "cannot read \"" + path + "\""), nullptr;
            return stream;
        }
        // Summed in 64 bits, so a size of 0xFFFFFFFF cannot wrap to 0. Passing this test also
        // keeps the next offset within the file and within a long.
        if (std::uint64_t(size) + (size & 1) > std::uint64_t(remaining))
            break;
        // Chunks are padded to an even length: a chunk of 5 bytes with its body at 20 puts the
        // next header at 26.
        at = body + long(size) + long(size & 1);
    }
    return SetError(error, "\"" + path + "\" has no \"data\" chunk"), nullptr;
}

} // namespace platform::audio
