// A stream file handed to its decoder, told by its first bytes. The decoders
// stand on source.cpp (the data file, the sample conversion), which knows
// none of them.
#include "platform/audio/decoders.h"

#include "nelvo/path.h"

#include <cstring>

namespace platform::audio {

std::unique_ptr<Source> OpenStreamFile(const std::string& path, std::string* error)
{
    FilePtr file = OpenDataFile(path, error);
    if (!file)
        return nullptr;
    char magic[4] = {};
    const std::size_t got = std::fread(magic, 1, sizeof magic, file.get());
    std::rewind(file.get());
    if (got == 4 && std::memcmp(magic, "RIFF", 4) == 0)
        return OpenWavStream(std::move(file), path, error);
    if (got == 4 && std::memcmp(magic, "OggS", 4) == 0)
        return OpenOggStream(std::move(file), path, error);
    file.reset();
    return OpenMp3Stream(nelvo::resolve_path(path), path, error);
}

} // namespace platform::audio
