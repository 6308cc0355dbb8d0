// The JPEG-2000 codec over OpenJPEG: images opened on a caller's stream or a
// file, their sizes, and a full-resolution decode into 4 bytes per pixel.
#include "platform/j2k_codec.h"

#include <openjpeg.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace platform {

namespace {

// One per thread, so a failure must be asked about on the thread that met it. Calls that go
// through Succeed overwrite it with J2K_OK, so it has to be read before the next such call.
thread_local int g_lastError = J2K_OK;

int Fail(int error)
{
    g_lastError = error;
    return error;
}

int Succeed()
{
    g_lastError = J2K_OK;
    return J2K_OK;
}

const unsigned char kJp2Signature[12] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
const unsigned char kCodestreamSignature[4] = {0xFF, 0x4F, 0xFF, 0x51};

// The format the first bytes announce, or false when they are neither.
bool FormatOf(const unsigned char* head, size_t size, OPJ_CODEC_FORMAT& format)
{
    // The size is tested before the compare, so a file shorter than a signature is simply not
    // recognised and stale bytes of head are not taken for data.
    if (size >= sizeof kJp2Signature && std::memcmp(head, kJp2Signature, sizeof kJp2Signature) == 0) {
        format = OPJ_CODEC_JP2;
        return true;
    }
    if (size >= sizeof kCodestreamSignature && std::memcmp(head, kCodestreamSignature, 4) == 0) {
        format = OPJ_CODEC_J2K;
        return true;
    }
    return false;
}

// What the three OpenJPEG callbacks share as their user pointer. The position is tracked here
// because the caller's callbacks can seek only from the start and cannot tell where they are,
// while OpenJPEG also skips relative to the current place.
struct CustomStream {
    void* stream = nullptr;
    J2kStreamCallbacks callbacks{};
    uint64_t position = 0;
};

OPJ_SIZE_T ReadCustom(void* buffer, OPJ_SIZE_T count, void* user)
{
    auto* custom = static_cast<CustomStream*>(user);
    OPJ_SIZE_T total = 0;
    while (total < count) {
        // OpenJPEG counts in size_t and the caller's read in int, so a request above INT_MAX is
        // split over several turns of the loop.
        int ask = int(std::min<OPJ_SIZE_T>(count - total, INT_MAX));
        int got = custom->callbacks.read(static_cast<char*>(buffer) + total, ask, custom->stream);
        if (got <= 0)
            break;
        // A callback that claims more than it was asked for is held to ask, so total cannot pass
        // count. A short read ends the loop with what there is; OpenJPEG calls again if it wants
        // more.
        total += OPJ_SIZE_T(std::min(got, ask));
        if (got < ask)
            break;
    }
    custom->position += total;
    // OpenJPEG takes -1, not 0, as the end of the stream.
    return total == 0 ? OPJ_SIZE_T(-1) : total;
}

OPJ_BOOL SeekCustom(OPJ_OFF_T offset, void* user)
{
    auto* custom = static_cast<CustomStream*>(user);
    // The callback takes a long, which has 32 bits on some platforms, so larger offsets are
    // refused rather than cut off. The position changes only after a successful seek.
    if (offset < 0 || offset > LONG_MAX || custom->callbacks.seek(custom->stream, long(offset)) != 0)
        return OPJ_FALSE;
    custom->position = uint64_t(offset);
    return OPJ_TRUE;
}

OPJ_OFF_T SkipCustom(OPJ_OFF_T count, void* user)
{
    auto* custom = static_cast<CustomStream*>(user);
    // A skip back past the start is refused before the unsigned position is used: from position
    // 100, a count of -30 seeks to 70, while -101 fails.
    if (count < 0 && uint64_t(-count) > custom->position)
        return -1;
    if (!SeekCustom(OPJ_OFF_T(custom->position) + count, user))
        return -1;
    return count;
}

// The object behind a handle. It owns all that OpenJPEG made for the image and the CustomStream;
// custom stays null for an image opened from a file.
struct J2kImage {
    std::unique_ptr<CustomStream> custom;
    opj_stream_t* stream = nullptr;
    opj_codec_t* codec = nullptr;
    opj_image_t* image = nullptr;
    bool decoded = false;

