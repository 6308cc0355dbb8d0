// The image decoders on arbitrary bytes. The first byte chooses the decoder
// (TGA, GIF, PNG, JPEG, JPEG-2000), the rest is the file, served from memory
// through the file layer. Each answer is no picture or a whole one within
// the size caps, and the file is closed again.
#include "engine/imagelib/ImageLib.h"
#include "nelvo/log.h"
#include "support/memory_pak_layer.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

struct Decoder {
    const char* name;
    ImageLib::Image* (*read)(const std::string&);
};

const Decoder kDecoders[] = {
    {"f.tga", &ImageLib::ReadTgaImage}, {"f.gif", &ImageLib::ReadGifImage},
    {"f.png", &ImageLib::ReadPngImage}, {"f.jpg", &ImageLib::ReadJpegImage},
    {"f.j2k", &ImageLib::ReadJpeg2000Image},
};

testing_support::MemoryPakLayer& Layer()
{
    static testing_support::MemoryPakLayer* layer = [] {
        nelvo::log_set_levels(nelvo::level_all, -2147483647);
        auto* made = new testing_support::MemoryPakLayer;
        Vivra::ReplacePakInterfaceForTesting(made);
        ImageLib::LoadJpeg2000Codec();
        return made;
    }();
    return *layer;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    testing_support::MemoryPakLayer& layer = Layer();
    const Decoder& decoder = kDecoders[data[0] % (sizeof kDecoders / sizeof kDecoders[0])];
    layer.Add(decoder.name, std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    std::unique_ptr<ImageLib::Image> image(decoder.read(decoder.name));
    if (layer.openFiles() != 0)
        std::abort();
    if (!image)
        return 0;
    if (!ImageLib::PictureSizeAllowed(image->width, image->height) || !image->bits)
        std::abort();
    // The first and last pixel of every row: a picture shorter than its
    // size shows under ASan, without walking 2^26 pixels on every input.
    std::uint32_t sum = 0;
    const std::size_t width = std::size_t(image->width);
    for (std::size_t row = 0; row < std::size_t(image->height); ++row)
        sum += image->bits[row * width] ^ image->bits[row * width + width - 1];
    return sum == 0x12345678 ? 0 : 0;
}
