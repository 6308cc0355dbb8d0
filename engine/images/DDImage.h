#pragma once
// A picture that can also live in a DirectDraw surface of the display. Every
// image the application loads is one, and so are the display's screen image
// and cursor-area images, which adopt the display's own surfaces.
//
// The surface is made lazily from the 32-bit pixels (never for pictures with
// translucent pixels), in the display's 16- or 32-bit layout, with a source
// colour key standing for the transparent pixels. A change in software
// releases it; drawing into it drops the software copies, and the surface
// then alone holds the picture until Pixels reads it back.
//
// Every drawing slot chooses per call where it draws: through the 3D device
// when the image is the accelerated target, on the locked surface (the
// protected Surface* routines), or on the 32-bit pixels (MemoryImage). The
// colour clamp and the entry checks (rectangles cut to the image, source
// rectangles inside their image) run once at the top of every slot, so each
// path sees only what lies inside the image.
#include "engine/images/MemoryImage.h"
#include "platform/ddraw.h"

#include <cstdint>

namespace Vivra {

class AcceleratedDrawing;
class DDInterface;
class SurfaceLock;

class DDImage : public MemoryImage {
public:
    DDInterface* display;                            // fixed at construction
    platform::IDirectDrawSurface* surface = nullptr;  // one reference held
    bool adopted = false;         // the surface came from AdoptSurface
    bool displayTarget = false;   // wraps the display's alternate draw target: never read back
    bool videoMemory = false;     // a new surface is made in video memory
    bool surfaceWanted = false;   // Restore makes the surface again
    int32_t lockCount = 0;
    // Filled by the outermost lock: pitch, first pixel, pixel format. The
    // drawing code reads it through SurfaceLock.
    platform::DDSURFACEDESC lockedDesc{};

    // Registers with the display's application and with the display.
    explicit DDImage(DDInterface* display);
    DDImage(const DDImage&) = delete;
    DDImage& operator=(const DDImage&) = delete;
    ~DDImage() override;

    // The surface, made first when there is none.
    platform::IDirectDrawSurface* GetSurface();
    // Makes the surface from the pixels; true when one is held. False (and
    // no surface held) for translucent pictures, when the display cannot
    // make or lock one, for a layout other than 16 or 32 bits, and when no
    // value is left over for the colour key.
    virtual bool CreateSurface();
    // Reads the picture back into pixels when no other form holds it, then
    // releases the surface.
    virtual void DeleteSurface();
    // Frees the pixels, the tables, the palette and the index bytes: the
    // surface holds the picture.
    virtual void DropSoftwareCopies();
    // Counted: only the outermost lock locks the surface, under the display
    // lock. False for the accelerated target (the count is left alone),
    // without a surface, or when DirectDraw refuses or gives no pointer.
    virtual bool LockSurface();
    // False (and nothing done) for the accelerated target and at count 0.
    virtual bool UnlockSurface();
    // Wraps the given surface (a reference is taken; one held before is
    // released) and takes its size.
    virtual void AdoptSurface(platform::IDirectDrawSurface* surface);
    // Secures the picture in pixels and lets the surface go, when the memory
    // changes; the next surface is made in the other memory.
    virtual void SetInVideoMemory(bool inVideoMemory);
    virtual void PrepareSurfaceAlpha();

    // The colour key written for the transparent pixels, meaningful while
    // HasColorKey (a surface made from a picture with transparent pixels).
    bool HasColorKey() const { return m_keyed; }
    uint32_t ColorKey() const { return m_colorKey; }

    // The display's draw surface on an accelerated display.
    bool IsAcceleratedTarget() const override;

    // Cache slots.
    void PurgeSoftwarePixels() override;
    void DropAllCaches() override;
    void Restore() override;
    void NotifyBitsChanged() override;
    void CommitPixels() override;
    void DropNativeData() override;
    void Allocate(int32_t width, int32_t height) override;
    // The pixels; without any, those read back from the surface (null for
    // the display's alternate target and when the surface cannot be read).
    // Key-coloured surface values read back transparent.
    uint32_t* Pixels() override;
    bool Palettize() override;

