/*
 * Plays PCM held in memory as a Source, and gives the file readers two shared tools: opening a
 * data file through the path resolver and turning 8- or 16-bit samples into signed 16-bit ones.
 * MakePcmSource lets only a valid format through, and PcmSource relies on that without testing
 * again. Read converts straight from the shared block at m_next, and Seek changes nothing but that
 * number.
 */
#include "platform/audio/decoders.h"

#include "nelvo/path.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform::audio {

bool PcmFormat::Valid() const
{
    // A format that passes has frames of 1, 2 or 4 bytes, so readers can divide by FrameBytes.
    return (channels == 1 || channels == 2) && (bits == 8 || bits == 16) && rate > 0 && rate <= kMaxSourceRate;
}

void ConvertSamples(const std::uint8_t* in, int bits, std::size_t count, std::int16_t* out)
{
    if (bits == 8) {
        // 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
        for (std::size_t i = 0; i < count; ++i)
            out[i] = static_cast<std::int16_t>((int(in[i]) - 128) * 256);
        return;
    }
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<std::int16_t>(std::uint16_t(in[2 * i] | (in[2 * i + 1] << 8)));
}

namespace {

class PcmSource : public Source {
public:
    explicit PcmSource(std::shared_ptr<const PcmBlock> block) : m_block(std::move(block)) {}

    std::uint32_t Rate() const override { return m_block->format.rate; }
    int Channels() const override { return m_block->format.channels; }
    std::uint64_t Tell() const override { return m_next; }
    std::uint64_t Length() const override { return m_block->Frames(); }

    std::size_t Read(std::int16_t* out, std::size_t frames) override
    {
        const std::uint64_t length = m_block->Frames();
        // Keeps the subtraction below from wrapping, should the block hold fewer frames than were
        // already played.
        if (m_next >= length)
            return 0;
        const std::size_t count = std::size_t(std::min<std::uint64_t>(frames, length - m_next));
        const PcmFormat& format = m_block->format;
        ConvertSamples(m_block->bytes.data() + m_next * format.FrameBytes(), format.bits, count * format.channels, out);
        m_next += count;
        return count;
    }

    bool Seek(std::uint64_t frame) override
    {
        m_next = std::min(frame, m_block->Frames());
        return true;
    }

private:
    std::shared_ptr<const PcmBlock> m_block;
    std::uint64_t m_next = 0;
};

} // namespace

std::unique_ptr<Source> MakePcmSource(std::shared_ptr<const PcmBlock> block)
{
    if (!block || !block->format.Valid())
        return nullptr;
    return std::make_unique<PcmSource>(std::move(block));
}

FilePtr OpenDataFile(const std::string& path, std::string* error)
{
    const std::string resolved = nelvo::resolve_path(path);
    FilePtr file(std::fopen(resolved.c_str(), "rb"));
    if (!file)
        SetError(error, "cannot open \"" + path + "\": " + std::strerror(errno));
    return file;
}

} // namespace platform::audio
