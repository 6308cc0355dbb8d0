// The GIF decoder (ImageLib::ReadGifImage) beside giflib (DGifSlurp followed
// by the palette lookup that our picture already holds) on the same files,
// made at start by giflib's own encoder: 64 × 64 and 1024 × 1024, plain and
// interlaced, a pattern of 64 colours with noise. Both read the file from
// memory: ours through a memory file layer, giflib through its read hook.
// Throughput is in pixels (items).
//
// Names: "gif_decode/<size>_<order>/ours" beside ".../giflib".
#include "engine/imagelib/ImageLib.h"
#include "support/memory_pak_layer.h"

#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct GifFile {
    int width;
    int height;
    std::string bytes;
};

// The first argument of EGifOpen arrives here as UserData: the string being filled. Giflib takes a
// count other than length as a failed write.
int AppendOutput(GifFileType* gif, const GifByteType* data, int length)
{
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), size_t(length));
    return length;
}

// Draws the whole picture before encoding it, because an interlaced file needs its rows out of
// order. The encoder appends to file.bytes through a raw pointer, so file must stay in place until
// EGifCloseFile.
GifFile MakeGif(int width, int height, bool interlaced)
{
    GifFile file{width, height, {}};
    std::vector<GifColorType> colors(256);
    // The casts keep the low 8 bits: entry 63 is (252, 66, 185), its 441 wrapping to 185. Pixels
    // use only entries 0 to 63 of the 256.
    for (int i = 0; i < 256; ++i)
        colors[size_t(i)] = {GifByteType(i * 4), GifByteType(255 - i * 3), GifByteType(i * 7)};
    ColorMapObject* map = GifMakeMapObject(256, colors.data());
    int error = 0;
    GifFileType* gif = EGifOpen(&file.bytes, &AppendOutput, &error);
    if (!gif || !map)
        throw std::runtime_error("giflib encoder");
    // The version is written together with the screen descriptor, so it has to be set first.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, width, height, 8, 0, map);
    EGifPutImageDesc(gif, 0, 0, width, height, interlaced, nullptr);
    uint32_t noise = 12345;
    std::vector<std::vector<GifPixelType>> rows(static_cast<size_t>(height), std::vector<GifPixelType>(static_cast<size_t>(width)));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            noise = noise * 214013u + 2531011u;
            // About one pixel in eight gets 0 to 3 added. At x = 20, y = 12 the base is 3 ^ 2 = 1,
            // so a jitter of 3 gives index 4.
            const int jitter = ((noise >> 16) & 0x7) == 0 ? int((noise >> 20) & 0x3) : 0;
            rows[size_t(y)][size_t(x)] = GifPixelType((((x / 6) ^ (y / 5)) + jitter) & 63);
        }
    // The file holds an interlaced image's rows in the order of its passes.
    const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
    // EGifPutLine takes no row number, so the call order decides: of 16 rows, 0 and 8 go first,
    // then 4 and 12, then 2, 6, 10 and 14, then the odd ones.
    if (interlaced) {
        for (int pass = 0; pass < 4; ++pass)
            for (int y = start[pass]; y < height; y += step[pass])
                EGifPutLine(gif, rows[size_t(y)].data(), width);
    } else {
        for (int y = 0; y < height; ++y)
            EGifPutLine(gif, rows[size_t(y)].data(), width);
    }
    // Closing writes the trailer, so bytes is a complete file only after this call.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return file;
}

// The first call encodes all four files, whichever index it asks for, so callers fetch theirs
// before the timed loop. The order must match names in Register.
const GifFile& File(int index)
{
    static const GifFile files[] = {MakeGif(64, 64, false), MakeGif(64, 64, true), MakeGif(1024, 1024, false),
                                    MakeGif(1024, 1024, true)};
    return files[index];
}

struct MemoryInput {
    const std::string* bytes;
    size_t at;
};

