#pragma once
// What a mixer voice plays: a source of 16-bit PCM frames at its own rate and
// channel count. The kinds are a static block of PCM in memory, a stream
// decoded from a file as it plays (WAVE, Ogg Vorbis, MP3) and a tracker module
// rendered by libopenmpt.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::audio {

// The rate every voice is converted to, and the device's.
constexpr std::uint32_t kOutputRate = 44100;
// Sources faster than this are refused: the 16.16 step would not fit.
constexpr std::uint32_t kMaxSourceRate = 192000;

struct PcmFormat {
    std::uint32_t rate = kOutputRate;
    std::uint16_t channels = 2;  // 1 or 2
    std::uint16_t bits = 16;     // 8 (unsigned) or 16 (signed, little-endian)

    std::uint32_t FrameBytes() const { return std::uint32_t(channels) * bits / 8; }
    bool Valid() const;
};

// Samples in memory, laid out as a WAVE file's data chunk.
struct PcmBlock {
    PcmFormat format;
    std::vector<std::uint8_t> bytes;

    std::uint64_t Frames() const { return format.FrameBytes() ? bytes.size() / format.FrameBytes() : 0; }
};

// Converts count samples of bits (8 or 16) to signed 16-bit: an unsigned 8-bit
// byte b becomes (b - 128) * 256.
void ConvertSamples(const std::uint8_t* in, int bits, std::size_t count, std::int16_t* out);

class Source {
public:
    virtual ~Source() = default;

    virtual std::uint32_t Rate() const = 0;
    virtual int Channels() const = 0;  // 1 or 2
    // Decodes up to frames frames into out (interleaved, Channels() samples a
    // frame) and answers how many it gave; 0 at the end or after a decoding
    // failure.
    virtual std::size_t Read(std::int16_t* out, std::size_t frames) = 0;
    // The frame Read gives next.
    virtual std::uint64_t Tell() const = 0;
    // Frames in all; 0 when unknown.
    virtual std::uint64_t Length() const { return 0; }
    // Moves to frame (past the end: to the end); false when the source cannot.
    virtual bool Seek(std::uint64_t frame) = 0;
    // A tracker module moves to the first row of that order; others cannot.
    virtual bool SeekOrder(int order) { (void)order; return false; }
    // A source that repeats by itself (a module) takes the loop switch here
    // and answers true; the others answer false and the voice rewinds them.
    virtual bool SetLooping(bool loop) { (void)loop; return false; }
};

// A source over a block (null when its format is not one of the above). The
// block is shared: the owner may keep writing into it while it plays, under
// the mixer's lock.
std::unique_ptr<Source> MakePcmSource(std::shared_ptr<const PcmBlock> block);

// A stream from the file path names (a data path, through the path resolver),
// the kind told by its first bytes: "RIFF" a WAVE file (PCM, 8 or 16 bits),
// "OggS" Ogg Vorbis, anything else MP3. Null, with the reason in error, when it
// cannot be opened or decoded.
std::unique_ptr<Source> OpenStreamFile(const std::string& path, std::string* error);
// A tracker module file (anything libopenmpt reads), rendered at 44,100 Hz
// in stereo. It plays once until SetLooping(true).
std::unique_ptr<Source> OpenModuleFile(const std::string& path, std::string* error);
// A whole MP3 file decoded into memory, 16-bit at the file's rate and
// channel count. Null, with the reason, when it cannot be.
std::unique_ptr<PcmBlock> DecodeMp3File(const std::string& path, std::string* error);

// Files larger than this are refused rather than read into memory.
constexpr std::uint64_t kMaxFileBytes = std::uint64_t(256) << 20;

} // namespace platform::audio
