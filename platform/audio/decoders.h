#pragma once
// Inside platform/audio/: the stream decoders behind OpenStreamFile.
#include "platform/audio/source.h"

#include <cstdio>

namespace platform::audio {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// The file a data path names on disk, opened for reading; null with the
// reason in error.
FilePtr OpenDataFile(const std::string& path, std::string* error);

// Each takes the open file (at its start) and the path for messages.
std::unique_ptr<Source> OpenWavStream(FilePtr file, const std::string& path, std::string* error);
std::unique_ptr<Source> OpenOggStream(FilePtr file, const std::string& path, std::string* error);
std::unique_ptr<Source> OpenMp3Stream(const std::string& resolved, const std::string& path, std::string* error);

inline void SetError(std::string* error, std::string text)
{
    if (error != nullptr)
        *error = std::move(text);
}

} // namespace platform::audio
