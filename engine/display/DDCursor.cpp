// The display's software cursor. The cursor stays out of the frame the game
// draws: the cursor thread moves it on the visible surface between frames,
// and each present composes it into the outgoing frame (Redraw).
//
// A part of a cursor square is described twice: where it lies on the target
// surface, and where it lies inside a cursor area (the same rectangle moved
// by the square's top-left corner).
#include "engine/display/DDInterface.h"

#include "engine/graphics/Graphics.h"
#include "engine/images/DDImage.h"
#include "engine/images/Image.h"
#include "platform/window.h"

#include <mutex>

namespace Vivra {

using namespace platform;

namespace {

using Guard = std::lock_guard<CriticalLock>;

struct CursorPart {
    IntRect onTarget;
    IntRect inArea;
};

RECT ToRect(const IntRect& r) { return RECT{r.x, r.y, r.x + r.width, r.y + r.height}; }

// Every cursor blit: a plain copy that waits for the surfaces.
HRESULT CopyRect(IDirectDrawSurface* to, const IntRect& toRect, IDirectDrawSurface* from, const IntRect& fromRect)
{
    DDBLTFX fx{};
    fx.dwSize = sizeof fx;
    RECT dest = ToRect(toRect);
    RECT source = ToRect(fromRect);
    return to->Blt(&dest, from, &source, DDBLT_WAIT, &fx);
}

// The part of the cursor square at (x, y) that lies within bounds; on the
// target moved by offset.
CursorPart PartOf(const IntRect& square, const IntRect& bounds, const POINT& offset)
{
    const IntRect part = square.Intersection(bounds);
    return CursorPart{IntRect(part.x + offset.x, part.y + offset.y, part.width, part.height),
                      IntRect(part.x - square.x, part.y - square.y, part.width, part.height)};
}

// The same part cut down to what lies within the target's surface.
CursorPart ClipToSurface(const CursorPart& part, const IntRect& surface)
{
    const IntRect onTarget = part.onTarget.Intersection(surface);
    return CursorPart{onTarget, IntRect(part.inArea.x + onTarget.x - part.onTarget.x,
                                        part.inArea.y + onTarget.y - part.onTarget.y, onTarget.width,
                                        onTarget.height)};
}

// Copies the part of the target into the area; when that fails, tries again
// with the part cut to the primary's size. Answers whether a copy was made,
// and the part that was.
bool SaveFromTarget(IDirectDrawSurface* area, IDirectDrawSurface* target, const IntRect& primarySize,
                    CursorPart* part)
{
    if (Succeeded(CopyRect(area, part->inArea, target, part->onTarget)))
        return true;
    const CursorPart clipped = ClipToSurface(*part, primarySize);
    if (Failed(CopyRect(area, clipped.inArea, target, clipped.onTarget)))
        return false;
    *part = clipped;
    return true;
}

void DrawImageOn(DDImage* canvas, Image* image, int32_t x, int32_t y)
{
    Graphics g(canvas);
    g.DrawImage(image, x, y);
}

// The rectangle of a surface at the origin.
IntRect SurfaceRect(IDirectDrawSurface* surface)
{
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    surface->GetSurfaceDesc(&desc);
    return IntRect(0, 0, int32_t(desc.dwWidth), int32_t(desc.dwHeight));
}

// Where the client area's origin is on the target: the screen position of the
// window for the primary surface, 0, 0 for a back buffer.
POINT TargetOrigin(HWND window, bool screenCoordinates)
{
    POINT origin{0, 0};
    if (screenCoordinates)
        ClientToScreen(window, &origin);
    return origin;
}

} // namespace

bool DDInterface::SetCursorImage(Image* image)
{
    Guard hold(lock);
    const bool changed = cursorImage != image;
    cursorImage = image;
    return changed;
}

void DDInterface::SetCursorPos(int32_t x, int32_t y)
{
    Guard hold(lock);
    cursorX = x;
    cursorY = y;
    // A present that is running composes the cursor itself. (The flag is
    // only ever true here on the presenting thread, which holds the lock.)
    if (inRedraw.load())
        return;
    if (!cursorDrawn) {
        drawnCursorX = x;
        drawnCursorY = y;
        DrawCursor(primary, true);
    } else {
        MoveCursor(primary, true, x, y);
    }
}

void DDInterface::DrawCursor(IDirectDrawSurface* target, bool screenCoordinates)
{
    Guard hold(lock);
    if (!cursorImage || !primary || !target || !oldCursorArea || !newCursorArea) {
        cursorDrawn = false;
        return;
    }
    const IntRect primarySize = SurfaceRect(primary);
    const POINT origin = TargetOrigin(window, screenCoordinates);
    const IntRect square(drawnCursorX - cursorAreaWidth / 2, drawnCursorY - cursorAreaHeight / 2, cursorAreaWidth,
                         cursorAreaHeight);
    CursorPart part = PartOf(square, presentationRect, origin);
    cursorDrawn = SaveFromTarget(oldCursorArea, target, primarySize, &part);
    // Drawing over a background that was not saved would leave a trail.
    if (!cursorDrawn)
        return;

    const int32_t left = (cursorAreaWidth - cursorImage->Width()) / 2;
    const int32_t top = (cursorAreaHeight - cursorImage->Height()) / 2;
    if (target == drawSurface && !is3D && screenImage) {
        DrawImageOn(screenImage, cursorImage, drawnCursorX + left - cursorAreaWidth / 2,
                    drawnCursorY + top - cursorAreaHeight / 2);
        return;
    }
    CopyRect(newCursorArea, part.inArea, oldCursorArea, part.inArea);
    DrawImageOn(newAreaImage, cursorImage, left, top);
    CopyRect(target, part.onTarget, newCursorArea, part.inArea);
}

void DDInterface::RestoreCursorArea(IDirectDrawSurface* target, bool screenCoordinates)
{
    Guard hold(lock);
    if (!cursorDrawn || !primary || !target || !oldCursorArea)
        return;
    const POINT origin = TargetOrigin(window, screenCoordinates);
    const IntRect square(drawnCursorX - cursorAreaWidth / 2, drawnCursorY - cursorAreaHeight / 2, cursorAreaWidth,
                         cursorAreaHeight);
    const CursorPart part = PartOf(square, IntRect(0, 0, width, height), origin);
    CopyRect(target, part.onTarget, oldCursorArea, part.inArea);
    cursorDrawn = false;
}

void DDInterface::MoveCursor(IDirectDrawSurface* target, bool screenCoordinates, int32_t x, int32_t y)
{
    Guard hold(lock);
    if (!cursorImage || !primary || !target || !oldCursorArea || !newCursorArea) {
        cursorDrawn = false;
        return;
    }
    const IntRect primarySize = SurfaceRect(primary);
    const POINT origin = TargetOrigin(window, screenCoordinates);
    const int32_t halfWidth = cursorAreaWidth / 2;
    const int32_t halfHeight = cursorAreaHeight / 2;
    const IntRect oldSquare(drawnCursorX - halfWidth, drawnCursorY - halfHeight, cursorAreaWidth, cursorAreaHeight);
    const IntRect newSquare(x - halfWidth, y - halfHeight, cursorAreaWidth, cursorAreaHeight);
    const CursorPart oldPart = PartOf(oldSquare, presentationRect, origin);
    CursorPart newPart = PartOf(newSquare, presentationRect, origin);

    // The screen at the new place; where it overlaps the old square it still
    // shows the old cursor.
    SaveFromTarget(newCursorArea, target, primarySize, &newPart);

    const int32_t left = (cursorAreaWidth - cursorImage->Width()) / 2;
    const int32_t top = (cursorAreaHeight - cursorImage->Height()) / 2;
    // The overlap in old-area coordinates: there the old area holds the true
    // background, which goes into the new area, and the old area gets the
    // cursor where it will appear.
    const IntRect overlap = IntRect(x - drawnCursorX, y - drawnCursorY, cursorAreaWidth, cursorAreaHeight)
                                .Intersection(IntRect(0, 0, cursorAreaWidth, cursorAreaHeight));
    if (overlap.width > 0 && overlap.height > 0) {
        const IntRect inNew(overlap.x + drawnCursorX - x, overlap.y + drawnCursorY - y, overlap.width,
                            overlap.height);
        CopyRect(newCursorArea, inNew, oldCursorArea, overlap);
        DrawImageOn(oldAreaImage, cursorImage, left - drawnCursorX + x, top - drawnCursorY + y);
    }
    // The old cursor goes; where the squares overlap the cursor already
    // shows at its new place.
    CopyRect(target, oldPart.onTarget, oldCursorArea, oldPart.inArea);
    // The saved background follows the cursor.
    const IntRect whole(0, 0, cursorAreaWidth, cursorAreaHeight);
    CopyRect(oldCursorArea, whole, newCursorArea, whole);
    DrawImageOn(newAreaImage, cursorImage, left, top);
    CopyRect(target, newPart.onTarget, newCursorArea, newPart.inArea);
    drawnCursorX = x;
    drawnCursorY = y;
}

} // namespace Vivra
