// Writes a test tone as an Ogg Vorbis (libvorbisenc) or MP3 (LAME) file:
//     make_sound ogg|mp3 <file> <rate> <frames>
// The tone is mono: sample i is ((i % 100) - 50) / 100 of full scale.
#include <lame/lame.h>
#include <vorbis/vorbisenc.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A sine-ish tone of frames frames, mono.
std::vector<float> Tone(int frames)
{
    std::vector<float> samples(std::size_t(frames), 0.0f);
    // A rising ramp that repeats every 100 samples: sample 0 is -0.5, sample 50 is 0, sample 99 is
    // 0.49 and sample 100 is -0.5 again. At a rate of 44100 that gives 441 Hz.
    for (int i = 0; i < frames; ++i)
        samples[std::size_t(i)] = float((i % 100) - 50) / 100.0f;
    return samples;
}

// An Ogg Vorbis file of mono samples (-1 to 1) at rate.
std::string EncodeOgg(const std::vector<float>& samples, long rate)
{
    vorbis_info info;
    vorbis_info_init(&info);
    // One channel at VBR quality 0.4. The encoder can refuse a rate that main let through; the
    // process then aborts before the output file is opened.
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
    // Flushing closes the page even when it is not full, because Vorbis audio has to begin on a
    // page of its own after the three headers.
    while (ogg_stream_flush(&stream, &page) != 0) {
        out.append(reinterpret_cast<char*>(page.header), std::size_t(page.header_len));
        out.append(reinterpret_cast<char*>(page.body), std::size_t(page.body_len));
    }
    // The whole tone goes in as one block of floats, one array per channel, so a single drain loop
    // below is enough.
    float** buffer = vorbis_analysis_buffer(&dsp, int(samples.size()));
    for (std::size_t i = 0; i < samples.size(); ++i)
        buffer[0][i] = samples[i];
    vorbis_analysis_wrote(&dsp, int(samples.size()));
    // A count of 0 marks the end of the stream; without it the encoder would hold back the last
    // samples, waiting for more.
    vorbis_analysis_wrote(&dsp, 0);
    ogg_packet packet;
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
        vorbis_analysis(&block, nullptr);
        vorbis_bitrate_addblock(&block);
        while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
            ogg_stream_packetin(&stream, &packet);
            // Takes only pages that are already full; the flush after the loops writes out the
            // partly filled last one.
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
    // Torn down in reverse order of set-up: the block and the encoder state refer to info, so info
    // goes last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

// An MP3 file of mono 16-bit samples at rate.
std::string EncodeMp3(const std::vector<std::int16_t>& samples, int rate)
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
    // LAME's worst case is 1.25 bytes a sample plus 7200; 44100 samples get 55125 + 14400 = 69525
    // bytes here.
    std::vector<unsigned char> buffer(samples.size() * 5 / 4 + 7200 * 2);
    std::vector<short> pcm(samples.begin(), samples.end());
    int written = lame_encode_buffer(lame, pcm.data(), pcm.data(), int(pcm.size()), buffer.data(), int(buffer.size()));
    std::string out(reinterpret_cast<char*>(buffer.data()), std::size_t(written > 0 ? written : 0));
    // LAME keeps back an unfinished frame until flushed. The buffer can be reused because its
    // first bytes are already copied into out.
    written = lame_encode_flush(lame, buffer.data(), int(buffer.size()));
    out.append(reinterpret_cast<char*>(buffer.data()), std::size_t(written > 0 ? written : 0));
    lame_close(lame);
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: make_sound ogg|mp3 <file> <rate> <frames>\n");
        return 2;
    }
    const std::string kind = argv[1];
    const int rate = std::atoi(argv[3]);
    const int frames = std::atoi(argv[4]);
    // atoi gives 0 for text without a number, so such arguments end here too.
    if (rate <= 0 || frames <= 0 || (kind != "ogg" && kind != "mp3"))
        return 2;
    const std::vector<float> tone = Tone(frames);
    std::string bytes;
    if (kind == "ogg") {
        bytes = EncodeOgg(tone, rate);
    } else {
        std::vector<std::int16_t> samples;
        // The cast cuts towards zero: -0.5 becomes -16383 and 0.49 becomes 16055.
        for (float sample : tone)
            samples.push_back(std::int16_t(sample * 32767));
        bytes = EncodeMp3(samples, rate);
    }
    std::ofstream out(argv[2], std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return out.good() ? 0 : 1;
}
