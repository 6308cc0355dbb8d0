#pragma once
// Sound files for the tests, made here: WAVE and Sun audio files byte by
// byte, Ogg Vorbis through libvorbisenc and MP3 through LAME.
#include "engine/sound/DSoundManager.h"
#include "engine/util/Folders.h"
#include "platform/audio/dsound_control.h"
#include "platform/audio/mixer.h"
#include "support/memory_pak_layer.h"
#include "support/temp_dir.h"

#include <lame/lame.h>
#include <vorbis/vorbisenc.h>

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

// A sine-ish tone of frames frames, mono.
inline std::vector<float> Tone(int frames)
{
    std::vector<float> samples(std::size_t(frames), 0.0f);
    for (int i = 0; i < frames; ++i)
        samples[std::size_t(i)] = float((i % 100) - 50) / 100.0f;
    return samples;
}

// An Ogg Vorbis file of mono samples (-1 to 1) at rate.
inline std::string EncodeOgg(const std::vector<float>& samples, long rate)
{
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 1, rate, 0.4f) != 0)
        std::abort();
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    std::string out;
    ogg_page page;
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    while (ogg_stream_flush(&stream, &page) != 0) {
        out.append(reinterpret_cast<char*>(page.header), std::size_t(page.header_len));
        out.append(reinterpret_cast<char*>(page.body), std::size_t(page.body_len));
    }
    float** buffer = vorbis_analysis_buffer(&dsp, int(samples.size()));
    for (std::size_t i = 0; i < samples.size(); ++i)
        buffer[0][i] = samples[i];
    vorbis_analysis_wrote(&dsp, int(samples.size()));
    vorbis_analysis_wrote(&dsp, 0);
    ogg_packet packet;
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
        vorbis_analysis(&block, nullptr);
        vorbis_bitrate_addblock(&block);
        while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
            ogg_stream_packetin(&stream, &packet);
            while (ogg_stream_pageout(&stream, &page) != 0) {
                out.append(reinterpret_cast<char*>(page.header), std::size_t(page.header_len));
                out.append(reinterpret_cast<char*>(page.body), std::size_t(page.body_len));
            }
        }
    }
    while (ogg_stream_flush(&stream, &page) != 0) {
        out.append(reinterpret_cast<char*>(page.header), std::size_t(page.header_len));
        out.append(reinterpret_cast<char*>(page.body), std::size_t(page.body_len));
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

// An MP3 file of mono 16-bit samples at rate.
inline std::string EncodeMp3(const std::vector<std::int16_t>& samples, int rate)
{
    lame_global_flags* lame = lame_init();
    lame_set_num_channels(lame, 1);
    lame_set_in_samplerate(lame, rate);
    lame_set_out_samplerate(lame, rate);
    lame_set_mode(lame, MONO);
    lame_set_brate(lame, 64);
    lame_set_write_id3tag_automatic(lame, 0);
    if (lame_init_params(lame) < 0)
        std::abort();
    std::vector<unsigned char> buffer(samples.size() * 5 / 4 + 7200 * 2);
    std::vector<short> pcm(samples.begin(), samples.end());
    int written = lame_encode_buffer(lame, pcm.data(), pcm.data(), int(pcm.size()), buffer.data(), int(buffer.size()));
    std::string out(reinterpret_cast<char*>(buffer.data()), std::size_t(written > 0 ? written : 0));
    written = lame_encode_flush(lame, buffer.data(), int(buffer.size()));
    out.append(reinterpret_cast<char*>(buffer.data()), std::size_t(written > 0 ? written : 0));
    lame_close(lame);
    return out;
}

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
