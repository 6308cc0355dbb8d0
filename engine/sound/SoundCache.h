#pragma once
// The sound cache: decoded sounds kept as WAVE files under the writable
// folder, in "cached/" + the sound name + ".wav", so that Ogg Vorbis, Sun
// audio and MP3 sounds are decoded only once. A cache file records the source
// file's name and last-write time in a "dep " chunk (a changed source makes it
// stale) and its PCM bytes are combined with a scramble byte named in an
// "xor " chunk. DSoundManager writes and reads them (WriteCachedSound,
// LoadWavFile).
#include <cstdint>
#include <string>

namespace platform {
struct WAVEFORMATEX;
}

namespace Vivra {

// The byte the writer combines the PCM with: it keeps the decoded sounds from
// being plain WAVE files, nothing more. The reader takes whatever byte a file
// names.
constexpr std::uint8_t kSoundCacheScrambleByte = 0xA7;

// Whether a sound or source name stays inside its folder: longer than two
// characters, not starting with '\' or '/', no drive (':' second) and no ".."
// component.
bool IsSafeSoundName(const std::string& name);

// The cache file of a sound: the writable folder + "cached/" + the name with
// '\' read as '/' + ".wav"; empty when the name is not safe (no caching).
std::string SoundCacheFileName(const std::string& soundName);

// The file's last-write time as a FILETIME (100 ns units since 1601-01-01
// UTC), read from the file on disk (not through the pak layer); false and 0
// when it cannot be opened.
bool GetLastWriteTime(const std::string& fileName, std::uint64_t* time);

// Writes the cache file of a sound whose PCM bytes are given, as a temporary
// file beside cacheName renamed over the old one; on any failure the
// temporary file goes, the old cache stays and the answer is false.
bool WriteSoundCacheFile(const std::string& cacheName, const platform::WAVEFORMATEX& format,
                         const std::uint8_t* bytes, std::uint32_t size, const std::string& sourceName);

// Tests: cache writes fail past this many bytes, as on a full disk; a
// negative limit (the default) is none.
void SetSoundCacheWriteLimitForTesting(std::int64_t bytes);

} // namespace Vivra
