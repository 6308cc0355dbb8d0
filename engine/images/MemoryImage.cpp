#include "engine/images/MemoryImage.h"
#include "engine/images/NativeRows.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Vivra {

namespace {

// width × height + 1 (the guard word) must fit an array of 32-bit words.
size_t CheckedPixelCount(int32_t width, int32_t height)
{
    const size_t w = size_t(std::max(width, 0));
    const size_t h = size_t(std::max(height, 0));
    const size_t limit = std::numeric_limits<size_t>::max() / sizeof(uint32_t) - 1;
    if (w != 0 && h > limit / w)
        throw std::length_error("image size too large");
    return w * h;
}

// An array for count pixels and the guard word, left as it comes: for a
// caller that writes all of it at once, so the pixels are not cleared first.
MemoryImage::PixelArray UnclearedPixelArray(size_t count)
{
    MemoryImage::PixelArray array(static_cast<uint32_t*>(std::malloc((count + 1) * sizeof(uint32_t))));
    if (!array)
        throw std::bad_alloc();
    return array;
}

// Runs never cross rows; a pixel's byte counts the pixels from it to the end
// of its run, itself included, capped at 255. One pass a row, from its end.
template <class ClassOf>
void FillRuns(uint8_t* out, int32_t width, int32_t height, ClassOf classOf)
{
    if (width <= 0 || height <= 0)
        return;
    for (int32_t y = 0; y < height; ++y) {
        const size_t row = size_t(y) * size_t(width);
        uint8_t* o = out + row;
        int cls = classOf(row + size_t(width - 1));
        uint32_t run = 1;
        o[width - 1] = 1;
        for (int32_t x = width - 2; x >= 0; --x) {
            const int c = classOf(row + size_t(x));
            run = c == cls ? std::min(run + 1u, 255u) : 1u;
            cls = c;
            o[x] = uint8_t(run);
        }
    }
}

int AlphaClass(uint32_t alpha)
{
    return alpha == 0 ? 0 : alpha == 255 ? 1 : 2;
}

uint32_t DecodeChannel(uint32_t entry, uint32_t mask, int32_t shift, int32_t bits, uint32_t divisor)
{
    return ((((((entry & mask) << 8) / divisor) & mask) << 8) >> (shift + bits)) & 0xFF;
}

} // namespace

MemoryImage::MemoryImage() : MemoryImage(ImageServices::Current()) {}

MemoryImage::MemoryImage(ImageServices& services) : app(&services)
{
    app->RegisterMemoryImage(this);
}

MemoryImage::MemoryImage(const MemoryImage& other)
    : Image(other),
      changeCount(other.changeCount),
      acceleratedHints(other.acceleratedHints),
      hintsForced(other.hintsForced),
      hasTransparent(other.hasTransparent),
      hasTranslucent(other.hasTranslucent),
      isVolatile(other.isVolatile),
      purgeWanted(other.purgeWanted),
      palettizeWanted(other.palettizeWanted),
      bitsChanged(other.bitsChanged),
      app(other.app),
      m_nativeFormat(other.m_nativeFormat),
      m_nativeFromPalette(other.m_nativeFromPalette)
{
    const size_t count = PixelCount();
    if (other.pixels) {
        pixels = UnclearedPixelArray(count);
        std::copy_n(other.pixels.get(), count + 1, pixels.get());
    } else if (!other.palette) {
        // Decoded straight into the copy: the other keeps the form it has.
        pixels = NewPixelArray(count);
        other.DecodeInto(pixels.get(), count);
    }
    if (other.palette) {
        palette = std::make_unique<uint32_t[]>(256);
        std::copy_n(other.palette.get(), 256, palette.get());
    }
    if (other.paletteIndices) {
        paletteIndices = std::make_unique<uint8_t[]>(count);
        std::copy_n(other.paletteIndices.get(), count, paletteIndices.get());
    }
    if (other.nativeAlphaTable) {
        const size_t entries = other.m_nativeFromPalette ? 256 : count;
        nativeAlphaTable = std::make_unique<uint32_t[]>(entries);
        std::copy_n(other.nativeAlphaTable.get(), entries, nativeAlphaTable.get());
    }
    if (other.runLengthAlphaTable) {
        runLengthAlphaTable = std::make_unique<uint8_t[]>(count);
        std::copy_n(other.runLengthAlphaTable.get(), count, runLengthAlphaTable.get());
    }
    if (other.runLengthAdditiveTable) {
        runLengthAdditiveTable = std::make_unique<uint8_t[]>(count);
        std::copy_n(other.runLengthAdditiveTable.get(), count, runLengthAdditiveTable.get());
    }
    app->RegisterMemoryImage(this);
}