int ReadInput(GifFileType* gif, GifByteType* out, int length)
{
    auto* in = static_cast<MemoryInput*>(gif->UserData);
    // at never passes the size, so the subtraction cannot wrap. With 10 bytes left, a request for
    // 256 returns 10; at the end it returns 0.
    const size_t n = std::min(size_t(length), in->bytes->size() - in->at);
    std::memcpy(out, in->bytes->data() + in->at, n);
    in->at += n;
    return int(n);
}

// giflib's picture with the palette lookup ours does: 0xAARRGGBB from the
// palette in force, transparent black for the transparent index.
std::unique_ptr<uint32_t[]> DecodeWithGiflib(const GifFile& file)
{
    MemoryInput input{&file.bytes, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&input, &ReadInput, &error);
    if (!gif)
        return nullptr;
    if (DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1) {
        DGifCloseFile(gif, &error);
        return nullptr;
    }
    const SavedImage& image = gif->SavedImages[0];
    const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
    uint32_t palette[256];
    for (int i = 0; i < 256; ++i) {
        // Entries beyond the map stay opaque black, so every byte index finds a defined colour.
        palette[i] = 0xFF000000;
        if (map && i < map->ColorCount)
            palette[i] |= uint32_t(map->Colors[i].Red) << 16 | uint32_t(map->Colors[i].Green) << 8 | map->Colors[i].Blue;
    }
    GraphicsControlBlock control{};
    // An image without a graphics control extension leaves control as set here, and
    // NO_TRANSPARENT_COLOR is -1, which no index from 0 to 255 equals.
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif, 0, &control);
    const size_t count = size_t(image.ImageDesc.Width) * size_t(image.ImageDesc.Height);
    std::unique_ptr<uint32_t[]> pixels(new uint32_t[count]());
    for (size_t i = 0; i < count; ++i) {
        const int index = image.RasterBits[i];
        pixels[i] = index == control.TransparentColor ? 0 : palette[index];
    }
    // image and map point into memory that this call frees, so pixels must be filled before it.
    DGifCloseFile(gif, &error);
    return pixels;
}

void Ours(benchmark::State& state, int index)
{
    const GifFile& file = File(index);
    testing_support::MemoryPakLayer layer;
    layer.Add("bench.gif", file.bytes);
    testing_support::ScopedPakLayer scoped(layer);
    // Both sides must make the same picture for the ratio to mean anything.
    std::unique_ptr<ImageLib::Image> first(ImageLib::ReadGifImage("bench.gif"));
    std::unique_ptr<uint32_t[]> peer = DecodeWithGiflib(file);
    const size_t count = size_t(file.width) * size_t(file.height);
    // The size test comes before std::equal, which reads count words from both pictures.
    if (!first || !peer || first->PixelCount() != count ||
        !std::equal(peer.get(), peer.get() + count, first->bits.get())) {
        state.SkipWithError("the pictures of ours and giflib differ");
        return;
    }
    for (auto _ : state) {
        std::unique_ptr<ImageLib::Image> image(ImageLib::ReadGifImage("bench.gif"));
        benchmark::DoNotOptimize(image.get());
    }
    state.SetItemsProcessed(state.iterations() * file.width * file.height);
}

void Giflib(benchmark::State& state, int index)
{
    const GifFile& file = File(index);
    for (auto _ : state) {
        std::unique_ptr<uint32_t[]> pixels = DecodeWithGiflib(file);
        benchmark::DoNotOptimize(pixels.get());
    }
    state.SetItemsProcessed(state.iterations() * file.width * file.height);
}

void Register()
{
    const char* names[] = {"64_plain", "64_interlaced", "1024_plain", "1024_interlaced"};
    for (int i = 0; i < 4; ++i) {
        benchmark::RegisterBenchmark((std::string("gif_decode/") + names[i] + "/ours").c_str(), &Ours, i);
        benchmark::RegisterBenchmark((std::string("gif_decode/") + names[i] + "/giflib").c_str(), &Giflib, i);
    }
}

// Initialising this constant runs Register before main, so the benchmarks are known by the time
// the library runs them.
[[maybe_unused]] const bool registered = (Register(), true);

} // namespace
