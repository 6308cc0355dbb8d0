#pragma once
// A picture that can also live in a DirectDraw surface of the display. Here
// yet: the life cycle the display needs for its screen image and its cursor
// areas: registration with the display, adopting a surface, counted locking
// and the read-back of the surface into 32-bit pixels. Making surfaces from
// pixels and drawing into them join with the surface drawing.
#include "engine/images/MemoryImage.h"
#include "platform/ddraw.h"

#include <cstdint>

namespace Vivra {

class DDInterface;

class DDImage : public MemoryImage {
public:
    DDInterface* display;                            // fixed at construction
    platform::IDirectDrawSurface* surface = nullptr;  // one reference held
    bool adopted = false;         // the surface came from AdoptSurface
    bool displayTarget = false;   // wraps the display's alternate draw target: never read back
    bool videoMemory = false;     // a new surface is made in video memory
    bool surfaceWanted = false;
    int32_t lockCount = 0;
    // Filled by the outermost lock: pitch, first pixel, pixel format.
    platform::DDSURFACEDESC lockedDesc{};

    // Registers with the display's application and with the display.
    explicit DDImage(DDInterface* display);
    DDImage(const DDImage&) = delete;
    DDImage& operator=(const DDImage&) = delete;
    ~DDImage() override;

    // The surface, made first when there is none.
    platform::IDirectDrawSurface* GetSurface();
    // Makes the surface from the pixels; true when one is held. Until the
    // surface drawing exists, only an adopted surface is ever held.
    virtual bool CreateSurface();
    // Counted: only the outermost lock locks the surface. False for the
    // accelerated target, without a surface, or when DirectDraw refuses.
    virtual bool LockSurface();
    virtual bool UnlockSurface();
    // Wraps the given surface (a reference is taken; one held before is
    // released) and takes its size.
    virtual void AdoptSurface(platform::IDirectDrawSurface* surface);

    // The pixels; without any, those read back from the surface (null for
    // the display's alternate target and when the surface cannot be read).
    uint32_t* Pixels() override;
    // The display's draw surface on an accelerated display.
    bool IsAcceleratedTarget() const override;
};

} // namespace Vivra
