// Writes the sound fixtures the audio tests play into the folder given:
// "tone.ogg" (Ogg Vorbis, 44,100 Hz stereo, one second of a 441 Hz sine at
// half scale), "tone_paged.ogg" (the same, one audio packet per page), "tone.mp3" (MP3, 44,100 Hz mono, the same tone) and
// "tone.mod" (a four-channel ProTracker module: one looped square-wave
// sample struck at the first row of each of its four orders). The encoders
// are the reference libraries (libvorbisenc, LAME), which the program itself
// never links.
#include <lame/lame.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

double Tone(int frame) { return 0.5 * std::sin(2.0 * kPi * 441.0 * frame / kRate); }

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "make_audio_fixtures: %s\n", what.c_str());
    std::exit(1);
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0)
        Fail("cannot write " + path);
}

void Append(std::vector<std::uint8_t>& out, const unsigned char* data, long size) { out.insert(out.end(), data, data + size); }

// onePacketPerPage: every audio packet on a page of its own, so that the
// last page's granule position (the length the stream states) can be
// changed alone.
std::vector<std::uint8_t> EncodeOgg(bool onePacketPerPage)
{
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 2, kRate, 0.4f) != 0)
        Fail("the Vorbis encoder refused its settings");
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);

    std::vector<std::uint8_t> out;
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) {
        Append(out, page.header, page.header_len);
        Append(out, page.body, page.body_len);
    }

    const int chunk = 1024;
    for (int at = 0;;) {
        const int count = std::min(chunk, kRate - at);
        if (count > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, count);
            for (int i = 0; i < count; ++i)
                buffer[0][i] = buffer[1][i] = float(Tone(at + i));
        }
        vorbis_analysis_wrote(&dsp, count);  // 0 marks the end
        at += count;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while ((onePacketPerPage ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) != 0) {
                    Append(out, page.header, page.header_len);
                    Append(out, page.body, page.body_len);
                }
            }
        }
        if (count == 0)
            break;
    }
    while (ogg_stream_flush(&stream, &page) != 0) {
        Append(out, page.header, page.header_len);
        Append(out, page.body, page.body_len);
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

std::vector<std::uint8_t> EncodeMp3()
{
    lame_global_flags* lame = lame_init();
    lame_set_num_channels(lame, 1);
    lame_set_in_samplerate(lame, kRate);
    lame_set_out_samplerate(lame, kRate);
    lame_set_mode(lame, MONO);
    lame_set_brate(lame, 128);
    lame_set_quality(lame, 5);
    if (lame_init_params(lame) < 0)
        Fail("LAME refused its settings");
    std::vector<short> pcm(kRate);
    for (int i = 0; i < kRate; ++i)
        pcm[i] = short(std::lround(Tone(i) * 32767));
    std::vector<unsigned char> buffer(kRate * 5 / 4 + 7200);
    std::vector<std::uint8_t> out;
    const int encoded = lame_encode_buffer(lame, pcm.data(), pcm.data(), kRate, buffer.data(), int(buffer.size()));
    if (encoded < 0)
        Fail("LAME could not encode");
    Append(out, buffer.data(), encoded);
    const int flushed = lame_encode_flush(lame, buffer.data(), int(buffer.size()));
    if (flushed < 0)
        Fail("LAME could not flush");
    Append(out, buffer.data(), flushed);
    lame_close(lame);
    return out;
}

void PutBe16(std::vector<std::uint8_t>& out, std::size_t at, unsigned value)
{
    out[at] = std::uint8_t(value >> 8);
    out[at + 1] = std::uint8_t(value & 0xFF);
}

std::vector<std::uint8_t> MakeModule()
{
    constexpr int kSampleBytes = 64;
    constexpr int kOrders = 4;
    constexpr int kPatterns = 2;
    std::vector<std::uint8_t> out(1084 + kPatterns * 1024 + kSampleBytes, 0);
    const std::string title = "brannoc test tone";
    std::copy(title.begin(), title.end(), out.begin());
    // Sample 1: 64 bytes, volume 64, looped whole.
    const std::size_t sample = 20;
    const std::string name = "square";
    std::copy(name.begin(), name.end(), out.begin() + sample);
    PutBe16(out, sample + 22, kSampleBytes / 2);
    out[sample + 25] = 64;
    PutBe16(out, sample + 26, 0);
    PutBe16(out, sample + 28, kSampleBytes / 2);
    for (int s = 1; s < 31; ++s)
        PutBe16(out, 20 + s * 30 + 28, 1);  // empty samples: loop length 1 word, as trackers write
    out[950] = kOrders;
    out[951] = 127;
    for (int o = 0; o < kOrders; ++o)
        out[952 + o] = std::uint8_t(o % kPatterns);
    out[1080] = 'M';
    out[1081] = '.';
    out[1082] = 'K';
    out[1083] = '.';
    // Each pattern strikes sample 1 at period 428 (C-2) in the first row of
    // its first channel.
    for (int p = 0; p < kPatterns; ++p) {
        const std::size_t cell = 1084 + std::size_t(p) * 1024;
        out[cell] = std::uint8_t((1 & 0xF0) | (428 >> 8));
        out[cell + 1] = std::uint8_t(428 & 0xFF);
        out[cell + 2] = std::uint8_t((1 & 0x0F) << 4);
    }
    const std::size_t data = 1084 + kPatterns * 1024;
    for (int i = 0; i < kSampleBytes; ++i)
        out[data + i] = std::uint8_t(i < kSampleBytes / 2 ? 64 : -64);
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        Fail("usage: make_audio_fixtures <folder>");
    const std::string folder = argv[1];
    WriteFile(folder + "/tone.ogg", EncodeOgg(false));
    WriteFile(folder + "/tone_paged.ogg", EncodeOgg(true));
    WriteFile(folder + "/tone.mp3", EncodeMp3());
    WriteFile(folder + "/tone.mod", MakeModule());
    return 0;
}
