// PNG decoding on arbitrary bytes: the input is decoded from memory and, as
// the image loaders read pictures, as a file through the engine's file layer,
// with and without looking for alpha. Either gives no picture or a whole one
// of at most the largest size, every pixel readable; both forms agree.
#include "engine/imagelib/ImageLib.h"
#include "fuzz_files.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Touches every pixel so that a picture shorter than its size is caught.
std::uint32_t checksum(const ImageLib::Image& image)
{
    if (image.width <= 0 || image.height <= 0 || image.PixelCount() > ImageLib::kMaxPixels ||
        image.PixelCount() != std::size_t(image.width) * std::size_t(image.height))
        std::abort();
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < image.PixelCount(); ++i)
        sum = sum * 31 + image.bits[i];
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string file = fuzz_files::private_folder("image-fuzz") + "/picture.png";
    std::unique_ptr<ImageLib::Image> bytes(ImageLib::DecodePngBytes(data, size));
    fuzz_files::write_file(file, data, size);
    for (bool alpha : {false, true}) {
        std::unique_ptr<ImageLib::Image> read(ImageLib::DecodeImageFile(file, alpha));
        if (!read != !bytes)
            std::abort();
        if (read && (read->width != bytes->width || read->height != bytes->height ||
                     checksum(*read) != checksum(*bytes)))
            std::abort();
    }
    return 0;
}