MemoryImage::~MemoryImage()
{
    app->UnregisterMemoryImage(this);
}

size_t MemoryImage::PixelCount() const
{
    return size_t(std::max(width, 0)) * size_t(std::max(height, 0));
}

MemoryImage::PixelArray MemoryImage::NewPixelArray(size_t count)
{
    // calloc: a large array's fresh pages are zero already and not written.
    PixelArray array(static_cast<uint32_t*>(std::calloc(count + 1, sizeof(uint32_t))));
    if (!array)
        throw std::bad_alloc();
    array[count] = kGuardWord;
    return array;
}

uint32_t MemoryImage::NativeEntry(uint32_t p, const PixelFormat& f)
{
    const uint32_t m = (p >> 24) + 1;
    const uint32_t red = (((((p & 0xFF0000u) * m) >> 8) >> (24 - f.redBits)) << f.redShift) & f.redMask;
    const uint32_t green = (((((p & 0xFF00u) * m) >> 8) >> (16 - f.greenBits)) << f.greenShift) & f.greenMask;
    const uint32_t blue = (((((p & 0xFFu) * m) >> 8) >> (8 - f.blueBits)) << f.blueShift) & f.blueMask;
    return red | green | blue | (p & 0xFF000000u);
}

uint32_t MemoryImage::DecodeNativeEntry(uint32_t entry, const PixelFormat& f)
{
    const uint32_t a = entry >> 24;
    const uint32_t d = a + 1;
    const uint32_t red = DecodeChannel(entry, f.redMask, f.redShift, f.redBits, d);
    const uint32_t green = DecodeChannel(entry, f.greenMask, f.greenShift, f.greenBits, d);
    const uint32_t blue = DecodeChannel(entry, f.blueMask, f.blueShift, f.blueBits, d);
    return (a << 24) | (red << 16) | (green << 8) | blue;
}

bool MemoryImage::DecodeInto(uint32_t* into, size_t count) const
{
    if (DecodeOwnForm(into, count))
        return true;
    if (palette && paletteIndices) {
        for (size_t i = 0; i < count; ++i)
            into[i] = palette[paletteIndices[i]];
        return true;
    }
    if (nativeAlphaTable && !m_nativeFromPalette) {
        for (size_t i = 0; i < count; ++i)
            into[i] = DecodeNativeEntry(nativeAlphaTable[i], m_nativeFormat);
        return true;
    }
    if (acceleratedData) {
        TextureHook* textures = app ? app->Textures() : nullptr;
        if (textures && textures->ReadBackTextures(*this, into))
            return true;
        // A read-back that gave up may have written part of the array.
        std::fill_n(into, count, 0u);
    }
    // Otherwise the array is still as NewPixelArray left it: zeros.
    return false;
}

void MemoryImage::FreeNativeTable()
{
    nativeAlphaTable.reset();
    m_nativeFromPalette = false;
}

void MemoryImage::FreePalette()
{
    palette.reset();
    paletteIndices.reset();
    // A native table made from the palette has one entry per colour and
    // cannot outlive the index bytes that lead to it.
    if (m_nativeFromPalette)
        FreeNativeTable();
}

void MemoryImage::ClearRect(const IntRect& rect)
{
    uint32_t* px = Pixels();
    if (!px)
        return;
    const IntRect r = rect.Intersection(IntRect(0, 0, width, height));
    if (r.width > 0 && r.height > 0) {
        for (int32_t y = r.y; y < r.y + r.height; ++y)
            std::fill_n(px + size_t(y) * size_t(width) + size_t(r.x), size_t(r.width), 0u);
    }
    NotifyBitsChanged();
}

const uint32_t* MemoryImage::NativeAlphaTable(const PixelFormat& format)
{
    return NativeAlphaTableByRow(format, nullptr);
}

