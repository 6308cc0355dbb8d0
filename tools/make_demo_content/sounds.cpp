/*
 * Turns lists of notes into float samples and packs samples as the bytes of a WAVE or Ogg Vorbis
 * file, returned in a string for the caller to store. The samples of melody are made at
 * kSoundRate, so a packer given another rate would change their pitch and length.
 */
#include "tools/make_demo_content/sounds.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace demo {

namespace {

// Low byte first, whatever the host's byte order: 0x1234 becomes 34 12.
void put16(std::string& out, uint32_t v)
{
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}

void put32(std::string& out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

void append_page(std::string& out, const ogg_page& page)
{
    out.append(reinterpret_cast<const char*>(page.header), size_t(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), size_t(page.body_len));
}

} // namespace

std::vector<float> melody(const std::vector<double>& notes, double note_seconds, double amplitude)
{
    const int32_t per_note = int32_t(note_seconds * kSoundRate);
    // At most 10 ms, and at most a quarter of the note, so attack and release cannot overlap. A
    // 0.05 s note has 1102 samples: a quarter is 275, so the ramp is 220. Under four samples the
    // ramp is 0 and neither division below is reached.
    const int32_t ramp = std::min(per_note / 4, kSoundRate / 100);
    std::vector<float> samples;
    samples.reserve(size_t(per_note) * notes.size());
    const double two_pi = 6.283185307179586;
    for (double frequency : notes) {
        for (int32_t i = 0; i < per_note; ++i) {
            double envelope = 1.0;
            if (i < ramp)
                envelope = double(i) / ramp;
            else if (i > per_note - ramp)
                envelope = double(per_note - i) / ramp;
            const double t = double(i) / kSoundRate;
            // A tone and its octave, softer: less bare than a pure sine.
            const double value = std::sin(two_pi * frequency * t) * 0.8 + std::sin(two_pi * 2 * frequency * t) * 0.2;
            samples.push_back(float(value * envelope * amplitude));
        }
    }
    return samples;
}

std::string wav_file(const std::vector<float>& samples, int32_t rate)
{
    std::string pcm;
    for (float s : samples) {
        // Clamping first keeps the result within -32767..32767, so the cast to 16 bits cannot
        // wrap.
        const int32_t v = int32_t(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
        put16(pcm, uint32_t(uint16_t(int16_t(v))));
    }
    std::string out = "RIFF";
    // The RIFF size leaves out its own 8 bytes: "WAVE", the fmt header and body, the data header,
    // then the samples.
    put32(out, uint32_t(4 + 8 + 16 + 8 + pcm.size()));
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, uint32_t(rate));
    put32(out, uint32_t(rate * 2));
    put16(out, 2);
    put16(out, 16);
    out += "data";
    put32(out, uint32_t(pcm.size()));
    return out + pcm;
}

std::string ogg_file(const std::vector<float>& samples, int32_t serial, int32_t rate)
{
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 1, rate, 0.1f) != 0) {
        vorbis_info_clear(&info);
        throw std::runtime_error("the Vorbis encoder refused its settings");
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);

    std::string out;
    ogg_packet header, header_comment, header_code;
    vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &header_comment);
    ogg_stream_packetin(&stream, &header_code);
    ogg_page page;
    // Flushing ends the header pages here, because Vorbis audio must begin on a fresh Ogg page.
    while (ogg_stream_flush(&stream, &page) != 0)
        append_page(out, page);

    const size_t chunk = 1024;
    // 2500 samples go in as 1024, 1024, 452 and then 0; that last empty turn tells the encoder to
    // finish, and is the sole turn for empty input.
    for (size_t at = 0;;) {
        const size_t count = std::min(chunk, samples.size() - at);
        if (count > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, int(count));
            std::copy(samples.begin() + long(at), samples.begin() + long(at + count), buffer[0]);
        }
        vorbis_analysis_wrote(&dsp, int(count));  // 0 marks the end
        at += count;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0)
                    append_page(out, page);
            }
        }
        if (count == 0)
            break;
    }
    // Writes out packets still waiting in a page that never filled.
    while (ogg_stream_flush(&stream, &page) != 0)
        append_page(out, page);
    ogg_stream_clear(&stream);
    // The block and the encoder state go before the info they were set up from.
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

} // namespace demo