    // Drawing slots.
    bool FillPolygonAccelerated(const PolygonPoint* points, int32_t count, const IntRect* clip, const Color& color,
                                int32_t drawMode, int32_t tx, int32_t ty) override;
    void FillRect(const IntRect& rect, const Color& color, int32_t drawMode) override;
    void DrawLine(double x1, double y1, double x2, double y2, const Color& color, int32_t drawMode) override;
    void DrawLineSmooth(double x1, double y1, double x2, double y2, const Color& color,
                        int32_t drawMode) override;
    void FillSpansWithCoverage(const Span* spans, int32_t count, const Color& color, int32_t drawMode,
                               const uint8_t* coverage, size_t coverageSize, int32_t coverageX,
                               int32_t coverageY, int32_t coverageRowLength) override;
    void Blit(Image* source, int32_t x, int32_t y, const IntRect& sourceRect, const Color& color,
              int32_t drawMode) override;
    void BlitAt(Image* source, float x, float y, const IntRect& sourceRect, const IntRect& clip,
                const Color& color, int32_t drawMode) override;
    void BlitRotated(Image* source, float x, float y, const IntRect& sourceRect, const IntRect& clip,
                     const Color& color, int32_t drawMode, double angle, float centerX, float centerY) override;
    void StretchBlit(Image* source, const IntRect& destRect, const IntRect& sourceRect, const IntRect& clip,
                     const Color& color, int32_t drawMode, bool fastStretch) override;
    void BlitTransformed(Image* source, float x, float y, const Matrix3x3& matrix, const IntRect& clip,
                         const Color& color, int32_t drawMode, const IntRect& sourceRect, bool smoothing) override;
    void BlitTexturedTriangles(Image* texture, const TriVertex* triangles, int32_t count, const IntRect& clip,
                               const Color& color, int32_t drawMode, float tx, float ty, bool smoothing) override;
    // Draws nothing unless the destination {x, y, source size} lies wholly
    // inside the image: a mirrored source cannot be shifted by what was cut.
    void BlitMirrored(Image* source, int32_t x, int32_t y, const IntRect& sourceRect, const Color& color,
                      int32_t drawMode) override;
    void StretchBlitMirrored(Image* source, const IntRect& destRect, const IntRect& sourceRect,
                             const IntRect& clip, const Color& color, int32_t drawMode, bool fastStretch) override;

protected:
    // What the hardware blit came to. After RelockFailed the lock count is 0
    // and the caller must not touch the surface memory again.
    enum class HardwareBlitResult { Done, BlitFailed, RelockFailed };
    // Copies the source's surface into this one by DirectDraw (stretched
    // when the rectangles differ), through the source's colour key when it
    // has transparent pixels. A held lock is let go around the blit and
    // taken again. Both surfaces must exist.
    HardwareBlitResult HardwareBlit(DDImage& source, const platform::RECT& dest, const platform::RECT& from);