const uint32_t* MemoryImage::NativeAlphaTableByRow(const PixelFormat& format,
                                                   const std::function<void(int32_t, const uint32_t*)>& rowMade)
{
    if (nativeAlphaTable)
        return nativeAlphaTable.get();
    CommitPixels();
    if (palette) {
        auto table = std::make_unique<uint32_t[]>(256);
        for (size_t i = 0; i < 256; ++i)
            table[i] = NativeEntry(palette[i], format);
        nativeAlphaTable = std::move(table);
        m_nativeFromPalette = true;
        m_nativeFormat = format;
        return nativeAlphaTable.get();
    }
    const uint32_t* px = Pixels();
    const size_t count = PixelCount();
    // Every entry is written below: the table is not cleared first.
    std::unique_ptr<uint32_t[]> table(new uint32_t[count]);
    const bool native32 = blend::IsNative32(format);
    const size_t w = size_t(std::max(width, 0));
    for (size_t y = 0; w > 0 && y < count / w; ++y) {
        uint32_t* row = table.get() + y * w;
        const uint32_t* from = px + y * w;
        if (native32)
            blend::NativeEntryRow<blend::Active>(row, from, w);
        else
            for (size_t i = 0; i < w; ++i)
                row[i] = NativeEntry(from[i], format);
        if (rowMade)
            rowMade(int32_t(y), row);
    }
    nativeAlphaTable = std::move(table);
    m_nativeFromPalette = false;
    m_nativeFormat = format;
    return nativeAlphaTable.get();
}

const uint32_t* MemoryImage::MakeNative32Table(
    const PixelFormat& format, const std::function<void(int32_t, const uint32_t*, uint32_t*)>& makeRow)
{
    if (nativeAlphaTable || palette || !blend::IsNative32(format))
        return nullptr;
    CommitPixels();
    const uint32_t* px = Pixels();
    if (!px || palette)
        return nullptr;
    const size_t count = PixelCount();
    // Every entry is written by makeRow: the table is not cleared first.
    std::unique_ptr<uint32_t[]> table(new uint32_t[count]);
    const size_t w = size_t(std::max(width, 0));
    for (size_t y = 0; w > 0 && y < count / w; ++y)
        makeRow(int32_t(y), px + y * w, table.get() + y * w);
    nativeAlphaTable = std::move(table);
    m_nativeFromPalette = false;
    m_nativeFormat = format;
    return nativeAlphaTable.get();
}

const uint8_t* MemoryImage::RunLengthAlphaTable()
{
    CommitPixels();
    if (runLengthAlphaTable)
        return runLengthAlphaTable.get();
    const size_t count = PixelCount();
    auto table = std::make_unique<uint8_t[]>(count);
    if (count > 0) {
        if (palette && paletteIndices) {
            const uint32_t* pal = palette.get();
            const uint8_t* idx = paletteIndices.get();
            FillRuns(table.get(), width, height, [&](size_t i) { return AlphaClass(pal[idx[i]] >> 24); });
        } else if (nativeAlphaTable && !m_nativeFromPalette) {
            const uint32_t* native = nativeAlphaTable.get();
            FillRuns(table.get(), width, height, [&](size_t i) { return AlphaClass(native[i] >> 24); });
        } else {
            const uint32_t* px = Pixels();
            FillRuns(table.get(), width, height, [&](size_t i) { return AlphaClass(px[i] >> 24); });
        }
    }
    runLengthAlphaTable = std::move(table);
    return runLengthAlphaTable.get();
}

const uint8_t* MemoryImage::RunLengthAdditiveTable(const PixelFormat& format)
{
    if (runLengthAdditiveTable)
        return runLengthAdditiveTable.get();
    const uint32_t* native = NativeAlphaTable(format);
    const size_t count = PixelCount();
    auto table = std::make_unique<uint8_t[]>(count);
    if (count > 0) {
        if (m_nativeFromPalette) {
            const uint8_t* idx = paletteIndices.get();
            FillRuns(table.get(), width, height, [&](size_t i) { return (native[idx[i]] & 0xFFFFFFu) == 0 ? 0 : 1; });
        } else {
            FillRuns(table.get(), width, height, [&](size_t i) { return (native[i] & 0xFFFFFFu) == 0 ? 0 : 1; });
        }
    }
    runLengthAdditiveTable = std::move(table);
    return runLengthAdditiveTable.get();
}

