// The sound cache's names, file times and writer (see SoundCache.h); the
// slots' bytes come to the writer from DSoundManager (SoundLoading.cpp).
#include "engine/sound/SoundCache.h"

#include "engine/util/Folders.h"
#include "nelvo/path.h"
#include "platform/audio/dsound.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

namespace Vivra {

namespace {

std::atomic<std::int64_t> g_writeLimit{-1};

// Little-endian fields into a file; the first failed write makes every later
// one a no-op, and ok() tells.
class CacheWriter {
public:
    // Borrows the file; the caller closes it.
    explicit CacheWriter(std::FILE* file) : m_file(file) {}

    void Bytes(const void* data, std::size_t count)
    {
        if (!m_ok)
            return;
        const std::int64_t limit = g_writeLimit.load();
        // A write that would cross the limit is refused whole: with a limit of 50 and 44 bytes
        // written, 6 more pass and 8 fail.
        if (limit >= 0 && m_written + std::int64_t(count) > limit) {
            m_ok = false;
            return;
        }
        if (std::fwrite(data, 1, count, m_file) != count)
            m_ok = false;
        m_written += std::int64_t(count);
    }
    void Tag(const char* tag) { Bytes(tag, 4); }
    void U16(std::uint32_t value)
    {
        // Taking the bytes by shifts gives the same file whatever the host's byte order.
        const std::uint8_t bytes[2] = {std::uint8_t(value), std::uint8_t(value >> 8)};
        Bytes(bytes, 2);
    }
    void U32(std::uint32_t value)
    {
        U16(value & 0xFFFF);
        U16(value >> 16);
    }
    bool ok() const { return m_ok; }

private:
    std::FILE* m_file;
    bool m_ok = true;
    std::int64_t m_written = 0;
};

// The whole file: header, "fmt ", "dep ", "xor " and the scrambled data.
bool WriteCacheBody(CacheWriter& out, const platform::WAVEFORMATEX& format, const std::uint8_t* bytes,
                    std::uint32_t size, const std::string& sourceName)
{
    std::uint64_t sourceTime = 0;
    // The answer may be ignored: a source with no file on disk, such as one inside a pak, is
    // recorded with time 0, and LoadWavFile gets the same 0 when it compares.
    GetLastWriteTime(sourceName, &sourceTime);
    out.Tag("RIFF");
    out.U32(size + 36);
    out.Tag("WAVE");
    out.Tag("fmt ");
    out.U32(16);
    out.U16(platform::WAVE_FORMAT_PCM);
    out.U16(format.nChannels);
    out.U32(format.nSamplesPerSec);
    out.U32(format.nAvgBytesPerSec);
    out.U16(format.nBlockAlign);
    out.U16(format.wBitsPerSample);
    out.Tag("dep ");
    // The 10 is the 2-byte name length plus the 8-byte time, so a 9-character name gives 19. No
    // pad byte follows an odd size; LoadWavFile steps by the stated size alone, and the two have
    // to stay alike.
    out.U32(std::uint32_t(sourceName.size()) + 10);
    out.U16(std::uint32_t(sourceName.size()));
    out.Bytes(sourceName.data(), sourceName.size());
    out.U32(std::uint32_t(sourceTime));
    out.U32(std::uint32_t(sourceTime >> 32));
    // Has to come before "data", because the reader finishes at that chunk and needs the byte by
    // then.
    out.Tag("xor ");
    out.U32(1);
    out.Bytes(&kSoundCacheScrambleByte, 1);
    out.Tag("data");
    out.U32(size);
    // Scrambled through a copy: the buffer itself may be playing.
    std::vector<std::uint8_t> chunk(std::min<std::uint32_t>(size, 65536));
    // 150000 bytes go out as 65536, 65536 and 18928; a size of 0 skips the loop.
    for (std::uint32_t done = 0; done < size && out.ok();) {
        const std::uint32_t count = std::min<std::uint32_t>(size - done, std::uint32_t(chunk.size()));
        for (std::uint32_t i = 0; i < count; ++i)
            chunk[i] = std::uint8_t(bytes[done + i] ^ kSoundCacheScrambleByte);
        out.Bytes(chunk.data(), count);
        done += count;
    }
    return out.ok();
}

} // namespace

bool IsSafeSoundName(const std::string& name)
{
    // The length test comes first, so that the first two characters exist when they are looked at.
    if (name.size() <= 2 || name[0] == '\\' || name[0] == '/' || name[1] == ':')
        return false;
    std::size_t start = 0;
    // Whole components between separators are compared, so "a/../b" is refused and "a..b" passes.
    // The loop ends once start lies past the end of the name.
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("\\/", start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

std::string SoundCacheFileName(const std::string& soundName)
{
    if (!IsSafeSoundName(soundName))
        return std::string();
    std::string name = soundName;
    // The name sounds\jump becomes cached/sounds/jump.wav under the writable folder.
    std::replace(name.begin(), name.end(), '\\', '/');
    return WritableFolder() + "cached/" + name + ".wav";
}

// One second after the start of 1970 gives (1 + 11644473600) * 10000000 = 116444736010000000.
bool GetLastWriteTime(const std::string& fileName, std::uint64_t* time)
{
    *time = 0;
    const int descriptor = open(nelvo::resolve_path(fileName).c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    // Asks the open descriptor, not the name again, so the answer is about the file that was
    // opened. A folder can be opened for reading too, hence the test for a regular file.
    struct stat status {};
    const bool ok = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
    close(descriptor);
    if (!ok)
        return false;
    // FILETIME counts 100 ns steps from 1601-01-01, 11,644,473,600 s before 1970.
    *time = (std::uint64_t(status.st_mtim.tv_sec) + 11644473600ull) * 10000000ull +
            std::uint64_t(status.st_mtim.tv_nsec) / 100;
    return true;
}

bool WriteSoundCacheFile(const std::string& cacheName, const platform::WAVEFORMATEX& format,
                         const std::uint8_t* bytes, std::uint32_t size, const std::string& sourceName)
{
    // The name the start-up cleanup knows: a cache killed halfway goes then.
    std::string temporary = cacheName + ".tmp-XXXXXX";
    // mkstemp writes the chosen name over the X's in place. The file lies in the cache's own
    // folder, so the rename stays within one file system and replaces the old cache in one step.
    const int descriptor = mkstemp(temporary.data());
    if (descriptor < 0)
        return false;
    std::FILE* file = fdopen(descriptor, "wb");
    // Until fdopen succeeds the descriptor is ours to close; afterwards fclose does it.
    if (file == nullptr) {
        close(descriptor);
        unlink(temporary.c_str());
        return false;
    }
    CacheWriter out(file);
    bool ok = WriteCacheBody(out, format, bytes, size, sourceName);
    // The bytes are forced to disk before the rename, so that the final name is not given to a
    // file whose contents have yet to arrive.
    ok = ok && std::fflush(file) == 0 && fsync(fileno(file)) == 0;
    // fclose stands first in the expression so that it runs even after a failed write.
    ok = std::fclose(file) == 0 && ok;
    ok = ok && std::rename(temporary.c_str(), cacheName.c_str()) == 0;
    if (!ok)
        unlink(temporary.c_str());
    return ok;
}

void SetSoundCacheWriteLimitForTesting(std::int64_t bytes) { g_writeLimit = bytes; }

} // namespace Vivra
