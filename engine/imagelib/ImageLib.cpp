// The picture, the size caps, and the choice of decoder by file name with the
// merge of a separate alpha file.
#include "engine/imagelib/ImageLib.h"

#include <cctype>
#include <cstdlib>
#include <limits>
#include <new>

namespace ImageLib {

std::atomic<uint32_t> AlphaOnlyColor{0xFFFFFF};

namespace {
std::atomic<DecodeMemo*> g_decodeMemo{nullptr};
} // namespace

void SetDecodeMemoForTesting(DecodeMemo* memo)
{
    g_decodeMemo.store(memo);
}

void PixelBlockFree::operator()(uint32_t* pixels) const noexcept
{
    // Matches the calloc and malloc in NewPixelBlock; delete[] would be wrong here.
    std::free(pixels);
}

PixelBlock NewPixelBlock(size_t count, bool zeroed)
{
    // Keeps (count + 1) * 4, the pixels plus the spare word, from wrapping round to a small
    // allocation.
    if (count > std::numeric_limits<size_t>::max() / sizeof(uint32_t) - 1)
        return nullptr;
    if (zeroed)
        return PixelBlock(static_cast<uint32_t*>(std::calloc(count + 1, sizeof(uint32_t))));
    PixelBlock block(static_cast<uint32_t*>(std::malloc((count + 1) * sizeof(uint32_t))));
    if (block)
        block[count] = 0;
    return block;
}

// Relies on width and height being declared before bits, as PixelCount reads them. An empty
// picture still gets its spare word, so null bits mean that the allocation failed.
Image::Image(int32_t w, int32_t h) : width(w < 0 ? 0 : w), height(h < 0 ? 0 : h), bits(NewPixelBlock(PixelCount()))
{
    if (!bits)
        throw std::bad_alloc();
}

Image::~Image() = default;

size_t Image::PixelCount() const
{
    if (width <= 0 || height <= 0)
        return 0;
    return size_t(width) * size_t(height);
}

bool PictureSizeAllowed(int64_t width, int64_t height)
{
    // The sides are checked first, so the product is at most 2^28. The area cap still matters:
    // 16384 × 4096 is exactly 2^26 and passes, 16384 × 4097 does not.
    return width > 0 && height > 0 && width <= kMaxDimension && height <= kMaxDimension &&
           uint64_t(width) * uint64_t(height) <= kMaxPixels;
}

namespace {

// Only a is lowered, so b must be lower case. The final test needs both to end together: ".jp" and
// ".jpgx" both fail against ".jpg".
bool SameExtension(const std::string& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i])
            return false;
    return i == a.size() && !b[i];
}

struct Decoder {
    const char* extension;
    Image* (*read)(const std::string&);
    bool bytesAlone;  // the picture depends on the file's bytes and nothing else
};

// The order counts: a name without extension takes the first decoder that gives a picture.
const Decoder kDecoders[] = {
    {".tga", &ReadTgaImage, true},       {".jpg", &ReadJpegImage, true},      {".gif", &ReadGifImage, true},
    {".png", &ReadPngImage, true},       {".j2k", &ReadJpeg2000Image, false}, {".jp2", &ReadJpeg2000Image, false},
};

std::unique_ptr<Image> RunDecoder(const Decoder& decoder, const std::string& fileName)
{
    if (decoder.bytesAlone)
        if (DecodeMemo* memo = g_decodeMemo.load())
            return memo->Decode(fileName, decoder.read);
    return std::unique_ptr<Image>(decoder.read(fileName));
}

// Folder, stem and extension of a name whose folder part ends at the last
// '\' or '/'.
struct NameParts {
    std::string folder;  // with its separator
    std::string file;    // after the separator, extension included
    std::string stem;    // the whole name without the extension
    std::string extension;
};

NameParts SplitName(const std::string& name)
{
    NameParts parts;
    const size_t separator = name.find_last_of("\\/");
    const size_t fileStart = separator == std::string::npos ? 0 : separator + 1;
    parts.folder = name.substr(0, fileStart);
    parts.file = name.substr(fileStart);
    const size_t dot = name.find_last_of('.');
    // A dot in the folder part starts no extension: "v1.2/logo" gives folder "v1.2/", file "logo",
    // the whole name as stem and an empty extension.
    if (dot != std::string::npos && dot >= fileStart) {
        parts.stem = name.substr(0, dot);
        parts.extension = name.substr(dot);
    } else {
        parts.stem = name;
    }
    return parts;
}

std::unique_ptr<Image> DecodeByExtension(const NameParts& parts)
{
    for (const Decoder& decoder : kDecoders) {
        // A given extension picks its one decoder, with no fallback to the others; an unknown one
        // gives null.
        if (!parts.extension.empty() && !SameExtension(parts.extension, decoder.extension))
            continue;
        const std::string& extension = parts.extension.empty() ? std::string(decoder.extension) : parts.extension;
        if (std::unique_ptr<Image> image = RunDecoder(decoder, parts.stem + extension))
            return image;
    }
    return nullptr;
}

} // namespace

Image* DecodeImageFile(const std::string& name, bool lookForAlpha)
{
    const NameParts parts = SplitName(name);
    std::unique_ptr<Image> image = DecodeByExtension(parts);
    if (!lookForAlpha)
        return image.release();

    // For "art/logo" this tries "art/_logo", then "art/logo_", each through the decoders in turn.
    // Passing false stops an alpha file from looking for an alpha file of its own.
    std::unique_ptr<Image> alpha{DecodeImageFile(parts.folder + "_" + parts.file, false)};
    if (!alpha)
        alpha.reset(DecodeImageFile(name + "_", false));
    if (!alpha)
        return image.release();

    const size_t count = alpha->PixelCount();
    if (!image) {
        const uint32_t color = AlphaOnlyColor.load() & 0xFFFFFF;
        // The mask's blue byte moves to the top: 0xFF808080 with colour 0xFFFFFF becomes
        // 0x80FFFFFF.
        for (size_t i = 0; i < count; ++i)
            alpha->bits[i] = (alpha->bits[i] & 0xFF) << 24 | color;
        return alpha.release();
    }
    // A mask of another size is ignored and the picture keeps its own alpha. With equal sizes,
    // count from the mask fits both blocks: 0xFF102030 under a blue of 0x40 becomes 0x40102030.
    if (image->width == alpha->width && image->height == alpha->height) {
        for (size_t i = 0; i < count; ++i)
            image->bits[i] = (image->bits[i] & 0xFFFFFF) | (alpha->bits[i] & 0xFF) << 24;
    }
    return image.release();
}

} // namespace ImageLib
