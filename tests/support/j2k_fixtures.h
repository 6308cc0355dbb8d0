/*
 * Encodes interleaved 8-bit samples with OpenJPEG and returns the finished file as a string. The
 * encoder writes through three stream callbacks that share one growing buffer and a write
 * position, so it can go back and overwrite bytes it has already produced. The samples are first
 * spread into one plane per component, then setup, start, encode and end run in that order. A
 * failed image creation or encoding step ends in a std::runtime_error.
 */
#pragma once
// Lossless JPEG-2000 files made in memory through OpenJPEG's encoder: a raw
// codestream (".j2k") or a JP2 file, 8 bits per component.
#include <openjpeg.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace testing_support {

struct J2kOutput {
    std::string bytes;
    size_t position = 0;
};

inline OPJ_SIZE_T j2k_write(void* buffer, OPJ_SIZE_T count, void* user)
{
    auto* out = static_cast<J2kOutput*>(user);
    // Grows only when the write passes the end: with 100 bytes held, 8 bytes at position 40
    // replace 40 to 47 and the size stays 100.
    if (out->bytes.size() < out->position + count)
        out->bytes.resize(out->position + count);
    std::memcpy(&out->bytes[out->position], buffer, count);
    out->position += count;
    return count;
}

inline OPJ_OFF_T j2k_skip(OPJ_OFF_T count, void* user)
{
    auto* out = static_cast<J2kOutput*>(user);
    out->position += size_t(count);
    // A skip past the end fills the gap with zero bytes, so position never lies beyond the buffer.
    if (out->bytes.size() < out->position)
        out->bytes.resize(out->position);
    return count;
}

inline OPJ_BOOL j2k_seek(OPJ_OFF_T offset, void* user)
{
    auto* out = static_cast<J2kOutput*>(user);
    out->position = size_t(offset);
    if (out->bytes.size() < out->position)
        out->bytes.resize(out->position);
    return OPJ_TRUE;
}

// components: 1 (grey), 3 (RGB) or 4 (RGBA); samples interleaved, row by row.
// dx/dy subsample every component after the first (for the refusal test).
inline std::string j2k_file(int width, int height, int components, const std::vector<uint8_t>& samples,
                            bool jp2, int subsample = 1)
{
    std::vector<opj_image_cmptparm_t> parameters(static_cast<size_t>(components));
    for (int c = 0; c < components; ++c) {
        opj_image_cmptparm_t& p = parameters[size_t(c)];
        std::memset(&p, 0, sizeof p);
        p.dx = p.dy = c == 0 ? 1 : OPJ_UINT32(subsample);
        // Rounds up so that a partial last step still gets a sample: width 5 with dx 2 gives 3
        // columns, read from x = 0, 2 and 4.
        p.w = OPJ_UINT32((width + int(p.dx) - 1) / int(p.dx));
        p.h = OPJ_UINT32((height + int(p.dy) - 1) / int(p.dy));
        p.prec = 8;
        p.sgnd = 0;
    }
    const OPJ_COLOR_SPACE space = components == 1 ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB;
    opj_image_t* image = opj_image_create(OPJ_UINT32(components), parameters.data(), space);
    if (!image)
        throw std::runtime_error("j2k fixture image");
    // opj_image_create takes only the component parameters, so the image area has to be set
    // separately.
    image->x0 = image->y0 = 0;
    image->x1 = OPJ_UINT32(width);
    image->y1 = OPJ_UINT32(height);
    for (int c = 0; c < components; ++c) {
        const opj_image_cmptparm_t& p = parameters[size_t(c)];
        if (components == 4 && c == 3)
            image->comps[c].alpha = 1;
        for (OPJ_UINT32 y = 0; y < p.h; ++y)
            for (OPJ_UINT32 x = 0; x < p.w; ++x)
                image->comps[c].data[y * p.w + x] =
                    samples[(size_t(y * p.dy) * size_t(width) + size_t(x * p.dx)) * size_t(components) + size_t(c)];
    }
    opj_cparameters_t settings;
    opj_set_default_encoder_parameters(&settings);
    settings.tcp_numlayers = 1;
    settings.tcp_rates[0] = 0;  // lossless
    settings.cp_disto_alloc = 1;
    settings.irreversible = 0;
    // Three resolutions when the shorter side exceeds 8, otherwise one, which means no wavelet
    // split: 16 x 9 gets 3, 16 x 8 gets 1.
    settings.numresolution = std::min(3, 1 + int(std::min(width, height) > 8 ? 2 : 0));
    opj_codec_t* codec = opj_create_compress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    J2kOutput out;
    opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE);
    opj_stream_set_user_data(stream, &out, nullptr);
    opj_stream_set_write_function(stream, &j2k_write);
    opj_stream_set_skip_function(stream, &j2k_skip);
    opj_stream_set_seek_function(stream, &j2k_seek);
    // The chain stops at the first failing step; the result is kept so that stream, codec and
    // image are released before the throw.
    const bool ok = opj_setup_encoder(codec, &settings, image) && opj_start_compress(codec, image, stream) &&
                    opj_encode(codec, stream) && opj_end_compress(codec, stream);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    if (!ok)
        throw std::runtime_error("j2k fixture encode");
    return out.bytes;
}

} // namespace testing_support
