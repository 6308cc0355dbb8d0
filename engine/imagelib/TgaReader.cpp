// Uncompressed 32-bit Truevision TGA files: an 18-byte header, then the rows
// from the bottom up, blue, green, red and alpha per pixel.
#include "engine/imagelib/ImageFile.h"

#include <vector>

namespace ImageLib {

Image* ReadTgaImage(const std::string& fileName)
{
    PakFileHandle file(fileName);
    if (!file)
        return nullptr;
    ByteReader in(file.get());
    // ID length, colour map type and image type, the colour map fields and
    // the origin are not consulted: the pixels follow the header.
    uint16_t width = 0, height = 0;
    uint8_t depthAndDescriptor[2];
    if (!in.Skip(12) || !in.U16(width) || !in.U16(height) || !in.Read(depthAndDescriptor, 2))
        return nullptr;
    if (depthAndDescriptor[0] != 32)
        return nullptr;
    // A file that cannot hold the pixels it claims is refused before the
    // picture is allocated.
    if (!in.Holds(uint64_t(width) * height * 4))
        return nullptr;
    std::unique_ptr<Image> image = NewPicture(width, height);
    if (!image)
        return nullptr;
    std::vector<uint8_t> row(size_t(width) * 4);
    for (int r = 0; r < height; ++r) {
        // A file cut short gives no picture rather than one with rows unset.
        if (!in.Read(row.data(), row.size()))
            return nullptr;
        StoreBgraRow(row.data(), &image->bits[size_t(height - 1 - r) * width], width);
    }
    return image.release();
}

} // namespace ImageLib
