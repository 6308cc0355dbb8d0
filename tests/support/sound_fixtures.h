#pragma once
// Sound files for the tests, made here: WAVE and Sun audio files byte by
// byte; the encoded ones come from the build's audio fixtures.
#include "engine/sound/DSoundManager.h"
#include "engine/util/Folders.h"
#include "platform/audio/dsound_control.h"
#include "platform/audio/mixer.h"
#include "support/memory_pak_layer.h"
#include "support/temp_dir.h"


#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace testing_support {

inline std::string Le16(std::uint32_t v) { return {char(v & 0xFF), char((v >> 8) & 0xFF)}; }
inline std::string Le32(std::uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }
inline std::string Be32(std::uint32_t v)
{
    return {char((v >> 24) & 0xFF), char((v >> 16) & 0xFF), char((v >> 8) & 0xFF), char(v & 0xFF)};
}

inline std::string Chunk(const std::string& tag, const std::string& body) { return tag + Le32(std::uint32_t(body.size())) + body; }

inline std::string FmtChunk(std::uint32_t formatTag, std::uint32_t channels, std::uint32_t rate, std::uint32_t bits)
{
    const std::uint32_t align = channels * bits / 8;
    return Chunk("fmt ", Le16(formatTag) + Le16(channels) + Le32(rate) + Le32(align * rate) + Le16(align) + Le16(bits));
}

inline std::string Pcm16(const std::vector<std::int16_t>& samples)
{
    std::string bytes;
    for (std::int16_t s : samples)
        bytes += Le16(std::uint16_t(s));
    return bytes;
}

// "RIFF", the size of what follows, "WAVE", then the chunks.
inline std::string WaveFile(const std::string& chunks)
{
    return "RIFF" + Le32(std::uint32_t(chunks.size() + 4)) + "WAVE" + chunks;
}

inline std::string AuFile(std::uint32_t size, std::uint32_t encoding, std::uint32_t rate, std::uint32_t channels,
                          const std::string& data)
{
    return ".snd" + Be32(24) + Be32(size) + Be32(encoding) + Be32(rate) + Be32(channels) + data;
}

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// A fixture the build encodes (tests/tools/make_audio_fixtures.cpp), such as
// "tone.ogg".
inline std::string AudioFixture(const char* name) { return std::string(BRANNOC_AUDIO_FIXTURES) + "/" + name; }

// What a sound test stands on: a mixer without device in place of the
// program's, the DirectSound stand-in's plan cleared, a writable folder of its
// own (the sound cache goes there) and a file layer served from memory.
class SoundBed {
public:
    SoundBed() : m_previousWritable(Vivra::WritableFolder())
    {
        Vivra::SetWritableFolder(folder.path());
    }
    ~SoundBed() { Vivra::SetWritableFolder(m_previousWritable); }
    SoundBed(const SoundBed&) = delete;
    SoundBed& operator=(const SoundBed&) = delete;

    // Any non-null handle does for the stand-in.
    static platform::HWND Window()
    {
        static int token;
        return reinterpret_cast<platform::HWND>(&token);
    }
    // frames stereo frames from the mixer.
    std::vector<std::int16_t> Render(std::size_t frames)
    {
        std::vector<std::int16_t> out(frames * 2);
        mixer.Render(out.data(), frames);
        return out;
    }

    platform::audio::Mixer mixer;
    platform::audio::ScopedMixer useMixer{mixer};
    platform::ScopedDSoundReset resetDSound;
    TempDir folder;
    MemoryPakLayer files;
    ScopedPakLayer useFiles{files};

private:
    std::string m_previousWritable;
};

// The slot's PCM bytes, read through a lock.
inline std::string SlotBytes(Vivra::DSoundManager& manager, int id)
{
    platform::IDirectSoundBuffer* buffer = manager.SlotBuffer(id);
    void* bytes = nullptr;
    platform::DWORD size = 0;
    if (buffer == nullptr || Failed(buffer->Lock(0, manager.SlotDataSize(id), &bytes, &size, nullptr, nullptr, 0)))
        return std::string();
    std::string copy(static_cast<char*>(bytes), size);
    buffer->Unlock(bytes, size, nullptr, 0);
    return copy;
}

inline platform::WAVEFORMATEX SlotFormat(Vivra::DSoundManager& manager, int id)
{
    platform::WAVEFORMATEX format{};
    if (platform::IDirectSoundBuffer* buffer = manager.SlotBuffer(id))
        buffer->GetFormat(&format, sizeof(format), nullptr);
    return format;
}

} // namespace testing_support
