#pragma once
// The display: the screen image the widgets draw on, presenting it, and the
// 3D device's textures of images. Here yet: the fields and operations the
// application base uses, each virtual so that a test display can stand in;
// the surfaces and the 3D device join with the display issues.
//
// The display does not own its lock: every display the application makes
// borrows the application's one display lock, which also guards the image
// set, so images can register before the first display exists and while a
// display is being remade.
#include "engine/images/Color.h"
#include "engine/images/ImageServices.h"
#include "engine/util/CriticalLock.h"
#include "platform/win32.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace Vivra {

class D3DTester;
class MemoryImage;
class VivraAppBase;

class DDInterface : public TextureHook {
public:
    // Results of Init.
    enum : int32_t {
        RESULT_OK = 0,
        RESULT_FAIL = 1,
        RESULT_EXCLUSIVE_FAIL = 4,
        RESULT_DISPCHANGE_FAIL = 5,
        RESULT_INVALID_COLORDEPTH = 6,
        RESULT_UNKNOWN = 7,
    };

    // Something went wrong in the 3D device during this run; asked about at
    // exit. One per process, like the device's error text.
    static inline std::atomic<bool> threeDTrouble{false};

    VivraAppBase* app;
    CriticalLock& lock;
    bool is3D = false;          // drawing is accelerated
    bool isWindowed = true;
    int32_t width = 0;
    int32_t height = 0;
    int32_t refreshRate = 60;
    int32_t millisecondsPerFrame = 16;
    PixelFormat pixelFormat = PixelFormat::XRGB8888;
    D3DTester* d3dTester = nullptr;  // owned; null until a test ran
    std::string errorText;

    // Borrows the application's display lock.
    explicit DDInterface(VivraAppBase* app);
    ~DDInterface() override;

    virtual int32_t Init(platform::HWND window, bool windowed);
    // Presents the frame (or the rectangle of it); false when the display
    // was lost.
    virtual bool Redraw(const IntRect* rect);
    // What the widgets draw on; null without a display surface.
    virtual MemoryImage* GetScreenImage();
    // Whether a full-screen mode was set and must be put back at exit.
    virtual bool HasDirectDraw() const;
    virtual void RestoreDisplayMode();
    // Copies the frame as drawn into the image; false when there is no draw
    // surface.
    virtual bool HasDrawSurface() const;
    virtual bool CopyDrawSurface(MemoryImage& into);

    // The 3D device's textures of images: none until the device exists.
    bool ReadBackTextures(const MemoryImage& image, uint32_t* into) override;
    bool TexturesCurrent(const MemoryImage& image) override;
    void RemoveImageData(MemoryImage& image) override;
};

} // namespace Vivra
