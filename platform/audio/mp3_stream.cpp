// MP3 through libmpg123: streams decoded as they play, and whole files
// decoded into memory (the fmod.dll stand-in's samples).
#include "platform/audio/decoders.h"

#include "nelvo/path.h"

#include <mpg123.h>

#include <mutex>

namespace platform::audio {

namespace {

// Closes before deleting, and runs too when OpenDecoder gives up half way: its early returns drop
// the HandlePtr, whether or not a file was opened on it.
struct HandleCloser {
    void operator()(mpg123_handle* handle) const
    {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};
using HandlePtr = std::unique_ptr<mpg123_handle, HandleCloser>;

// A decoder on the file, its output fixed at 16 bits and the file's own rate
// and channel count.
HandlePtr OpenDecoder(const std::string& resolved, const std::string& path, std::string* error, long* rate,
                      int* channels)
{
    // The flag lets the library's global setup finish once before the first mpg123_new, even when
    // two threads open files together.
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
    int status = MPG123_OK;
    HandlePtr handle(mpg123_new(nullptr, &status));
    if (!handle)
        return SetError(error, "cannot start the MP3 decoder"), nullptr;
    mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // Empties the list of accepted formats, which starts out wider. The loop below then allows
    // 16-bit output, mono or stereo, at each rate the library knows.
    mpg123_format_none(handle.get());
    const long* rates = nullptr;
    std::size_t count = 0;
    mpg123_rates(&rates, &count);
    for (std::size_t i = 0; i < count; ++i)
        mpg123_format(handle.get(), rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    int encoding = 0;
    // mpg123_getformat reads on to the first frame header, so a file that opens but holds no MPEG
    // audio is refused here, before a stream exists.
    if (mpg123_open(handle.get(), resolved.c_str()) != MPG123_OK ||
        mpg123_getformat(handle.get(), rate, channels, &encoding) != MPG123_OK)
        return SetError(error, "\"" + path + "\" is not an MP3 file"), nullptr;
    // These bounds come before Mp3Stream narrows the rate to 32 bits, and they keep its frame size
    // at 2 or 4 bytes, never a zero divisor.
    if (*channels < 1 || *channels > 2 || *rate <= 0 || *rate > long(kMaxSourceRate) ||
        encoding != MPG123_ENC_SIGNED_16)
        return SetError(error, "\"" + path + "\" has a sample format that is not played"), nullptr;
    // Keep that format for the whole file.
    mpg123_format_none(handle.get());
    mpg123_format(handle.get(), *rate, *channels, MPG123_ENC_SIGNED_16);
    return handle;
}

// Length is left at the base's 0, unknown, so the end shows only when Read answers 0.
class Mp3Stream : public Source {
public:
    Mp3Stream(HandlePtr handle, long rate, int channels)
        : m_handle(std::move(handle)), m_rate(std::uint32_t(rate)), m_channels(channels)
    {
    }

    std::uint32_t Rate() const override { return m_rate; }
    int Channels() const override { return m_channels; }
    std::uint64_t Tell() const override { return m_next; }

    std::size_t Read(std::int16_t* out, std::size_t frames) override
    {
        const std::size_t frameBytes = std::size_t(m_channels) * sizeof(std::int16_t);
        std::size_t done = 0;
        while (done < frames) {
            std::size_t got = 0;
            // The pointer moves in samples while the library counts bytes: with 400 of 1000 stereo
            // frames done, it writes at out + 800 and may fill 600 * 4 = 2400 bytes.
            const int status = mpg123_read(m_handle.get(), out + done * m_channels, (frames - done) * frameBytes, &got);
            // Counted before the status is looked at, since the last samples may come together
            // with the end-of-file status.
            done += got / frameBytes;
            // Not a failure: when the announced layout is the one in use, reading goes on, and the
            // got == 0 test below must not see this round.
            if (status == MPG123_NEW_FORMAT) {
                long rate = 0;
                int channels = 0, encoding = 0;
                mpg123_getformat(m_handle.get(), &rate, &channels, &encoding);
                if (std::uint32_t(rate) != m_rate || channels != m_channels)
                    break;  // a change of layout mid-file ends the stream
                continue;
            }
            if (status != MPG123_OK || got == 0)
                break;
        }
        m_next += done;
        return done;
    }

    bool Seek(std::uint64_t frame) override
    {
        // Answers the frame really reached, or a negative error that leaves m_next as it was;
        // m_next takes that answer, not the frame asked for.
        const off_t at = mpg123_seek(m_handle.get(), off_t(frame), SEEK_SET);
        if (at < 0)
            return false;
        m_next = std::uint64_t(at);
        return true;
    }

private:
    HandlePtr m_handle;
    std::uint32_t m_rate;
    int m_channels;
    std::uint64_t m_next = 0;
};

} // namespace

std::unique_ptr<Source> OpenMp3Stream(const std::string& resolved, const std::string& path, std::string* error)
{
    long rate = 0;
    int channels = 0;
    HandlePtr handle = OpenDecoder(resolved, path, error, &rate, &channels);
    if (!handle)
        return nullptr;
    return std::make_unique<Mp3Stream>(std::move(handle), rate, channels);
}

std::unique_ptr<PcmBlock> DecodeMp3File(const std::string& path, std::string* error)
{
    // Opened only for its error text, which carries the system's reason; OpenDecoder would call a
    // missing file "not an MP3 file". It is closed again because mpg123 opens the path itself.
    FilePtr probe = OpenDataFile(path, error);
    if (!probe)
        return nullptr;
    probe.reset();
    std::unique_ptr<Source> stream = OpenMp3Stream(nelvo::resolve_path(path), path, error);
    if (!stream)
        return nullptr;
    auto block = std::make_unique<PcmBlock>();
    block->format.rate = stream->Rate();
    block->format.channels = std::uint16_t(stream->Channels());
    block->format.bits = 16;
    const std::size_t frameBytes = block->format.FrameBytes();
    std::int16_t samples[8192];
    for (;;) {
        // The buffer's 16384 bytes hold 4096 stereo or 8192 mono frames. A decoding failure also
        // gives 0, so the block then keeps what came before it.
        const std::size_t got = stream->Read(samples, sizeof samples / frameBytes);
        if (got == 0)
            break;
        // Tested before appending, so the block never passes the limit: 256 MiB is about 25
        // minutes of stereo at 44,100 Hz.
        if (block->bytes.size() + got * frameBytes > kMaxFileBytes)
            return SetError(error, "\"" + path + "\" decodes to more than " + std::to_string(kMaxFileBytes >> 20) +
                                       " MiB"),
                   nullptr;
        for (std::size_t i = 0; i < got * std::size_t(stream->Channels()); ++i) {
            // Stored low byte first on any machine, as ConvertSamples reads it back: -2 becomes
            // 0xFFFE, then the bytes FE and FF.
            const std::uint16_t value = std::uint16_t(samples[i]);
            block->bytes.push_back(std::uint8_t(value & 0xFF));
            block->bytes.push_back(std::uint8_t(value >> 8));
        }
    }
    return block;
}

} // namespace platform::audio
