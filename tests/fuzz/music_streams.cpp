// The music back ends' file readers on arbitrary bytes. The first byte
// chooses the reader: a stream (its kind told by its first bytes: our RIFF
// walker for WAVE, Ogg Vorbis, else MP3), a tracker module, or a whole MP3
// decoded into memory; the rest is the file, written to disk as the back ends
// read it. A source that opens has one or two channels and a rate it can
// play, gives no more frames than asked, and can be read on after a seek to
// its start. Seeds: the build's audio fixtures (tests/tools/make_audio_
// fixtures.cpp), the Ogg one also with zeros after its last page and the MP3
// one also as a stream, and a small WAVE file, each behind its selector byte.
#include "fuzz_files.h"
#include "platform/audio/source.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Enough to pass the headers, the first blocks and a module's first rows,
// little enough for many runs a second.
constexpr std::size_t kMostFrames = 1 << 15;

// Reads up to most frames; false when a read gave more than it was asked.
bool read_frames(platform::audio::Source& source, std::vector<std::int16_t>& out, std::size_t most)
{
    const std::size_t chunk = out.size() / 2;
    for (std::size_t total = 0; total < most;) {
        const std::size_t got = source.Read(out.data(), chunk);
        if (got > chunk)
            return false;
        if (got == 0)
            break;
        total += got;
    }
    return true;
}

void play(platform::audio::Source& source)
{
    const int channels = source.Channels();
    if ((channels != 1 && channels != 2) || source.Rate() == 0 || source.Rate() > platform::audio::kMaxSourceRate)
        std::abort();
    std::vector<std::int16_t> out(4096 * 2);
    if (!read_frames(source, out, kMostFrames))
        std::abort();
    static_cast<void>(source.Tell());
    static_cast<void>(source.Length());
    if (source.Seek(0) && !read_frames(source, out, kMostFrames / 8))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static const std::string& folder = fuzz_files::private_folder("music-streams-fuzz");
    const std::string path = folder + "/music";
    fuzz_files::write_file(path, data + 1, size - 1);
    std::string error;
    switch (data[0] % 3) {
    case 0:
        if (auto source = platform::audio::OpenStreamFile(path, &error))
            play(*source);
        break;
    case 1:
        if (auto source = platform::audio::OpenModuleFile(path, &error))
            play(*source);
        break;
    default:
        if (auto block = platform::audio::DecodeMp3File(path, &error)) {
            if (!block->format.Valid() || block->bytes.size() % block->format.FrameBytes() != 0)
                std::abort();
        }
        break;
    }
    return 0;
}
