#pragma once
// Moving pixels between a memory image and a locked 3D texture piece, one
// routine per texture format and direction.
//
// Uploads convert the region {x, y, width, height} of the image, row after
// row, into texels a pitch apart, reading the palette form when the image
// has one and its 32-bit pixels otherwise; with pad set, the texel after each
// row's last one repeats it (the piece is wider than the region). Read-backs
// convert a piece back into 32-bit pixels (rows imageWidth apart), and give
// no change notice. A width or height of 0 or less copies nothing; a region
// that does not lie inside the image is refused whole.
//
// The 16-bit read-backs widen each channel by shifting (the low bits are
// zero). A4R4G4B4 keeps its alpha the same way, so that a purged image whose
// only copy is its textures keeps its transparency; R5G6B5 reads back opaque.
#include "platform/ddraw.h"

#include <cstdint>

namespace Vivra {

class MemoryImage;

void UploadTextureA8R8G8B8(void* bits, int32_t pitch, MemoryImage& image, int32_t x, int32_t y, int32_t width,
                           int32_t height, bool pad);
void UploadTextureA4R4G4B4(void* bits, int32_t pitch, MemoryImage& image, int32_t x, int32_t y, int32_t width,
                           int32_t height, bool pad);
void UploadTextureR5G6B5(void* bits, int32_t pitch, MemoryImage& image, int32_t x, int32_t y, int32_t width,
                         int32_t height, bool pad);
// The image's palette indices unchanged; nothing for an image without a
// palette form.
void UploadTexturePalette8(void* bits, int32_t pitch, MemoryImage& image, int32_t x, int32_t y, int32_t width,
                           int32_t height, bool pad);

void ReadTextureA8R8G8B8(const void* bits, int32_t pitch, uint32_t* pixels, int32_t imageWidth,
                         int32_t imageHeight, int32_t x, int32_t y, int32_t width, int32_t height);
void ReadTextureA4R4G4B4(const void* bits, int32_t pitch, uint32_t* pixels, int32_t imageWidth,
                         int32_t imageHeight, int32_t x, int32_t y, int32_t width, int32_t height);
void ReadTextureR5G6B5(const void* bits, int32_t pitch, uint32_t* pixels, int32_t imageWidth,
                       int32_t imageHeight, int32_t x, int32_t y, int32_t width, int32_t height);
// The palette's 256 entries are fetched once; an entry's flags byte is its
// alpha. Without a palette (or when it cannot be read) nothing is written.
void ReadTexturePalette8(platform::IDirectDrawPalette* palette, const void* bits, int32_t pitch, uint32_t* pixels,
                         int32_t imageWidth, int32_t imageHeight, int32_t x, int32_t y, int32_t width,
                         int32_t height);

// The texel of one pixel and back, as the routines convert them.
uint16_t ToA4R4G4B4(uint32_t argb);
uint16_t ToR5G6B5(uint32_t argb);
uint32_t FromA4R4G4B4(uint16_t texel);
uint32_t FromR5G6B5(uint16_t texel);

} // namespace Vivra