void MemoryImage::PurgeSoftwarePixels()
{
    purgeWanted = true;
    if (app->IsAccelerated()) {
        if (!acceleratedData)
            return;
        // Textures built before the last change cannot give the picture back.
        TextureHook* textures = app->Textures();
        if (!textures || !textures->TexturesCurrent(*this))
            return;
    } else {
        const PixelFormat* format = app->DisplayFormat();
        if (!format)
            return;  // no display to build a native table for: keep the pixels
        if (!pixels && !paletteIndices)
            return;
        NativeAlphaTable(*format);
    }
    pixels.reset();
    if (acceleratedData)
        FreePalette();
}

void MemoryImage::DropSoftwareTables()
{
    if (!pixels && !paletteIndices)
        Pixels();
    FreeNativeTable();
    runLengthAdditiveTable.reset();
    runLengthAlphaTable.reset();
}

void MemoryImage::DropAcceleratedData()
{
    app->ForgetImageOnDisplay(*this);
}

void MemoryImage::DropAllCaches()
{
    DropSoftwareTables();
    DropAcceleratedData();
}

void MemoryImage::Restore()
{
    if (palettizeWanted)
        Palettize();
    if (purgeWanted)
        PurgeSoftwarePixels();
}

void MemoryImage::NotifyBitsChanged()
{
    changeCount = int32_t(uint32_t(changeCount) + 1u);
    bitsChanged = true;
    FreeNativeTable();
    runLengthAlphaTable.reset();
    runLengthAdditiveTable.reset();
}

void MemoryImage::CommitPixels()
{
    if (!bitsChanged || hintsForced)
        return;
    hasTranslucent = false;
    if (pixels) {
        // Without a branch a pixel: a picture's alpha classes change too
        // often along a row for a branch on each to be predicted.
        const size_t count = PixelCount();
        uint32_t transparent = 0, translucent = 0;
        for (size_t i = 0; i < count; ++i) {
            const uint32_t alpha = pixels[i] >> 24;
            transparent |= uint32_t(alpha == 0);
            translucent |= uint32_t(alpha - 1u < 254u);
        }
        hasTransparent = transparent != 0;
        hasTranslucent = translucent != 0;
    } else if (palette) {
        hasTransparent = false;
        for (size_t i = 0; i < 256; ++i) {
            const uint32_t alpha = palette[i] >> 24;
            if (alpha == 0)
                hasTransparent = true;
            else if (alpha != 255)
                hasTranslucent = true;
        }
    } else {
        hasTransparent = true;
    }
    bitsChanged = false;
}

void MemoryImage::DropNativeData()
{
    if (!pixels && !paletteIndices)
        Pixels();
    FreeNativeTable();
    runLengthAdditiveTable.reset();
}

void MemoryImage::ClearPixels()
{
    // A picture that had no form at all comes out of Pixels zeroed already
    // (a fresh screen-sized shade or effect picture): not cleared again.
    m_pixelsFreshZero = false;
    if (uint32_t* px = Pixels()) {
        if (!m_pixelsFreshZero)
            std::fill_n(px, PixelCount(), 0u);
    }
    m_pixelsFreshZero = false;
    NotifyBitsChanged();
}

void MemoryImage::SetPixels(const uint32_t* source, int32_t newWidth, int32_t newHeight, bool commit)
{
    if (source == pixels.get())
        return;
    newWidth = std::max(newWidth, 0);
    newHeight = std::max(newHeight, 0);
    const size_t count = CheckedPixelCount(newWidth, newHeight);
    if (!source && count > 0)
        throw std::invalid_argument("MemoryImage::SetPixels: no pixels given");
    FreePalette();
    if (newWidth != width || newHeight != height || !pixels) {
        pixels.reset();
        pixels = UnclearedPixelArray(count);
        width = newWidth;
        height = newHeight;
    }
    if (count > 0)
        std::copy_n(source, count, pixels.get());
    pixels[count] = kGuardWord;
    NotifyBitsChanged();
    if (commit)
        CommitPixels();
}

