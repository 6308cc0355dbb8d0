// The JPEG reader (ImageLib::ReadJpegImage) beside libjpeg-turbo decoding the
// same file straight into the layout our pictures hold (0xAARRGGBB words:
// blue, green, red, alpha bytes, JCS_EXT_BGRA), rows into the picture, a
// few scanlines a call. The file is made at start by libjpeg itself: 1024 ×
// 768, quality 90, colour subsampled 2 × 2 (the encoder's default), a
// picture of gradients and noise. Both read from memory: ours through a
// memory file layer, the library through its memory source. Before timing,
// the benchmark checks that both make the same pixels. Throughput is in
// pixels (items).
//
// Names: "jpeg_decode/1024x768/ours" beside ".../libjpeg_turbo".
#include "engine/imagelib/ImageLib.h"
#include "support/memory_pak_layer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
// jpeglib.h leaves FILE and size_t to its includer.
#include <jpeglib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

std::string MakeJpeg()
{
    std::vector<unsigned char> rgb(size_t(kWidth) * kHeight * 3);
    uint32_t noise = 2024;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int grain = int((noise >> 24) & 0x1F) - 16;
            unsigned char* p = &rgb[(size_t(y) * kWidth + size_t(x)) * 3];
            p[0] = static_cast<unsigned char>(std::clamp(x * 255 / kWidth + grain, 0, 255));
            p[1] = static_cast<unsigned char>(std::clamp(y * 255 / kHeight + grain, 0, 255));
            p[2] = static_cast<unsigned char>(std::clamp(((x / 32 + y / 32) % 2) * 160 + 48 + grain, 0, 255));
        }
    }
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = kWidth;
    info.image_height = kHeight;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = &rgb[size_t(info.next_scanline) * kWidth * 3];
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    std::string bytes(reinterpret_cast<const char*>(out), size);
    jpeg_destroy_compress(&info);
    std::free(out);
    return bytes;
}

const std::string& File()
{
    static const std::string bytes = MakeJpeg();
    return bytes;
}

// libjpeg-turbo's decode into 0xAARRGGBB words, as our pictures hold them.
std::unique_ptr<uint32_t[]> DecodeWithLibrary(const std::string& bytes)
{
    jpeg_decompress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    const size_t width = info.output_width;
    std::unique_ptr<uint32_t[]> pixels(new uint32_t[width * info.output_height]);
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[4];
        const unsigned left = std::min(4u, info.output_height - info.output_scanline);
        for (unsigned i = 0; i < left; ++i)
            rows[i] = reinterpret_cast<JSAMPROW>(&pixels[(info.output_scanline + i) * width]);
        jpeg_read_scanlines(&info, rows, left);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return pixels;
}

void Ours(benchmark::State& state)
{
    const std::string& bytes = File();
    testing_support::MemoryPakLayer layer;
    layer.Add("bench.jpg", bytes);
    testing_support::ScopedPakLayer scoped(layer);
    // Both sides must make the same picture for the ratio to mean anything.
    std::unique_ptr<ImageLib::Image> first(ImageLib::ReadJpegImage("bench.jpg"));
    std::unique_ptr<uint32_t[]> peer = DecodeWithLibrary(bytes);
    const size_t count = size_t(kWidth) * kHeight;
    if (!first || first->PixelCount() != count || !std::equal(peer.get(), peer.get() + count, first->bits.get())) {
        state.SkipWithError("the pictures of ours and libjpeg-turbo differ");
        return;
    }
    for (auto _ : state) {
        std::unique_ptr<ImageLib::Image> image(ImageLib::ReadJpegImage("bench.jpg"));
        benchmark::DoNotOptimize(image.get());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void Library(benchmark::State& state)
{
    const std::string& bytes = File();
    for (auto _ : state) {
        std::unique_ptr<uint32_t[]> pixels = DecodeWithLibrary(bytes);
        benchmark::DoNotOptimize(pixels.get());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

BENCHMARK(Ours)->Name("jpeg_decode/1024x768/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(Library)->Name("jpeg_decode/1024x768/libjpeg_turbo")->Unit(benchmark::kMillisecond);

} // namespace