    // The surface routines: called with colours clamped and everything cut
    // to the image; each locks the surface itself (SurfaceLock) and draws
    // into its pixels. On the display's alternate draw target, which is never
    // read back, only a plain copy between surfaces goes through (by
    // DirectDraw); the software drawing is left out there.
    virtual void SurfaceFillRect(const IntRect& rect, const Color& color);
    virtual void SurfaceFillRectAdditive(const IntRect& rect, const Color& color);
    virtual void SurfaceBlit(Image* source, int32_t x, int32_t y, const IntRect& sourceRect, const Color& color);
    virtual void SurfaceBlitAdditive(Image* source, int32_t x, int32_t y, const IntRect& sourceRect,
                                     const Color& color);
    virtual void SurfaceBlitMultiply(Image* source, int32_t x, int32_t y, const IntRect& sourceRect,
                                     const Color& color);
    virtual void SurfaceDrawLine(double x1, double y1, double x2, double y2, const Color& color);
    virtual void SurfaceDrawLineAdditive(double x1, double y1, double x2, double y2, const Color& color);
    virtual void SurfaceDrawLineSmooth(double x1, double y1, double x2, double y2, const Color& color);
    // There is no additive anti-aliased line on surfaces: draws nothing.
    virtual void SurfaceDrawLineSmoothAdditive(double x1, double y1, double x2, double y2, const Color& color);
    virtual void SurfaceBlitMirrored(Image* source, int32_t x, int32_t y, const IntRect& sourceRect,
                                     const Color& color);
    virtual void SurfaceBlitMirroredAdditive(Image* source, int32_t x, int32_t y, const IntRect& sourceRect,
                                             const Color& color);
    // The draw mode is not read.
    virtual void SurfaceFillSpansWithCoverage(const Span* spans, int32_t count, const Color& color,
                                              const uint8_t* coverage, size_t coverageSize, int32_t coverageX,
                                              int32_t coverageY, int32_t coverageRowLength);
    // Mode 0 blends, every other mode adds.
    virtual void SurfaceBlitRotated(Image* source, float x, float y, const IntRect& sourceRect, const IntRect& clip,
                                    const Color& color, int32_t drawMode, double angle, float centerX,
                                    float centerY);
    // The software stretches: quick (nearest sample, or DirectDraw's
    // stretch) or smooth (resampled, then blitted; in memory for pictures
    // with alpha and on accelerated displays).
    virtual void SurfaceStretchBlit(Image* source, const IntRect& destRect, const IntRect& sourceRect,
                                    const IntRect& clip, const Color& color, int32_t drawMode, bool fastStretch);
    // Always nearest sample.
    virtual void SurfaceStretchBlitMirrored(Image* source, const IntRect& destRect, const IntRect& sourceRect,
                                            const IntRect& clip, const Color& color, int32_t drawMode);

    bool DecodeOwnForm(uint32_t* into, size_t count) const override;

private:
    friend class SurfaceLock;

    // The 3D device's drawing; null without one.
    AcceleratedDrawing* Accelerated() const;
    bool DisplayAccelerated() const;
    // After CommitPixels: some pixel has alpha below 255.
    bool HasAlphaPixels() const { return hasTransparent || hasTranslucent; }
    bool IsCursorAreaImage() const;
    // The stretch slots' shared dispatch; mirrored picks the mirrored form.
    void DispatchStretch(bool mirrored, Image* source, const IntRect& destRect, const IntRect& sourceRect,
                         const IntRect& clip, const Color& color, int32_t drawMode, bool fastStretch);
    // The two line slots share one path; smooth picks the anti-aliased
    // surface routines.
    void DispatchLine(bool smooth, double x1, double y1, double x2, double y2, const Color& color,
                      int32_t drawMode);
    // The software copies go only when the surface holds the picture.
    void DropCopiesIfSurface();
    void ReleaseSurface();
    // Converts the pixels into the locked new surface; false when no key
    // value is left over.
    bool Upload(const uint32_t* px);
    // Reads the surface described by desc into width × height pixels.
    bool ReadSurface(const platform::DDSURFACEDESC& desc, uint32_t* into) const;
    // The desc describes a lock of this picture: pointer, a size that holds
    // it, rows long enough for its bit count.
    bool LockCoversImage(const platform::DDSURFACEDESC& desc) const;
    void RasterOnSurface(bool triangles, Image* source, float x, float y, const Matrix3x3* matrix,
                         const TriVertex* tris, int32_t count, const IntRect& clip, const Color& color,
                         int32_t drawMode, const IntRect& sourceRect, bool smoothing);

    bool m_keyed = false;
    uint32_t m_colorKey = 0;
};

// Holds the image's surface locked for one drawing routine and gives the
// outermost lock's pointer, pitch and format. The pointer is read afresh on
// every call (a hardware blit relocks and may move it); after a failed
// relock the guard reports unlocked and never unlocks.
class SurfaceLock {
public:
    explicit SurfaceLock(DDImage& image);
    ~SurfaceLock();
    SurfaceLock(const SurfaceLock&) = delete;
    SurfaceLock& operator=(const SurfaceLock&) = delete;

    bool Locked() const;
    // The first pixel; null unless locked over the whole picture.
    uint8_t* Pixels() const;
    int32_t Pitch() const;
    int32_t BitCount() const;
    uint32_t RedMask() const;
    uint32_t GreenMask() const;
    uint32_t BlueMask() const;
    // Unlocks now; the destructor then does nothing.
    void Release();

private:
    DDImage& m_image;
    bool m_locked;
};

} // namespace Vivra
