#pragma once
// A picture in main memory. Its content lives in up to four forms at once:
// 32-bit ARGB pixels, a palette form (256 colours and an index byte a pixel),
// a table in the display's pixel format, and the 3D device's textures. Any
// form may be dropped while another remains; Pixels rebuilds the 32-bit form
// on demand. The blitters' caches (the native table and two run-length
// tables) are built lazily and dropped by NotifyBitsChanged.
#include "engine/images/Image.h"
#include "engine/images/ImageServices.h"
#include "engine/imagelib/ImageLib.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace Vivra {

class MemoryImage : public Image {
public:
    // Written after the last pixel of every pixel array.
    static constexpr uint32_t kGuardWord = 0x4BEEFADE;

    enum AcceleratedHint : uint32_t {
        HINT_MIN_SUBDIVIDE = 1,
        HINT_PREFER_A4R4G4B4 = 4,
        HINT_PREFER_A8R8G8B8 = 8,
    };

    // Pixel arrays are freed as a decoded picture's block is, so a loaded
    // image takes that block over without a copy.
    using PixelArray = ImageLib::PixelBlock;

    // width × height pixels 0xAARRGGBB, row after row, then the guard word.
    PixelArray pixels;
    int32_t changeCount = 0;               // counts change notices
    TextureData* acceleratedData = nullptr;  // the 3D device's record, owned by the device
    uint32_t acceleratedHints = 0;
    std::unique_ptr<uint32_t[]> palette;          // 256 entries
    std::unique_ptr<uint8_t[]> paletteIndices;    // width × height; present exactly with palette
    bool hintsForced = false;
    bool hasTransparent = false;   // some pixel has alpha 0
    bool hasTranslucent = false;   // some pixel has alpha 1..254
    bool isVolatile = false;
    bool purgeWanted = false;
    bool palettizeWanted = false;
    // Premultiplied by (alpha + 1) / 256 in the display's layout, alpha on
    // top: 256 entries in palette form, else one per pixel.
    std::unique_ptr<uint32_t[]> nativeAlphaTable;
    std::unique_ptr<uint8_t[]> runLengthAlphaTable;
    std::unique_ptr<uint8_t[]> runLengthAdditiveTable;
    bool bitsChanged = false;      // since the last transparency analysis
    ImageServices* app = nullptr;  // the services this image is registered with

    // Registers with the process-wide services, or with the given ones.
    MemoryImage();
    explicit MemoryImage(ImageServices& services);
    // A copy of the other's current content; the other is read, never changed.
    MemoryImage(const MemoryImage& other);
    MemoryImage& operator=(const MemoryImage&) = delete;
    ~MemoryImage() override;

    // Zeroes the part of rect that lies inside the image.
    void ClearRect(const IntRect& rect) override;

