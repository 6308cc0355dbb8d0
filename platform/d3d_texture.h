#pragma once
// The 3D stand-in's textures, inside the platform layer only: the side a
// surface gets when the device renders into it or draws from it, with its
// SDL texture, and the state every device shares.
//
// A 3D-device surface gets a target texture, a texture surface a streaming
// texture. The surface's memory and the texture are two copies of one
// picture, each marked when it is the newer: drawing makes the texture
// newer, and any use of the memory (Lock, Blt, Flip) reads it back first;
// writing the memory makes it newer, and the next draw uploads it.
// Everything runs under the DirectDraw stand-in's device lock.
#include "platform/d3d_control.h"
#include "platform/ddraw_internal.h"
#include "platform/platform_log.h"

#include <SDL.h>

#include <set>
#include <thread>
#include <vector>

namespace platform::d3d_detail {

using ddraw_internal::SurfaceView;

class Side;
class DeviceImpl;

struct State {
    D3DConfig config;
    std::vector<RecordedPrimitive> records;
    std::set<Side*> sides;
    std::set<DeviceImpl*> devices;
    // Textures let go of on another thread than their renderer's; destroyed
    // by the next call on that renderer's thread.
    struct Orphan {
        SDL_Renderer* renderer;
        SDL_Texture* texture;
        std::thread::id thread;
    };
    std::vector<Orphan> orphans;
};

State& state();

// Destroys the textures let go of on this thread's renderers.
void DestroyOrphans();

// The pixel format of a texture format code.
DDPIXELFORMAT TextureFormat(DWORD code);
// The SDL format that holds a surface's pixels; a palette texture is drawn
// from its colours in ARGB.
Uint32 SdlFormatOf(const DDPIXELFORMAT& pf);

// The renderer's side of a surface: its SDL texture and which copy is newer.
class Side : public ddraw_internal::RenderSide {
public:
    Side(IDirectDrawSurface7* surface, bool target) : m_surface(surface), m_target(target)
    {
        state().sides.insert(this);
    }
    ~Side() override
    {
        Drop(false);
        state().sides.erase(this);
    }

    bool IsTarget() const { return m_target; }

    void BeforeMemoryAccess(bool write) override
    {
        if (m_rendererNewer)
            PullPixels();
        if (write)
            m_memoryNewer = true;
    }

    // The texture on this renderer, made and brought up to date; null when
    // SDL refuses.
    SDL_Texture* Texture(SDL_Renderer* renderer)
    {
        SurfaceView view;
        if (!ddraw_internal::ViewSurface(m_surface, &view))
            return nullptr;
        if (m_texture && m_renderer != renderer)
            Drop(true);
        if (!m_texture) {
            const Uint32 format = SdlFormatOf(view.format);
            if (format == SDL_PIXELFORMAT_UNKNOWN)
                return nullptr;
            // Static, not streaming: the surface's memory is the copy we
            // write, and a streaming texture would keep a third one in SDL
            // (its OpenGL renderer's lock buffer) that nothing here locks.
            m_texture = SDL_CreateTexture(renderer, format,
                                          m_target ? SDL_TEXTUREACCESS_TARGET : SDL_TEXTUREACCESS_STATIC,
                                          view.width, view.height);
            if (!m_texture) {
                platform_log_warning << "SDL could not make a " << view.width << " x " << view.height
                                     << " texture: " << SDL_GetError();
                return nullptr;
            }
            m_renderer = renderer;
            m_thread = std::this_thread::get_id();
            m_memoryNewer = true;
            m_rendererNewer = false;
        }
        // A palette texture is converted at every use: its palette may have
        // changed without the texture hearing of it.
        const bool indexed = (view.format.dwFlags & DDPF_PALETTEINDEXED8) != 0;
        if (m_memoryNewer || indexed) {
            if (indexed)
                UploadThroughPalette(view);
            else
                SDL_UpdateTexture(m_texture, nullptr, view.memory, view.pitch);
            m_memoryNewer = false;
        }
        return m_texture;
    }

    void Rendered() { m_rendererNewer = true; }

    void RendererGoing(SDL_Renderer* renderer, bool destroying)
    {
        if (renderer != m_renderer)
            return;
        if (destroying && m_rendererNewer)
            PullPixels();
        if (destroying && m_thread == std::this_thread::get_id())
            SDL_DestroyTexture(m_texture);
        m_texture = nullptr;
        m_renderer = nullptr;
        m_memoryNewer = true;
        m_rendererNewer = false;
    }

private:
    // Forgets the texture; destroys it now on its renderer's thread, else
    // at the next call there.
    void Drop(bool pull)
    {
        if (!m_texture)
            return;
        if (pull && m_rendererNewer)
            PullPixels();
        if (m_thread == std::this_thread::get_id())
            SDL_DestroyTexture(m_texture);
        else
            state().orphans.push_back({m_renderer, m_texture, m_thread});
        m_texture = nullptr;
        m_renderer = nullptr;
        m_memoryNewer = true;
        m_rendererNewer = false;
    }

    // The rendered pixels back into the surface's memory. Only the
    // renderer's thread may read them; elsewhere the memory stays as it was.
    void PullPixels()
    {
        if (!m_texture || m_thread != std::this_thread::get_id())
            return;
        m_rendererNewer = false;
        SurfaceView view;
        if (!ddraw_internal::ViewSurface(m_surface, &view))
            return;
        SDL_Texture* previous = SDL_GetRenderTarget(m_renderer);
        if (SDL_SetRenderTarget(m_renderer, m_texture) != 0 ||
            SDL_RenderReadPixels(m_renderer, nullptr, SdlFormatOf(view.format), view.memory, view.pitch) != 0)
            platform_log_warning << "SDL could not read a 3D surface back: " << SDL_GetError() << std::endl;
        SDL_SetRenderTarget(m_renderer, previous);
    }

    void UploadThroughPalette(const SurfaceView& view)
    {
        PALETTEENTRY entries[256] = {};
        if (view.palette)
            view.palette->GetEntries(0, 0, 256, entries);
        Uint32 colours[256];
        for (int i = 0; i < 256; ++i)
            colours[i] = (Uint32(entries[i].peFlags) << 24) | (Uint32(entries[i].peRed) << 16) |
                         (Uint32(entries[i].peGreen) << 8) | Uint32(entries[i].peBlue);
        std::vector<Uint32> argb(size_t(view.width) * size_t(view.height));
        for (int y = 0; y < view.height; ++y) {
            const std::uint8_t* row = view.memory + size_t(y) * size_t(view.pitch);
            for (int x = 0; x < view.width; ++x)
                argb[size_t(y) * size_t(view.width) + size_t(x)] = colours[row[x]];
        }
        SDL_UpdateTexture(m_texture, nullptr, argb.data(), view.width * 4);
    }

    IDirectDrawSurface7* m_surface;  // the owner; not counted
    bool m_target;
    SDL_Texture* m_texture = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    std::thread::id m_thread;
    bool m_memoryNewer = true;
    bool m_rendererNewer = false;
};

// The surface's side, made when it has none.
Side* SideOf(IDirectDrawSurface7* surface, bool target);

} // namespace platform::d3d_detail
