#pragma once
// Decoded pictures and the image files they come from and go to.
//
// A picture is width × height 32-bit pixels 0xAARRGGBB, row after row from
// the top. Decoders read through the engine's file layer, so files inside an
// archive and loose files load alike. Files are outside input: a file that is
// not a picture, is cut short, or claims more than the size caps below gives
// no picture (null), never a read or write out of bounds. Where a format
// keeps what was decoded before its data stopped (a GIF that ends early, a
// JPEG whose end is missing) the picture has its declared size.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace ImageLib {

// A picture's pixel block, zero-filled. It comes from calloc: the system
// hands out a large block as pages that cost nothing until written, so a
// large picture whose data stop early costs only what was decoded. One spare
// word follows the pixels, so that a MemoryImage can take the block over as
// its pixel array (its guard word goes there) instead of copying it.
struct PixelBlockFree {
    void operator()(uint32_t* pixels) const noexcept;
};
using PixelBlock = std::unique_ptr<uint32_t[], PixelBlockFree>;
// A block of count pixels and the spare word, or null when memory runs out.
// The pixels are zero-filled unless the caller writes every one of them
// (zeroed false): a block the allocator reuses would otherwise be cleared
// only to be written over. The spare word is always 0.
PixelBlock NewPixelBlock(size_t count, bool zeroed = true);

class Image {
public:
    int32_t width = 0;
    int32_t height = 0;
    PixelBlock bits;

    Image() = default;
    // An image of this size, every pixel 0 (transparent black).
    Image(int32_t width, int32_t height);
    virtual ~Image();

    size_t PixelCount() const;
};

// The size caps every decoder applies before it allocates: at most
// kMaxDimension pixels across and down, kMaxPixels in all.
constexpr int64_t kMaxDimension = 16384;
constexpr size_t kMaxPixels = size_t(1) << 26;
// Whether a picture of width × height is one the decoders make (positive
// sizes within the caps), computed in 64 bits.
bool PictureSizeAllowed(int64_t width, int64_t height);

// The colour of a picture made from an alpha file alone (24 bits, 0xRRGGBB).
// The resource manager sets it around each image load; the loading thread
// reads it while decoding.
extern std::atomic<uint32_t> AlphaOnlyColor;

// Decodes name by its extension (".tga", ".jpg", ".gif", ".png", ".j2k",
// ".jp2", any letter case), or tries them in that order when the name has
// none. With lookForAlpha the blue channel of a separate alpha file
// ("folder\_name", else "name_") becomes the picture's alpha. The caller
// deletes the picture; null when nothing decodes.
Image* DecodeImageFile(const std::string& name, bool lookForAlpha);

// The decoders, each opening the file through the file layer ("rb").
Image* ReadTgaImage(const std::string& fileName);
Image* ReadJpegImage(const std::string& fileName);
Image* ReadGifImage(const std::string& fileName);
Image* ReadPngImage(const std::string& fileName);
Image* ReadJpeg2000Image(const std::string& fileName);

// Write the picture as an 8-bit RGBA PNG file, or as an RGB JPEG file of
// quality 80. The file appears whole or not at all (written beside, then
// renamed into place). False on any failure, including an empty picture.
bool WritePngImage(const std::string& fileName, Image* image);
bool WriteJpegImage(const std::string& fileName, Image* image);

// The JPEG-2000 codec module ("j2k-codec.dll"): loaded by the application
// at construction and freed at termination. Without it, or when it proves
// unusable (a function missing, too old), JPEG-2000 files give no picture;
// an unusable codec stays off for the rest of the run.
void LoadJpeg2000Codec();
void FreeJpeg2000Codec();
// Tests only: frees the codec and forgets that it was found unusable.
void ResetJpeg2000CodecForTesting();

// Tests only: a memo that DecodeImageFile asks in place of a decoder whose
// picture depends on the file's bytes alone (TGA, JPEG, GIF, PNG; not
// JPEG-2000, whose result depends on the codec module). Decode returns what
// read(fileName) returns, as a picture the caller owns. Set to null to decode
// directly again; the memo must outlive every decode that may use it.
class DecodeMemo {
public:
    using Reader = Image* (*)(const std::string& fileName);
    virtual ~DecodeMemo() = default;
    virtual std::unique_ptr<Image> Decode(const std::string& fileName, Reader read) = 0;
};
void SetDecodeMemoForTesting(DecodeMemo* memo);

} // namespace ImageLib