    // The software drawing slots on the 32-bit pixels. Each clamps its colour
    // once (Color::Clamped) and checks its arguments against the image once
    // at entry, so that a direct caller that did not clip never writes
    // outside; the drawing context has clipped already. When Pixels answers
    // null (a surface image without a lock), a slot draws nothing and gives
    // no change notice.
    //
    // Normal mode in every draw mode: the rectangle is cut to the image.
    void FillRect(const IntRect& rect, const Color& color, int32_t drawMode) override;
    // Horizontal and vertical lines go to FillRect; slanted ones are drawn
    // only with both ends inside [0, width − 1] × [0, height − 1], finite.
    void DrawLine(double x1, double y1, double x2, double y2, const Color& color, int32_t drawMode) override;
    // As DrawLine; slanted lines are anti-aliased and drawn in mode 0 only.
    void DrawLineSmooth(double x1, double y1, double x2, double y2, const Color& color,
                        int32_t drawMode) override;
    // Each span is cut to the image; a span whose coverage bytes are not all
    // inside the coverage buffer is skipped. The draw mode is not read.
    void FillSpansWithCoverage(const Span* spans, int32_t count, const Color& color, int32_t drawMode,
                               const uint8_t* coverage, size_t coverageSize, int32_t coverageX,
                               int32_t coverageY, int32_t coverageRowLength) override;
    // Mode 0 NormalBlit, mode 1 AdditiveBlit, any other mode nothing at all.
    void Blit(Image* source, int32_t x, int32_t y, const IntRect& sourceRect, const Color& color,
              int32_t drawMode) override;
    // BlitRotated at angle 0 about (0, 0).
    void BlitAt(Image* source, float x, float y, const IntRect& sourceRect, const IntRect& clip,
                const Color& color, int32_t drawMode) override;
    // Sampled bilinearly in 16.16 fixed point; mode 0 blends, every other
    // mode adds. Columns whose samples (with their right and lower
    // neighbours) would leave the source rectangle are not drawn, so at
    // angle 0 and whole-number positions the rectangle's first column, last
    // column and last row stay out. A side of kMaxRotatedSide or more draws
    // nothing. The clip is cut to this image first.
    void BlitRotated(Image* source, float x, float y, const IntRect& sourceRect, const IntRect& clip,
                     const Color& color, int32_t drawMode, double angle, float centerX, float centerY) override;
    // Through the rasteriser (RasterMatrixBlit, RasterTexturedTriangles),
    // with MemoryImageFormatCode of this image; the clip is cut to this
    // image first. The fill table must have been filled
    // (InitTriangleFillTable).
    void BlitTransformed(Image* source, float x, float y, const Matrix3x3& matrix, const IntRect& clip,
                         const Color& color, int32_t drawMode, const IntRect& sourceRect, bool smoothing) override;
    void BlitTexturedTriangles(Image* texture, const TriVertex* triangles, int32_t count, const IntRect& clip,
                               const Color& color, int32_t drawMode, float tx, float ty, bool smoothing) override;
    // MapStretchRects, then QuickStretchBlit (fastStretch) or
    // SmoothStretchBlit. The clip is cut to this image first.
    void StretchBlit(Image* source, const IntRect& destRect, const IntRect& sourceRect, const IntRect& clip,
                     const Color& color, int32_t drawMode, bool fastStretch) override;
    // Nearest sample, with the normal blit's white compositing; draws only
    // with opaque white (any other colour, or a source that is not a memory
    // image, draws nothing but still gives the change notice). destI must
    // lie inside this image; sample positions stay inside the source window
    // (srcF rounded out and cut to the source image).
    virtual void QuickStretchBlit(Image* source, const IntRect& destI, const DoubleRect& srcF, const Color& color,
                                  int32_t drawMode);
    // Area average when shrinking, linear when enlarging, each axis on its
    // own. Colour and mode are not read. destI must lie inside this image;
    // only the source window (srcF rounded out and cut to the source image)
    // is read.
    virtual void SmoothStretchBlit(Image* source, const IntRect& destI, const DoubleRect& srcF,
                                   const Color& color, int32_t drawMode);

    // The routines behind the line slots, with the same entry checks.
    virtual void NormalDrawLine(double x1, double y1, double x2, double y2, const Color& color);
    virtual void AdditiveDrawLine(double x1, double y1, double x2, double y2, const Color& color);
    virtual void NormalDrawLineSmooth(double x1, double y1, double x2, double y2, const Color& color);
    // The blits behind Blit. The source must be a MemoryImage and sourceRect
    // must lie inside it, else nothing is drawn and no change notice given;
    // the destination {x, y, sourceRect's size} is cut to this image and the
    // source rectangle moves by what was cut on the left and top.
    virtual void NormalBlit(Image* source, int32_t x, int32_t y, const IntRect& sourceRect, const Color& color);
    virtual void AdditiveBlit(Image* source, int32_t x, int32_t y, const IntRect& sourceRect,
                              const Color& color);

