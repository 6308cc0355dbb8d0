// The image decoders on arbitrary bytes. The first byte chooses the decoder
// (TGA, GIF, PNG, JPEG, JPEG-2000), the rest is the file, served from memory
// through the file layer. Each answer is no picture or a whole one within
// the size caps, every pixel readable, and the file is closed again.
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
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < image->PixelCount(); ++i)
        sum = sum * 31 + image->bits[i];
    return sum == 0x12345678 ? 0 : 0;
}