    // The caller's close runs last, once the OpenJPEG stream that reads through the callbacks is
    // gone. The CustomStream itself is freed after this body, as a member, so it is still valid
    // here.
    ~J2kImage()
    {
        if (image)
            opj_image_destroy(image);
        if (codec)
            opj_destroy_codec(codec);
        if (stream)
            opj_stream_destroy(stream);
        if (custom && custom->callbacks.close)
            custom->callbacks.close(custom->stream);
    }
};

// Swallows the library's messages; callers learn of a failure only through the error code.
void Quiet(const char*, void*) {}

// Reads the header of the image on image->stream; null on failure (the
// image is then destroyed).
void* ReadHeader(std::unique_ptr<J2kImage> image, OPJ_CODEC_FORMAT format)
{
    image->codec = opj_create_decompress(format);
    if (!image->codec) {
        Fail(J2K_ERR_DECODE);
        return nullptr;
    }
    opj_set_error_handler(image->codec, &Quiet, nullptr);
    opj_set_warning_handler(image->codec, &Quiet, nullptr);
    opj_set_info_handler(image->codec, &Quiet, nullptr);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    // OpenJPEG allocates image->image while reading the header. An empty or inverted area is
    // refused here, and later code relies on it: J2K_Decode computes height - 1 in unsigned
    // arithmetic, which would wrap for a height of 0.
    if (!opj_setup_decoder(image->codec, &parameters) ||
        !opj_read_header(image->stream, image->codec, &image->image) || !image->image ||
        image->image->numcomps == 0 || image->image->x1 <= image->image->x0 || image->image->y1 <= image->image->y0) {
        Fail(J2K_ERR_FORMAT);
        return nullptr;
    }
    Succeed();
    // Ownership passes to the caller as a bare handle, to be given back through J2K_Close. On the
    // failure paths above the unique_ptr destroys the image instead.
    return image.release();
}

void* J2K_OpenCustom(void* stream, J2kStreamCallbacks* callbacks)
{
    if (!callbacks || !callbacks->read || !callbacks->seek) {
        Fail(J2K_ERR_ARGUMENT);
        return nullptr;
    }
    // From here on the image's destructor calls the close callback, if there is one, and that
    // includes the failure returns below. The argument check above returns without calling it.
    auto image = std::make_unique<J2kImage>();
    image->custom = std::make_unique<CustomStream>();
    image->custom->stream = stream;
    image->custom->callbacks = *callbacks;
    CustomStream& custom = *image->custom;

    // The length, which the decoder needs for boxes and tile parts that run
    // to the end, by reading the stream through once.
    unsigned char head[12] = {};
    size_t headSize = 0;
    uint64_t length = 0;
    unsigned char chunk[65536];
    for (;;) {
        int got = callbacks->read(chunk, int(sizeof chunk), stream);
        if (got <= 0)
            break;
        got = std::min(got, int(sizeof chunk));
        // The signature is gathered across short reads: with reads of 5 bytes, 5, 5 and then 2
        // bytes are taken until head holds its 12.
        if (headSize < sizeof head) {
            size_t take = std::min(sizeof head - headSize, size_t(got));
            std::memcpy(head + headSize, chunk, take);
            headSize += take;
        }
        length += uint64_t(got);
    }
    OPJ_CODEC_FORMAT format = OPJ_CODEC_UNKNOWN;
    if (!FormatOf(head, headSize, format)) {
        Fail(J2K_ERR_FORMAT);
        return nullptr;
    }
    // The measuring pass left the stream at its end, so it has to go back to the start before
    // OpenJPEG reads. This also sets the tracked position to 0.
    if (!SeekCustom(0, &custom)) {
        Fail(J2K_ERR_ARGUMENT);
        return nullptr;
    }
    image->stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
    if (!image->stream) {
        Fail(J2K_ERR_DECODE);
        return nullptr;
    }
    // The null is the function that would free the user data: the CustomStream belongs to the
    // image, and OpenJPEG must not free it too.
    opj_stream_set_user_data(image->stream, &custom, nullptr);
    opj_stream_set_user_data_length(image->stream, length);
    opj_stream_set_read_function(image->stream, &ReadCustom);
    opj_stream_set_skip_function(image->stream, &SkipCustom);
    opj_stream_set_seek_function(image->stream, &SeekCustom);
    return ReadHeader(std::move(image), format);
}

void* J2K_OpenFile(const char* fileName)
{
    if (!fileName) {
        Fail(J2K_ERR_ARGUMENT);
        return nullptr;
    }
    unsigned char head[12] = {};
    size_t headSize = 0;
    // A file that cannot be opened leaves headSize at 0 and so ends as J2K_ERR_FORMAT below. The
    // file is closed again because OpenJPEG opens it by name itself.
    if (std::FILE* file = std::fopen(fileName, "rb")) {
        headSize = std::fread(head, 1, sizeof head, file);
        std::fclose(file);
    }
    OPJ_CODEC_FORMAT format = OPJ_CODEC_UNKNOWN;
    if (!FormatOf(head, headSize, format)) {
        Fail(J2K_ERR_FORMAT);
        return nullptr;
    }
    auto image = std::make_unique<J2kImage>();
    image->stream = opj_stream_create_default_file_stream(fileName, OPJ_TRUE);
    if (!image->stream) {
        Fail(J2K_ERR_FORMAT);
        return nullptr;
    }
    return ReadHeader(std::move(image), format);
}

void J2K_Close(void* handle)
{
    delete static_cast<J2kImage*>(handle);
}

int J2K_GetInfo(void* handle, int* width, int* height, int* components)
{
    auto* image = static_cast<J2kImage*>(handle);
    if (!image || !width || !height || !components)
        return Fail(J2K_ERR_ARGUMENT);
    *width = int(image->image->x1 - image->image->x0);
    *height = int(image->image->y1 - image->image->y0);
    *components = int(image->image->numcomps);
    return Succeed();
}

// Divides by 2 to the power of level, rounding up: 641 at level 1 gives (641 + 1) >> 1 = 321. The
// sum is made in 64 bits, so it cannot overflow for values near the 32-bit limit.
uint32_t CeilShift(uint32_t value, int level)
{
    return uint32_t((uint64_t(value) + (uint64_t(1) << level) - 1) >> level);
}

int J2K_GetResolutionDimensions(void* handle, int level, int* width, int* height)
{
    auto* image = static_cast<J2kImage*>(handle);
    if (!image || !width || !height || level < 0)
        return Fail(J2K_ERR_ARGUMENT);
    if (level > 0) {
        // The limit comes from the first component of the default tile. Its resolution count
        // includes the full size, so with 6 resolutions levels 0 to 5 exist. Level 0 needs no such
        // lookup.
        opj_codestream_info_v2_t* info = opj_get_cstr_info(image->codec);
        const int levels = info ? int(info->m_default_tile_info.tccp_info ? info->m_default_tile_info.tccp_info[0].numresolutions : 0) : 0;
        opj_destroy_cstr_info(&info);
        if (level >= levels)
            return Fail(J2K_ERR_RESOLUTION);
    }
    // Each edge is rounded before the subtraction, as JPEG-2000 places reduced images on its grid.
    // With x0 = 1 and x1 = 8, level 1 is 4 - 1 = 3 wide, where halving the width of 7 and rounding
    // up would give 4.
    const opj_image_t& header = *image->image;
    *width = int(CeilShift(header.x1, level) - CeilShift(header.x0, level));
    *height = int(CeilShift(header.y1, level) - CeilShift(header.y0, level));
    return Succeed();
}

// A component value of any precision as 8 bits.
uint8_t To8Bits(int32_t value, const opj_image_comp_t& component)
{
    const int precision = int(component.prec);
    // 64 bits leave room for the sign offset and for precisions up to 31, the limit that
    // Convertible sets. Its lower limit of 1 matters as well: precision 0 would make top 0 and the
    // division below fail.
    int64_t v = value;
    // Signed samples are moved up to start at 0: with 8 bits, -128 becomes 0 and 127 becomes 255.
    if (component.sgnd)
        v += int64_t(1) << (precision - 1);
    const int64_t top = (int64_t(1) << precision) - 1;
    // Without the clamp an 8-bit sample decoded as 260 would wrap to 4 in the cast, a dark dot in
    // a bright area.
    v = std::clamp<int64_t>(v, 0, top);
    if (precision >= 8)
        return uint8_t(v >> (precision - 8));
    // Low precisions are stretched so that their top value becomes 255: with 4 bits, 15 gives 255
    // and 7 gives 7 * 255 / 15 = 119. A plain shift to the left would stop at 240.
    return uint8_t(v * 255 / top);
}

// The components convertible at full size: 1, 3 or 4 of them, none
// subsampled, each with its data of the image's size.
bool Convertible(const opj_image_t& image, uint32_t width, uint32_t height, bool decoded)
{
    if (image.numcomps != 1 && image.numcomps != 3 && image.numcomps != 4)
        return false;
    for (uint32_t c = 0; c < image.numcomps; ++c) {
        const opj_image_comp_t& component = image.comps[c];
        // Equal sizes without subsampling let J2K_Decode use one index for all components. The
        // data pointer is checked only after decoding, since the header alone brings no samples.
        if (component.dx != 1 || component.dy != 1 || component.w != width || component.h != height ||
            component.prec < 1 || component.prec > 31 || (decoded && !component.data))
            return false;
    }
    return true;
}

int J2K_Decode(void* handle, unsigned char** buffer, int* size, const char* options, int* pitch)
{
    auto* image = static_cast<J2kImage*>(handle);
    if (!image || !buffer || !*buffer || !size || !pitch)
        return Fail(J2K_ERR_ARGUMENT);
    if (!options || std::strcmp(options, "bpp=4,rl=0") != 0)
        return Fail(J2K_ERR_OPTIONS);
    const uint32_t width = image->image->x1 - image->image->x0;
    const uint32_t height = image->image->y1 - image->image->y0;
    // The last row needs only its pixels, not a full pitch: a 100 by 10 image with a pitch of 512
    // needs 512 * 9 + 400 = 5008 bytes. The sums are in 64 bits so that a huge image cannot wrap
    // round to a small size.
    if (*pitch < 0 || uint64_t(*pitch) < uint64_t(width) * 4 || *size < 0 ||
        uint64_t(*size) < uint64_t(*pitch) * (height - 1) + uint64_t(width) * 4)
        return Fail(J2K_ERR_BUFFER);
    // Refuses from the header alone, before the costly decode; the same test runs again below on
    // what the decoder really delivered.
    if (!Convertible(*image->image, width, height, false))
        return Fail(J2K_ERR_UNSUPPORTED);
    // The codestream is read through only once. Later calls convert again from the samples kept in
    // the image, so the same handle can fill another buffer.
    if (!image->decoded) {
        if (!opj_decode(image->codec, image->stream, image->image) ||
            !opj_end_decompress(image->codec, image->stream))
            return Fail(J2K_ERR_DECODE);
        image->decoded = true;
    }
    const opj_image_t& decoded = *image->image;
    if (!Convertible(decoded, width, height, true))
        return Fail(J2K_ERR_UNSUPPORTED);

    const opj_image_comp_t* comps = decoded.comps;
    const bool grey = decoded.numcomps == 1;
    for (uint32_t y = 0; y < height; ++y) {
        unsigned char* out = *buffer + size_t(y) * size_t(*pitch);
        for (uint32_t x = 0; x < width; ++x, out += 4) {
            // OpenJPEG keeps each component as a separate plane without row padding, so the source
            // index uses the width and only the output uses the pitch.
            const size_t at = size_t(y) * width + x;
            const uint8_t r = To8Bits(comps[0].data[at], comps[0]);
            const uint8_t g = grey ? r : To8Bits(comps[1].data[at], comps[1]);
            const uint8_t b = grey ? r : To8Bits(comps[2].data[at], comps[2]);
            out[0] = b;
            out[1] = g;
            out[2] = r;
            out[3] = decoded.numcomps == 4 ? To8Bits(comps[3].data[at], comps[3]) : 0xFF;
        }
    }
    return Succeed();
}

int J2K_getVersion()
{
    return 0x120000;
}

int J2K_getLastError()
{
    return g_lastError;
}

// The texts are literals: the caller must not free them, and asking for one leaves the last error
// as it was.
const char* J2K_getErrorStr(int error)
{
    switch (error) {
    case J2K_OK: return "no error";
    case J2K_ERR_ARGUMENT: return "invalid argument";
    case J2K_ERR_FORMAT: return "not a JPEG-2000 image, or a damaged one";
    case J2K_ERR_UNSUPPORTED:
        return "unsupported image: only 1, 3 or 4 components without subsampling are decoded";
    case J2K_ERR_OPTIONS: return "unsupported options: only \"bpp=4,rl=0\" is understood";
    case J2K_ERR_BUFFER: return "output buffer too small";
    case J2K_ERR_DECODE: return "the image data could not be decoded";
    case J2K_ERR_RESOLUTION: return "no such resolution level";
    default: return "unknown error";
    }
}

} // namespace

// The names must stay exactly as callers look them up. The number after @ is the 32-bit stdcall
// argument size, 4 bytes for each parameter, so J2K_Decode with five has 20; it does not change
// with the pointer size of this build.
ModuleExports J2kCodecExports()
{
    return {
        Export("_J2K_getVersion@0", &J2K_getVersion),
        Export("_J2K_OpenCustom@8", &J2K_OpenCustom),
        Export("_J2K_OpenFile@4", &J2K_OpenFile),
        Export("_J2K_Close@4", &J2K_Close),
        Export("_J2K_GetInfo@16", &J2K_GetInfo),
        Export("_J2K_GetResolutionDimensions@16", &J2K_GetResolutionDimensions),
        Export("_J2K_Decode@20", &J2K_Decode),
        Export("_J2K_getLastError@0", &J2K_getLastError),
        Export("_J2K_getErrorStr@4", &J2K_getErrorStr),
    };
}

} // namespace platform