    virtual const uint32_t* NativeAlphaTable(const PixelFormat& format);
    // NativeAlphaTable; a table of one entry a pixel made by this call is
    // made row by row, rowMade(y, entries of row y) called as each row is
    // written, so that a first blit can draw each row while its entries are
    // still in the cache.
    const uint32_t* NativeAlphaTableByRow(const PixelFormat& format,
                                          const std::function<void(int32_t, const uint32_t*)>& rowMade);
    // The table of a picture with 32-bit pixels and none yet, for the 32-bit
    // red-green-blue layout (blend::IsNative32), made row by row by
    // makeRow(y, pixels of row y, entries of row y), which writes every
    // entry of the row as blend::NativeEntryRow does: a first blit makes
    // and draws each row in one pass. Null, with nothing made, for a
    // palette picture, one that has a table, or another layout.
    const uint32_t* MakeNative32Table(const PixelFormat& format,
                                      const std::function<void(int32_t, const uint32_t*, uint32_t*)>& makeRow);
    virtual const uint8_t* RunLengthAlphaTable();
    virtual const uint8_t* RunLengthAdditiveTable(const PixelFormat& format);
    // Drops the 32-bit pixels once another form holds the picture.
    virtual void PurgeSoftwarePixels();
    virtual void DropSoftwareTables();
    virtual void DropAcceleratedData();
    virtual void DropAllCaches();
    // Applies the palette and purge wishes again (after the display was remade).
    virtual void Restore();
    virtual void NotifyBitsChanged();
    // The transparency analysis.
    virtual void CommitPixels();
    virtual void DropNativeData();
    virtual void ClearPixels();
    // Copies width × height pixels from source (negative sizes count as 0).
    virtual void SetPixels(const uint32_t* source, int32_t width, int32_t height, bool commit);
    // As SetPixels, but takes over block, which holds width × height pixels
    // and room for one word after them (where the guard word goes).
    void AdoptPixels(PixelArray block, int32_t width, int32_t height, bool commit);
    // An empty picture of this size; the first Pixels makes it transparent black.
    virtual void Allocate(int32_t width, int32_t height);
    // The 32-bit pixels, rebuilt from another form when needed; never null.
    virtual uint32_t* Pixels();
    virtual void SetTransparencyHints(bool hasTransparent, bool hasTranslucent);
    virtual void SetVolatile(bool isVolatile);
    // To the palette form: false for more than 256 colours.
    virtual bool Palettize();

    // width × height, 0 for a negative size.
    size_t PixelCount() const;
    // The format the native table was built with (meaningful while it exists).
    const PixelFormat& NativeFormat() const { return m_nativeFormat; }
    // The native table has 256 entries, read through the index bytes.
    bool NativeFromPalette() const { return m_nativeFromPalette; }
    // One native entry from an ARGB pixel.
    static uint32_t NativeEntry(uint32_t argb, const PixelFormat& format);
    // The ARGB pixel back from a native entry, up to rounding.
    static uint32_t DecodeNativeEntry(uint32_t entry, const PixelFormat& format);

protected:
    // A form a derived class keeps (a surface) that holds the picture ahead
    // of the forms above: fills count pixels and answers true, without
    // changing the image. The copy constructor reads the other image
    // through it.
    virtual bool DecodeOwnForm(uint32_t* /*into*/, size_t /*count*/) const { return false; }

    // count zero pixels and the guard word.
    static PixelArray NewPixelArray(size_t count);

private:
    // Fills count pixels, zeros from NewPixelArray, from the palette, the
    // native table or the textures; false when no form held the picture and
    // the zeros were left as they are. The image itself is not changed.
    bool DecodeInto(uint32_t* into, size_t count) const;
    void FreeNativeTable();
    void FreePalette();

    PixelFormat m_nativeFormat;
    bool m_nativeFromPalette = false;  // the native table has 256 entries
    // Set by Pixels when the array it just made holds only NewPixelArray's
    // zeros; read by ClearPixels right after its own call.
    bool m_pixelsFreshZero = false;
};

} // namespace Vivra