void MemoryImage::AdoptPixels(PixelArray block, int32_t newWidth, int32_t newHeight, bool commit)
{
    newWidth = std::max(newWidth, 0);
    newHeight = std::max(newHeight, 0);
    const size_t count = CheckedPixelCount(newWidth, newHeight);
    if (!block)
        throw std::invalid_argument("MemoryImage::AdoptPixels: no pixels given");
    FreePalette();
    pixels = std::move(block);
    width = newWidth;
    height = newHeight;
    pixels[count] = kGuardWord;
    NotifyBitsChanged();
    if (commit)
        CommitPixels();
}

void MemoryImage::Allocate(int32_t newWidth, int32_t newHeight)
{
    newWidth = std::max(newWidth, 0);
    newHeight = std::max(newHeight, 0);
    CheckedPixelCount(newWidth, newHeight);
    pixels.reset();
    FreePalette();
    width = newWidth;
    height = newHeight;
    hasTransparent = true;
    hasTranslucent = true;
    NotifyBitsChanged();
}

uint32_t* MemoryImage::Pixels()
{
    if (pixels)
        return pixels.get();
    const size_t count = PixelCount();
    auto array = NewPixelArray(count);
    m_pixelsFreshZero = !DecodeInto(array.get(), count);
    pixels = std::move(array);
    // The palette form is given up for the pixels; its native table, one
    // entry per colour, goes with it.
    if (palette)
        FreePalette();
    return pixels.get();
}

void MemoryImage::SetTransparencyHints(bool transparent, bool translucent)
{
    hintsForced = true;
    hasTransparent = transparent;
    hasTranslucent = translucent;
}

void MemoryImage::SetVolatile(bool volatileImage)
{
    isVolatile = volatileImage;
}

bool MemoryImage::Palettize()
{
    // With the pixels at hand the transparency analysis waits for the
    // palette: the palette holds exactly the pixels' colours (its unused
    // entries repeat one of them), so analysing its 256 entries gives the
    // flags a pass over every pixel would, and saves that pass. Without
    // them the analysis reads the form there is now, as it always did.
    const bool analyseAfter = !palette && pixels;
    if (!analyseAfter) {
        CommitPixels();
        if (palette)
            return true;
    }
    const uint32_t* px = Pixels();
    if (!px) {
        if (analyseAfter)
            CommitPixels();
        return false;
    }
    const size_t count = PixelCount();
    // Every index byte is written below before the form is kept (it is
    // thrown away when the colours run out): not cleared first.
    std::unique_ptr<uint8_t[]> indices(new uint8_t[count]);
    auto pal = std::make_unique<uint32_t[]>(256);

    // Colours met so far, ascending, each with its palette index; the palette
    // itself keeps first-appearance order.
    std::vector<std::pair<uint32_t, uint8_t>> sorted;
    sorted.reserve(256);
    size_t used = 0;
    bool ok = true;
    // Pictures are mostly runs of one colour: the last one found skips the
    // search.
    uint32_t lastColour = 0;
    uint8_t lastIndex = 0;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t colour = px[i];
        if (used > 0 && colour == lastColour) {
            indices[i] = lastIndex;
            continue;
        }
        auto at = std::lower_bound(sorted.begin(), sorted.end(), colour,
                                   [](const std::pair<uint32_t, uint8_t>& e, uint32_t c) { return e.first < c; });
        lastColour = colour;
        if (at != sorted.end() && at->first == colour) {
            lastIndex = indices[i] = at->second;
            continue;
        }
        if (used == 256) {
            ok = false;
            break;
        }
        pal[used] = colour;
        sorted.insert(at, {colour, uint8_t(used)});
        lastIndex = indices[i] = uint8_t(used);
        ++used;
    }
    if (!ok) {
        if (analyseAfter)
            CommitPixels();
        palettizeWanted = false;
        return false;
    }
    // The entries no pixel uses repeat entry 0, so that the analysis of the
    // palette form sees only colours the picture has. A picture without
    // pixels gets opaque black, as it has no transparent pixel either.
    const uint32_t filler = used > 0 ? pal[0] : 0xFF000000u;
    std::fill(pal.get() + used, pal.get() + 256, filler);

    palette = std::move(pal);
    paletteIndices = std::move(indices);
    pixels.reset();
    FreeNativeTable();
    if (analyseAfter)
        CommitPixels();
    palettizeWanted = true;
    return true;
}

} // namespace Vivra
