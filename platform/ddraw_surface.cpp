// The DirectDraw stand-in's surface operations: unlocking, blits with their
// clipping, colour fills, keys and mirrors, and flips.
#include "platform/ddraw_surface.h"

#include <cstring>
#include <vector>

namespace platform::ddraw_detail {

// Ends one of possibly several nested locks. With two locks open on the primary, the first call
// takes the count from 2 to 1 and shows nothing; the second reaches 0 and requests the present.
HRESULT SurfaceImpl::UnlockImpl()
{
    Hold hold(device().lock);
    const HRESULT fault = Enter("Unlock");
    if (Failed(fault))
        return fault;
    if (m_lockCount == 0)
        return DDERR_NOTLOCKED;
    --m_lockCount;
    if (IsPrimary() && m_lockCount == 0)
        RequestPresent(this);
    return DD_OK;
}

// What a blit to this surface may touch: the surface, and with a clipper the
// client area of its window in screen coordinates (the windowed primary
// stands for the screen).
bool SurfaceImpl::ClipArea(RECT* area) const
{
    *area = {0, 0, m_width, m_height};
    if (!m_clipper || !m_clipper->Window())
        return true;
    const HWND window = m_clipper->Window();
    RECT client{};
    POINT origin{0, 0};
    // A failed window query answers false, which BltImpl treats as nothing visible: the blit draws
    // nothing and can still return DD_OK.
    if (!GetClientRect(window, &client) || !ClientToScreen(window, &origin))
        return false;
    // GetClientRect starts at 0,0, so a windowed surface needs the window's screen origin added: a
    // 640×480 client at (100,50) becomes (100,50)-(740,530). A full-screen surface keeps client
    // coordinates.
    if (!m_fullScreen) {
        client.left += origin.x;
        client.right += origin.x;
        client.top += origin.y;
        client.bottom += origin.y;
    }
    area->left = std::max(area->left, client.left);
    area->top = std::max(area->top, client.top);
    area->right = std::min(area->right, client.right);
    area->bottom = std::min(area->bottom, client.bottom);
    return area->left < area->right && area->top < area->bottom;
}

HRESULT SurfaceImpl::BltImpl(RECT* destRect, SurfaceImpl* source, bool sourceGiven, RECT* sourceRect, DWORD flags,
                             DDBLTFX* fx)
{
    Hold hold(device().lock);
    const HRESULT fault = Enter("Blt", flags);
    if (Failed(fault))
        return fault;
    if (fx && fx->dwSize != sizeof(DDBLTFX))
        return DDERR_INVALIDPARAMS;
    // A null source stands both for no source and for an object of another class; sourceGiven
    // tells them apart, since a colour fill needs no source.
    if (sourceGiven && !source)
        return DDERR_INVALIDOBJECT;
    if (m_lost || (source && source->m_lost))
        return DDERR_SURFACELOST;

    RECT dest{0, 0, m_width, m_height};
    if (destRect)
        dest = *destRect;
    if (dest.left >= dest.right || dest.top >= dest.bottom)
        return DDERR_INVALIDRECT;

    RECT area{};
    const bool visible = ClipArea(&area);
    // The destination may reach past the surface. Only the part inside the area is written, which
    // keeps the row arithmetic below within the memory. A blit that is clipped away entirely still
    // has its arguments checked and returns DD_OK.
    RECT clipped{std::max(dest.left, area.left), std::max(dest.top, area.top), std::min(dest.right, area.right),
                 std::min(dest.bottom, area.bottom)};
    const bool empty = !visible || clipped.left >= clipped.right || clipped.top >= clipped.bottom;
    const int bytes = m_format.Bytes();
    // A blit within one surface skips this read call, because the write call below already covers
    // the same memory.
    if (source && source != this)
        source->BeforeMemoryAccess(false);
    BeforeMemoryAccess(true);

    if (flags & DDBLT_COLORFILL) {
        if (!fx)
            return DDERR_INVALIDPARAMS;
        if (!empty) {
            for (LONG y = clipped.top; y < clipped.bottom; ++y) {
                std::uint8_t* row = m_memory.data() + size_t(y) * size_t(m_pitch);
                for (LONG x = clipped.left; x < clipped.right; ++x)
                    WritePixel(row + size_t(x) * size_t(bytes), bytes, fx->dwFillColor);
            }
        }
    } else {
        if (!source)
            return DDERR_INVALIDPARAMS;
        // Pixels are copied as stored bytes with no conversion, so both formats must match.
        if (source->m_format != m_format)
            return DDERR_INVALIDPIXELFORMAT;
        RECT src{0, 0, source->m_width, source->m_height};
        if (sourceRect)
            src = *sourceRect;
        if (src.left < 0 || src.top < 0 || src.right > source->m_width || src.bottom > source->m_height ||
            src.left >= src.right || src.top >= src.bottom)
            return DDERR_INVALIDRECT;
        if (!empty) {
            // A blit within one surface reads a copy, so overlapping parts
            // are not read after they were written.
            std::vector<std::uint8_t> copy;
            const std::uint8_t* from = source->m_memory.data();
            int fromPitch = source->m_pitch;
            if (source == this) {
                copy.assign(m_memory.data(), m_memory.data() + m_memory.size());
                from = copy.data();
            }
            const std::int64_t destW = dest.right - dest.left;
            const std::int64_t destH = dest.bottom - dest.top;
            const std::int64_t srcW = src.right - src.left;
            const std::int64_t srcH = src.bottom - src.top;
            const bool mirrorX = fx && (flags & DDBLT_DDFX) && (fx->dwDDFX & DDBLTFX_MIRRORLEFTRIGHT);
            const bool mirrorY = fx && (flags & DDBLT_DDFX) && (fx->dwDDFX & DDBLTFX_MIRRORUPDOWN);
            // With DDBLT_KEYSRC the source's colour key leaves its pixels out.
            const bool keyed = (flags & DDBLT_KEYSRC) != 0 && source->m_hasSourceKey;
            // Nearest sample: destination pixel i of the rectangle reads source
            // pixel i × source size / destination size.
            for (LONG y = clipped.top; y < clipped.bottom; ++y) {
                // Positions count from the unclipped dest.top, so clipping cuts the picture off
                // instead of rescaling it. With 2 source rows and 4 destination rows, offsets
                // 0,1,2,3 read rows 0,0,1,1, or 1,1,0,0 when mirrored.
                std::int64_t sy = (y - dest.top) * srcH / destH;
                if (mirrorY)
                    sy = srcH - 1 - sy;
                const std::uint8_t* srcRow = from + size_t(src.top + sy) * size_t(fromPitch);
                std::uint8_t* row = m_memory.data() + size_t(y) * size_t(m_pitch);
                // Equal widths allow a whole row in one copy. Heights may still differ and mirrorY
                // still works, as srcRow is already chosen.
                if (srcW == destW && !mirrorX && !keyed) {
                    // The source start moves by what was clipped on the left: dest.left -10,
                    // clipped.left 0 and src.left 5 give 15.
                    const std::int64_t sx = clipped.left - dest.left + src.left;
                    std::memcpy(row + size_t(clipped.left) * size_t(bytes), srcRow + size_t(sx) * size_t(bytes),
                                size_t(clipped.right - clipped.left) * size_t(bytes));
                    continue;
                }
                for (LONG x = clipped.left; x < clipped.right; ++x) {
                    std::int64_t sx = (x - dest.left) * srcW / destW;
                    if (mirrorX)
                        sx = srcW - 1 - sx;
                    const std::uint8_t* from1 = srcRow + size_t(src.left + sx) * size_t(bytes);
                    // The key is tested on the source's stored value; a match leaves the
                    // destination pixel as it was.
                    if (keyed && source->Keyed(ReadPixel(from1, bytes)))
                        continue;
                    std::memcpy(row + size_t(x) * size_t(bytes), from1, size_t(bytes));
                }
            }
        }
    }
    if (IsPrimary() && !empty)
        RequestPresent(this);
    return DD_OK;
}

// Exchanges the two memory blocks instead of copying pixels: the primary takes what was drawn in
// the back buffer, and the back buffer gets the former front image. Both objects stay in place, so
// interface pointers to them keep their roles.
HRESULT SurfaceImpl::FlipImpl()
{
    Hold hold(device().lock);
    const HRESULT fault = Enter("Flip");
    if (Failed(fault))
        return fault;
    if (m_lost || (m_backBuffer && m_backBuffer->m_lost))
        return DDERR_SURFACELOST;
    if (!IsPrimary() || !m_backBuffer)
        return DDERR_NOTFLIPPABLE;
    // Both blocks change hands, so both surfaces announce a write before the swap.
    BeforeMemoryAccess(true);
    m_backBuffer->BeforeMemoryAccess(true);
    m_memory.swap(m_backBuffer->m_memory);
    RequestPresent(this);
    return DD_OK;
}

} // namespace platform::ddraw_detail
