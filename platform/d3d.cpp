// The 3D stand-in's Direct3D object and HAL device over the SDL renderer:
// caps, states, the viewport, clearing and drawing primitives.
#include "platform/d3d.h"

#include "platform/counted.h"
#include "platform/d3d_geometry.h"
#include "platform/d3d_texture.h"
#include "platform/platform_log.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace platform {

const IID IID_IDirect3D7{0xF5049E77, 0x4861, 0x11D2, {0xA4, 0x07, 0x00, 0xA0, 0xC9, 0x06, 0x29, 0xA8}};
// CreateDevice accepts this kind, the T&L HAL and the RGB one, and builds the same device for
// each; GetCaps reports this GUID whichever was asked for.
const IID IID_IDirect3DHALDevice{0x84E63DE0, 0x46AA, 0x11CF, {0x81, 0x6F, 0x00, 0x00, 0xC0, 0x20, 0x15, 0x6E}};
const IID IID_IDirect3DTnLHalDevice{0xF5049E78, 0x4861, 0x11D2, {0xA4, 0x07, 0x00, 0xA0, 0xC9, 0x06, 0x29, 0xA8}};
const IID IID_IDirect3DRGBDevice{0xA4665C60, 0x2673, 0x11CF, {0xA3, 0x1A, 0x00, 0xAA, 0x00, 0xB9, 0x33, 0x56}};

namespace d3d_detail {
namespace {

using DeviceHold = std::lock_guard<std::recursive_mutex>;
using ddraw_internal::DeviceLock;
using ddraw_internal::EnterCall;

// Direct3D's pixel centres are on integer coordinates, SDL's on half-integers.
constexpr float kPixelCentre = 0.5f;
// Positions further out than this are held there, far beyond any target, so
// that the renderer's own fixed-point arithmetic cannot overflow.
constexpr float kFarthest = 1.0e6f;
// The largest side GetCaps reports when the configuration names no maximum, even if the renderer
// could take larger textures.
constexpr int kMaxTextureSide = 1024;

// Covers the ten factors that RenderStateHonoured lets through, so a value set by SetRenderState
// does not reach the default.
SDL_BlendFactor FactorOf(DWORD blend)
{
    switch (blend) {
    case D3DBLEND_ZERO: return SDL_BLENDFACTOR_ZERO;
    case D3DBLEND_ONE: return SDL_BLENDFACTOR_ONE;
    case D3DBLEND_SRCCOLOR: return SDL_BLENDFACTOR_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return SDL_BLENDFACTOR_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return SDL_BLENDFACTOR_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return SDL_BLENDFACTOR_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return SDL_BLENDFACTOR_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return SDL_BLENDFACTOR_ONE_MINUS_DST_COLOR;
    default: return SDL_BLENDFACTOR_ONE;
    }
}

// Splits a colour packed as 0xAARRGGBB: 0x80FF4020 becomes red 255, green 64, blue 32, alpha 128.
SDL_Color ColourOf(D3DCOLOR c)
{
    return SDL_Color{Uint8(c >> 16), Uint8(c >> 8), Uint8(c), Uint8(c >> 24)};
}

// Callers check for finite positions first, since a clamp does not turn a NaN into a number.
float Held(float v) { return std::clamp(v, -kFarthest, kFarthest); }

// State is kept for eight stages, but drawing reads stage 0 alone.
constexpr DWORD kStages = 8;

// Whether the device draws as the render state says; others are refused
// rather than kept and ignored.
bool RenderStateHonoured(DWORD type, DWORD value)
{
    switch (type) {
    case D3DRENDERSTATE_ALPHABLENDENABLE:
    case D3DRENDERSTATE_LIGHTING:  // transformed and lit vertices are never lit
    case D3DRENDERSTATE_ZFUNC:     // nothing to compare with without depth
        return true;
    // The range holds exactly the factors FactorOf maps. Whether the renderer can blend a given
    // pair is only known at draw time, when ChooseBlend may still refuse it.
    case D3DRENDERSTATE_SRCBLEND:
    case D3DRENDERSTATE_DESTBLEND:
        return value >= D3DBLEND_ZERO && value <= D3DBLEND_INVDESTCOLOR;
    // Triangles are drawn whichever way they wind, so no culling is the one true answer. The strip
    // indices in DrawPrimitive depend on this: they do not correct the winding of every second
    // triangle.
    case D3DRENDERSTATE_CULLMODE:
        return value == D3DCULL_NONE;
    case D3DRENDERSTATE_FILLMODE:
        return value == D3DFILL_SOLID;
    case D3DRENDERSTATE_SHADEMODE:
        return value == D3DSHADE_GOURAUD;
    // Drawing has none of these features, so only off is accepted. A state that was never set
    // reads back as 0, which makes off their starting value as well.
    case D3DRENDERSTATE_ZENABLE:
    case D3DRENDERSTATE_ZWRITEENABLE:
    case D3DRENDERSTATE_ALPHATESTENABLE:
    case D3DRENDERSTATE_DITHERENABLE:
    case D3DRENDERSTATE_FOGENABLE:
    case D3DRENDERSTATE_SPECULARENABLE:
        return value == 0;
    // A state not listed is refused. Listing one here promises that drawing obeys it, or that it
    // cannot change the picture.
    default:
        return false;
    }
}

// The same for the texture stages: stage 0 modulates the texture by the
// diffuse colour, the others stay disabled.
bool StageStateHonoured(DWORD stage, DWORD type, DWORD value)
{
    switch (type) {
    case D3DTSS_COLOROP:
    case D3DTSS_ALPHAOP:
        return value == (stage == 0 ? DWORD(D3DTOP_MODULATE) : DWORD(D3DTOP_DISABLE));
    // From stage 1 on the arguments and address modes are stored whatever they are: the operation
    // there can only be DISABLE, so they have no effect.
    case D3DTSS_COLORARG1:
    case D3DTSS_ALPHAARG1:
        return stage > 0 || value == D3DTA_TEXTURE;
    case D3DTSS_COLORARG2:
    case D3DTSS_ALPHAARG2:
        // No stage comes before stage 0, so CURRENT there means the diffuse colour and both values
        // name the same input.
        return stage > 0 || value == D3DTA_DIFFUSE || value == D3DTA_CURRENT;
    case D3DTSS_ADDRESS:
    case D3DTSS_ADDRESSU:
    case D3DTSS_ADDRESSV:
        return stage > 0 || value == D3DTADDRESS_CLAMP;
    // The two filters are kept apart and read back as they were set, but DrawPrimitive folds them
    // into a single scale mode.
    case D3DTSS_MAGFILTER:
        return value == D3DTFG_POINT || value == D3DTFG_LINEAR;
    case D3DTSS_MINFILTER:
        return value == D3DTFN_POINT || value == D3DTFN_LINEAR;
    case D3DTSS_MIPFILTER:  // textures have one level: every mip filter is none
        return value >= D3DTFP_NONE && value <= D3DTFP_LINEAR;
    default:
        return false;
    }
}

// Devices ------------------------------------------------------------------------------------

} // namespace

// Draws already transformed and lit vertices into one target surface through an SDL renderer. A
// draw or clear goes through PrepareTarget, which binds the target's texture with the viewport as
// clip, and afterwards calls Rendered on the target's Side. Calls that draw or change state hold
// DeviceLock and stop at once with any failure EnterCall reports. States are stored only if
// drawing honours them, so a value read back is one the picture agrees with.
class DeviceImpl : public Counted<IDirect3DDevice7> {
public:
    // Takes a reference on the target. When own is not null the device also owns that renderer and
    // ownSurface, and frees both in its destructor; otherwise renderer is borrowed from a window
    // and must not be destroyed here.
    DeviceImpl(IDirectDrawSurface7* target, SDL_Renderer* renderer, SDL_Renderer* own, SDL_Surface* ownSurface)
        : m_target(target), m_renderer(renderer), m_ownRenderer(own), m_ownSurface(ownSurface)
    {
        m_target->AddRef();
        // Being in this set is how RendererGoing finds the device when its renderer is about to
        // disappear.
        state().devices.insert(this);
        // Where the device starts is what it does: the states it cannot
        // change start at the one value it honours.
        m_render[D3DRENDERSTATE_ALPHABLENDENABLE] = 0;
        m_render[D3DRENDERSTATE_SRCBLEND] = D3DBLEND_ONE;
        m_render[D3DRENDERSTATE_DESTBLEND] = D3DBLEND_ZERO;
        m_render[D3DRENDERSTATE_CULLMODE] = D3DCULL_NONE;
        m_render[D3DRENDERSTATE_FILLMODE] = D3DFILL_SOLID;
        m_render[D3DRENDERSTATE_SHADEMODE] = D3DSHADE_GOURAUD;
        m_render[D3DRENDERSTATE_LIGHTING] = 1;
        for (DWORD stage = 0; stage < kStages; ++stage) {
            const DWORD op = stage == 0 ? DWORD(D3DTOP_MODULATE) : DWORD(D3DTOP_DISABLE);
            m_stage[Key(stage, D3DTSS_COLOROP)] = op;
            m_stage[Key(stage, D3DTSS_ALPHAOP)] = op;
            m_stage[Key(stage, D3DTSS_COLORARG1)] = D3DTA_TEXTURE;
            m_stage[Key(stage, D3DTSS_COLORARG2)] = D3DTA_CURRENT;
            m_stage[Key(stage, D3DTSS_ALPHAARG1)] = D3DTA_TEXTURE;
            m_stage[Key(stage, D3DTSS_ALPHAARG2)] = D3DTA_CURRENT;
            m_stage[Key(stage, D3DTSS_ADDRESS)] = D3DTADDRESS_CLAMP;
            m_stage[Key(stage, D3DTSS_ADDRESSU)] = D3DTADDRESS_CLAMP;
            m_stage[Key(stage, D3DTSS_ADDRESSV)] = D3DTADDRESS_CLAMP;
            m_stage[Key(stage, D3DTSS_MAGFILTER)] = D3DTFG_POINT;
            m_stage[Key(stage, D3DTSS_MINFILTER)] = D3DTFN_POINT;
            m_stage[Key(stage, D3DTSS_MIPFILTER)] = D3DTFP_NONE;
        }
        // The viewport starts as the whole target with the full depth range, so a program that
        // never sets one still draws everywhere.
        SurfaceView view;
        ddraw_internal::ViewSurface(target, &view);
        m_viewport = D3DVIEWPORT7{0, 0, DWORD(view.width), DWORD(view.height), 0.0f, 1.0f};
    }

    HRESULT QueryInterface(const IID& iid, void** object) override
    {
        return AnswerInterface(iid, object, {{&IID_IUnknown, this}});
    }

    HRESULT GetCaps(D3DDEVICEDESC7* desc) override
    {
        DeviceHold hold(DeviceLock());
        const HRESULT fault = EnterCall("GetCaps");
        if (Failed(fault))
            return fault;
        if (!desc)
            return DDERR_INVALIDPARAMS;
        const D3DConfig& c = state().config;
        std::memset(desc, 0, sizeof *desc);
        desc->dwDevCaps = D3DDEVCAPS_HWRASTERIZATION;
        D3DPRIMCAPS prim{};
        prim.dwSize = sizeof prim;
        prim.dwTextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA |
                             (c.alphaPalettes ? D3DPTEXTURECAPS_ALPHAPALETTE : 0);
        desc->dpcLineCaps = prim;
        desc->dpcTriCaps = prim;
        desc->dwDeviceRenderBitDepth = 16 | 32;
        // The renderer's limit can only lower the bound: a reported 16384 gives 1024 and a
        // reported 512 gives 512. A report of 0, or no renderer at all, leaves 1024.
        int rendererMax = kMaxTextureSide;
        int rendererMaxHeight = kMaxTextureSide;
        SDL_RendererInfo info{};
        if (m_renderer && SDL_GetRendererInfo(m_renderer, &info) == 0) {
            if (info.max_texture_width > 0)
                rendererMax = std::min(info.max_texture_width, kMaxTextureSide);
            if (info.max_texture_height > 0)
                rendererMaxHeight = std::min(info.max_texture_height, kMaxTextureSide);
        }
        desc->dwMinTextureWidth = DWORD(std::max(c.minTextureWidth, 0));
        desc->dwMinTextureHeight = DWORD(std::max(c.minTextureHeight, 0));
        // A negative maximum in the configuration means the renderer's bound found above. Zero or
        // more is reported as it stands, without the cap of 1024. The minimums and the aspect
        // ratio have no such meaning, and a negative value there becomes 0.
        desc->dwMaxTextureWidth = DWORD(c.maxTextureWidth < 0 ? rendererMax : c.maxTextureWidth);
        desc->dwMaxTextureHeight = DWORD(c.maxTextureHeight < 0 ? rendererMaxHeight : c.maxTextureHeight);
        desc->dwMaxTextureAspectRatio = DWORD(std::max(c.maxTextureAspect, 0));
        desc->dwFVFCaps = 1;
        desc->dwTextureOpCaps = 0;
        desc->wMaxTextureBlendStages = 1;
        desc->wMaxSimultaneousTextures = 1;
        desc->deviceGUID = IID_IDirect3DHALDevice;
        return D3D_OK;
    }

    HRESULT SetViewport(D3DVIEWPORT7* viewport) override
    {
        DeviceHold hold(DeviceLock());
        const HRESULT fault = EnterCall("SetViewport");
        if (Failed(fault))
            return fault;
        if (!viewport)
            return DDERR_INVALIDPARAMS;
        // Kept as given, even if it reaches outside the target: ViewportRect cuts it down at each
        // use, so it also fits a target set later. The clip on the renderer changes at the next
        // bind, not here.
        m_viewport = *viewport;
        return D3D_OK;
    }
    HRESULT GetViewport(D3DVIEWPORT7* viewport) override
    {
        DeviceHold hold(DeviceLock());
        if (!viewport)
            return DDERR_INVALIDPARAMS;
        *viewport = m_viewport;
        return D3D_OK;
    }

    HRESULT Clear(DWORD count, D3DRECT* rects, DWORD flags, D3DCOLOR color, D3DVALUE, DWORD) override
    {
        DeviceHold hold(DeviceLock());
        const HRESULT fault = EnterCall("Clear");
        if (Failed(fault))
            return fault;
        if (count > 0 && !rects)
            return DDERR_INVALIDPARAMS;
        // There is no depth or stencil buffer, so a clear that names only those succeeds and
        // touches nothing.
        if (!(flags & D3DCLEAR_TARGET))
            return D3D_OK;
        Side* side = nullptr;
        const HRESULT ready = PrepareTarget(&side);
        if (Failed(ready))
            return ready;
        SDL_Rect viewport;
        // BindTarget sets no clip for an empty viewport, so the fills below would not be held
        // inside it; the clear has to end here.
        if (!ViewportRect(&viewport))
            return D3D_OK;
        const SDL_Color c = ColourOf(color);
        // Without blending the fill replaces the pixels, alpha included. The draw mode is shared
        // with DrawPrimitive and may still hold the blend of the last primitive.
        SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(m_renderer, c.r, c.g, c.b, c.a);
        if (count == 0) {
            SDL_RenderFillRect(m_renderer, &viewport);  // the clip keeps the rectangles inside too
        } else {
            for (DWORD i = 0; i < count; ++i) {
                const D3DRECT& r = rects[i];
                // The right and bottom edges are exclusive: x1 = 10 and x2 = 30 clear 20 columns.
                // An empty or reversed rectangle is skipped and the others are still cleared.
                if (r.x2 <= r.x1 || r.y2 <= r.y1)
                    continue;
                const SDL_Rect area{r.x1, r.y1, r.x2 - r.x1, r.y2 - r.y1};
                SDL_RenderFillRect(m_renderer, &area);
            }
        }
        side->Rendered();
        return D3D_OK;
    }

    HRESULT SetRenderTarget(IDirectDrawSurface7* surface, DWORD) override
    {
        DeviceHold hold(DeviceLock());
        const HRESULT fault = EnterCall("SetRenderTarget");
        if (Failed(fault))
            return fault;
        SurfaceView view;
        // The new surface is checked in full before the old target is given up, so a refusal
        // leaves the device drawing where it did.
        if (!surface || !ddraw_internal::ViewSurface(surface, &view))
            return DDERR_INVALIDPARAMS;
        if (!(view.caps & DDSCAPS_3DDEVICE))
            return DDERR_INVALIDCAPS;
        if (view.lost)
            return DDERR_SURFACELOST;
        SideOf(surface, true);
        // The new reference is taken before the old one is dropped. If both are the same surface,
        // releasing first could destroy it while it is still wanted.
        surface->AddRef();
        m_target->Release();
        m_target = surface;
        return D3D_OK;
    }
    HRESULT GetRenderTarget(IDirectDrawSurface7** surface) override
    {
        DeviceHold hold(DeviceLock());
        if (!surface)
            return DDERR_INVALIDPARAMS;
        // The caller receives a reference of its own and has to release it.
        m_target->AddRef();
        *surface = m_target;
        return D3D_OK;
    }

    HRESULT BeginScene() override
    {
        DeviceHold hold(DeviceLock());
        const HRESULT fault = EnterCall("BeginScene");
        if (Failed(fault))
            return fault;
        // Scenes do not nest, and the flag is all there is to them: DrawPrimitive refuses to work
        // outside one, while Clear does not ask.
        if (m_inScene)
            return D3DERR_SCENE_IN_SCENE;
        m_inScene = true;
        return D3D_OK;
    }
    HRESULT EndScene() override
    {
        DeviceHold hold(DeviceLock());
        const HRESULT fault = EnterCall("EndScene");
        if (Failed(fault))
            return fault;
        if (!m_inScene)
            return D3DERR_SCENE_NOT_IN_SCENE;
        m_inScene = false;
        return D3D_OK;
    }

    HRESULT SetRenderState(D3DRENDERSTATETYPE type, DWORD value) override
    {
        DeviceHold hold(DeviceLock());
        const HRESULT fault = EnterCall("SetRenderState", DWORD(type));
        if (Failed(fault))
            return fault;
        // A refused value leaves the former one in force.
        if (!RenderStateHonoured(type, value))
            return DDERR_UNSUPPORTED;
        m_render[type] = value;
        return D3D_OK;
    }
    HRESULT GetRenderState(D3DRENDERSTATETYPE type, DWORD* value) override
    {
        DeviceHold hold(DeviceLock());
        if (!value)
            return DDERR_INVALIDPARAMS;
        // Looked up with find, so that reading an unset state gives 0 without adding an entry to
        // the map.
        const auto found = m_render.find(type);
        *value = found == m_render.end() ? 0 : found->second;
        return D3D_OK;
    }
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override
    {
        DeviceHold hold(DeviceLock());
        const HRESULT fault = EnterCall("SetTextureStageState", DWORD(type));
        if (Failed(fault))
            return fault;
        if (stage >= kStages)
            return DDERR_INVALIDPARAMS;
        if (!StageStateHonoured(stage, type, value))
            return DDERR_UNSUPPORTED;
        m_stage[Key(stage, type)] = value;
        return D3D_OK;
    }
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override
    {
        DeviceHold hold(DeviceLock());
        if (!value || stage >= kStages)
            return DDERR_INVALIDPARAMS;
        const auto found = m_stage.find(Key(stage, type));
        *value = found == m_stage.end() ? 0 : found->second;
        return D3D_OK;
    }

    HRESULT SetTexture(DWORD stage, IDirectDrawSurface7* texture) override
    {
        DeviceHold hold(DeviceLock());
        const HRESULT fault = EnterCall("SetTexture");
        if (Failed(fault))
            return fault;
        if (stage >= kStages)
            return DDERR_INVALIDPARAMS;
        if (stage > 0)
            return D3D_OK;  // one stage is all the device blends; the others stay disabled
        if (texture) {
            SurfaceView view;
            if (!ddraw_internal::ViewSurface(texture, &view) || !(view.caps & DDSCAPS_TEXTURE))
                return DDERR_INVALIDPARAMS;
            SideOf(texture, false);
            // Taken before the old texture is released, so setting the texture that is already
            // bound cannot destroy it. A null texture skips the checks and simply clears the
            // stage.
            texture->AddRef();
        }
        if (m_texture)
            m_texture->Release();
        m_texture = texture;
        return D3D_OK;
    }

    // Validates the call, prepares the target, settles the blend mode, then takes one of three
    // ways: a line strip, a quad copied as a rectangle, or indexed triangles. The vertices are in
    // screen coordinates already, so only position, diffuse colour and texture coordinates are
    // used for drawing; depth is not.
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, DWORD vertexFormat, void* vertices, DWORD count, DWORD) override
    {
        DeviceHold hold(DeviceLock());
        const HRESULT fault = EnterCall("DrawPrimitive", DWORD(type));
        if (Failed(fault))
            return fault;
        if (!m_inScene)
            return D3DERR_SCENE_NOT_IN_SCENE;
        if (vertexFormat != D3DFVF_TLVERTEX)
            return D3DERR_INVALIDVERTEXTYPE;
        // What remains is the line strip and the three triangle types; point lists and separate
        // lines are refused by name although they lie within the range.
        if (type < D3DPT_POINTLIST || type > D3DPT_TRIANGLEFAN || type == D3DPT_POINTLIST || type == D3DPT_LINELIST)
            return D3DERR_INVALIDPRIMITIVETYPE;
        if (count > 0 && !vertices)
            return DDERR_INVALIDPARAMS;
        const auto* v = static_cast<const D3DTLVERTEX*>(vertices);
        State& s = state();
        // Recorded once the arguments have passed but before the target is prepared, so the
        // records include primitives that are refused later or draw nothing. The vertices are
        // copied, since the caller's array need not outlive the call.
        if (s.config.recordPrimitives) {
            s.records.push_back(RecordedPrimitive{type, std::vector<D3DTLVERTEX>(v, v + count), m_texture,
                                                  RenderState(D3DRENDERSTATE_ALPHABLENDENABLE) != 0,
                                                  RenderState(D3DRENDERSTATE_SRCBLEND),
                                                  RenderState(D3DRENDERSTATE_DESTBLEND)});
        }
        Side* side = nullptr;
        const HRESULT ready = PrepareTarget(&side);
        if (Failed(ready))
            return ready;
        // One vertex at an infinite or NaN position drops the whole primitive, and the call still
        // succeeds.
        for (DWORD i = 0; i < count; ++i) {
            if (!std::isfinite(v[i].sx) || !std::isfinite(v[i].sy))
                return D3D_OK;  // nothing sensible to draw
        }
        SDL_BlendMode mode = SDL_BLENDMODE_NONE;
        const HRESULT blend = ChooseBlend(v, count, &mode);
        if (Failed(blend))
            return blend;
        SDL_Rect viewport;
        if (!ViewportRect(&viewport))
            return D3D_OK;  // an empty viewport shows nothing
        if (type == D3DPT_LINESTRIP) {
            if (count < 2)
                return D3D_OK;
            // Set again although ChooseBlend may have done so: with blending off it returns before
            // touching the renderer, and its add fallback is never set there.
            SDL_SetRenderDrawBlendMode(m_renderer, mode);
            DrawLineStrip(v, count, viewport);
            side->Rendered();
            return D3D_OK;
        }

        std::vector<int> indices;
        // Seven vertices give (0,1,2) and (3,4,5), and the seventh is left over. The bound is
        // written i + 2 < count because count - 2 would wrap for a count of 0 or 1.
        if (type == D3DPT_TRIANGLELIST) {
            for (DWORD i = 0; i + 2 < count; i += 3)
                indices.insert(indices.end(), {int(i), int(i + 1), int(i + 2)});
        } else if (type == D3DPT_TRIANGLESTRIP) {
            // Each vertex after the second adds a triangle with the two before it: five vertices
            // give (0,1,2), (1,2,3) and (2,3,4).
            for (DWORD i = 0; i + 2 < count; ++i)
                indices.insert(indices.end(), {int(i), int(i + 1), int(i + 2)});
        } else {
            // Vertex 0 is shared by every triangle: five vertices give (0,1,2), (0,2,3) and
            // (0,3,4).
            for (DWORD i = 1; i + 1 < count; ++i)
                indices.insert(indices.end(), {0, int(i), int(i + 1)});
        }
        // Fewer than three vertices make no triangle in any of the three types, which counts as
        // success.
        if (indices.empty())
            return D3D_OK;
        std::vector<SDL_Vertex> out(count);
        for (DWORD i = 0; i < count; ++i) {
            out[i].position = SDL_FPoint{Held(v[i].sx) + kPixelCentre, Held(v[i].sy) + kPixelCentre};
            out[i].color = ColourOf(v[i].color);
            out[i].tex_coord = SDL_FPoint{v[i].tu, v[i].tv};
        }
        SDL_Texture* texture = nullptr;
        if (m_texture) {
            Side* textureSide = SideOf(m_texture, false);
            texture = textureSide ? textureSide->Texture(m_renderer) : nullptr;
            if (!texture)
                return D3DERR_TEXTURE_CREATE_FAILED;
            // Binding the target again: a texture brought up to date may
            // have needed the renderer.
            BindTarget(SideOf(m_target, true)->Texture(m_renderer));
            // SDL keeps one scale mode for a texture, not one for enlarging and one for shrinking,
            // so a single linear filter makes both linear.
            const bool linear = StageState(D3DTSS_MAGFILTER) == D3DTFG_LINEAR ||
                                StageState(D3DTSS_MINFILTER) == D3DTFN_LINEAR;
            SDL_SetTextureScaleMode(texture, linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
            SDL_SetTextureBlendMode(texture, mode);
        } else {
            // Geometry without a texture blends by the renderer's draw mode; with one, it blends
            // by the mode set on the texture.
            SDL_SetRenderDrawBlendMode(m_renderer, mode);
        }
        // Only an untransformed textured strip of four can be a plain copy. When the helper
        // declines, it has drawn nothing and the triangles below take over.
        if (texture && type == D3DPT_TRIANGLESTRIP && count == 4 && CopyPixelAlignedQuad(texture, out.data())) {
            side->Rendered();
            return D3D_OK;
        }
        if (texture && !d3d_geometry::HoldTextureCoordinates(out))
            return DDERR_UNSUPPORTED;
        // A failure here is logged but not returned, so the program sees the call succeed.
        if (SDL_RenderGeometry(m_renderer, texture, out.data(), int(out.size()), indices.data(), int(indices.size())) != 0)
            platform_log_warning << "SDL could not draw a primitive: " << SDL_GetError() << std::endl;
        side->Rendered();
        return D3D_OK;
    }

    // A strip of four vertices (top left, bottom left, top right, bottom
    // right) that covers whole pixels with whole texels in one colour is a
    // texture copy. SDL's software triangles step their texture coordinates
    // with a rounding that can slip by a texel across a quad that starts
    // outside the target; the copy maps every pixel exactly, as a card does.
    bool CopyPixelAlignedQuad(SDL_Texture* texture, const SDL_Vertex* v)
    {
        const auto whole = [](float f) { return std::floor(f) == f; };
        const SDL_FPoint tl = v[0].position, bl = v[1].position, tr = v[2].position, br = v[3].position;
        // The vertices must form an upright rectangle with left before right and top before
        // bottom. Mirrored, turned or empty quads go back to the triangles, as the copy is given
        // no flip or rotation.
        if (tl.x != bl.x || tr.x != br.x || tl.y != tr.y || bl.y != br.y || tl.x >= tr.x || tl.y >= bl.y)
            return false;
        // The texture coordinates must follow the same edges: u constant along each side, v along
        // the top and the bottom.
        if (v[0].tex_coord.x != v[1].tex_coord.x || v[2].tex_coord.x != v[3].tex_coord.x ||
            v[0].tex_coord.y != v[2].tex_coord.y || v[1].tex_coord.y != v[3].tex_coord.y)
            return false;
        // The copy has a single colour to multiply by, so a quad shaded between corners cannot use
        // it.
        for (int i = 1; i < 4; ++i)
            if (std::memcmp(&v[i].color, &v[0].color, sizeof(SDL_Color)) != 0)
                return false;
        int w = 0, h = 0;
        if (SDL_QueryTexture(texture, nullptr, nullptr, &w, &h) != 0)
            return false;
        // From fractions to texels: on a texture 64 wide, u from 0 to 0.5 covers texels 0 to 32,
        // while u = 0.3 lands on 19.2 and rules the copy out.
        const float u0 = v[0].tex_coord.x * float(w), u1 = v[2].tex_coord.x * float(w);
        const float t0 = v[0].tex_coord.y * float(h), t1 = v[1].tex_coord.y * float(h);
        // The positions already include kPixelCentre. Corners at sx = -0.5 and 31.5 have become 0
        // and 32 and pass, while a corner given at a whole number now ends in .5 and fails. Texels
        // outside the texture are left to the triangles too.
        if (!whole(tl.x) || !whole(tl.y) || !whole(br.x) || !whole(br.y) || !whole(u0) || !whole(u1) ||
            !whole(t0) || !whole(t1) || u0 < 0 || t0 < 0 || u1 > float(w) || t1 > float(h) || u0 >= u1 || t0 >= t1)
            return false;
        // The two sizes need not match: a 32-texel source over 64 pixels is stretched, using the
        // scale mode the caller has set.
        const SDL_Rect source{int(u0), int(t0), int(u1 - u0), int(t1 - t0)};
        const SDL_FRect dest{tl.x, tl.y, br.x - tl.x, br.y - tl.y};
        const SDL_Color c = v[0].color;
        // Modulation multiplies each texel by the vertex colour, which is what MODULATE with the
        // diffuse colour asks of stage 0.
        SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(texture, c.a);
        const int result = SDL_RenderCopyF(m_renderer, texture, &source, &dest);
        // Modulation stays on a texture until it is changed, so without this later copies of the
        // same texture would be tinted.
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
        if (result != 0)
            platform_log_warning << "SDL could not draw a primitive: " << SDL_GetError() << std::endl;
        // True even if SDL failed: the quad counts as handled, and the caller does not try it
        // again as triangles.
        return true;
    }

    HRESULT EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, void* context) override
    {
        DeviceHold hold(DeviceLock());
        const HRESULT fault = EnterCall("EnumTextureFormats");
        if (Failed(fault))
            return fault;
        if (!callback)
            return DDERR_INVALIDPARAMS;
        const DWORD offered = state().config.textureFormats;
        // The configuration is a bit mask of formats, offered in this fixed order. The callback
        // gets a copy made for it alone, and runs with DeviceLock held; the mutex is recursive, so
        // it may call the device again from the same thread.
        for (DWORD code : {kD3DFormatA8R8G8B8, kD3DFormatA4R4G4B4, kD3DFormatR5G6B5, kD3DFormatPalette8}) {
            if (!(offered & code))
                continue;
            DDPIXELFORMAT pf = TextureFormat(code);
            if (DWORD(callback(&pf, context)) == D3DENUMRET_CANCEL)
                break;
        }
        return D3D_OK;
    }

    // Nothing sets m_renderer again, so from here on the device draws nothing and PrepareTarget
    // answers DDERR_SURFACELOST. The device itself lives until its last reference is released.
    void RendererGoing(SDL_Renderer* renderer)
    {
        if (renderer == m_renderer)
            m_renderer = nullptr;
    }

private:
    ~DeviceImpl() override
    {
        // Order matters at the end: the device leaves the set first, then the sides and orphans
        // are told that its own renderer is going, and only then does SDL destroy it together with
        // its textures. The surface goes last because the software renderer draws on it. A
        // window's renderer is left alone.
        if (m_texture)
            m_texture->Release();
        m_target->Release();
        state().devices.erase(this);
        if (m_ownRenderer) {
            ddraw_internal::RendererGoing(m_ownRenderer, true);
            SDL_DestroyRenderer(m_ownRenderer);
            SDL_FreeSurface(m_ownSurface);
        }
    }

    // Packs both numbers into one map key: stage 3 with type 1 is 0x00030001. Types have to stay
    // below 65536 to keep the stages apart.
    static DWORD Key(DWORD stage, DWORD type) { return (stage << 16) | type; }
    DWORD RenderState(DWORD type) const
    {
        // For use with DeviceLock already held; an unset state counts as 0, as it does in
        // GetRenderState.
        const auto found = m_render.find(type);
        return found == m_render.end() ? 0 : found->second;
    }
    DWORD StageState(DWORD type) const
    {
        // Stage 0 is fixed here because it is the only one that takes part in drawing.
        const auto found = m_stage.find(Key(0, type));
        return found == m_stage.end() ? 0 : found->second;
    }

    // The target's texture bound on the renderer, with the memory's newer
    // pixels uploaded.
    HRESULT PrepareTarget(Side** side)
    {
        DestroyOrphans();
        // The renderer is gone for good once RendererGoing has cleared it. Reporting a lost
        // surface gives the program an error it already has to expect from DirectDraw.
        if (!m_renderer)
            return DDERR_SURFACELOST;
        SurfaceView view;
        if (!ddraw_internal::ViewSurface(m_target, &view) || view.lost)
            return DDERR_SURFACELOST;
        *side = SideOf(m_target, true);
        // Texture is asked for on every call, not kept in the device, because the surface's memory
        // may have changed since the last draw.
        SDL_Texture* texture = *side ? (*side)->Texture(m_renderer) : nullptr;
        if (!texture || !BindTarget(texture))
            return DDERR_GENERIC;
        return D3D_OK;
    }

    // The target texture bound, clipped to the viewport. SDL forgets the
    // clip rectangle whenever the target changes, so every bind sets it.
    bool BindTarget(SDL_Texture* texture)
    {
        if (SDL_SetRenderTarget(m_renderer, texture) != 0)
            return false;
        SDL_Rect viewport;
        // For an empty viewport the bind still succeeds but sets no clip. Callers must ask
        // ViewportRect themselves before they draw.
        if (ViewportRect(&viewport))
            SDL_RenderSetClipRect(m_renderer, &viewport);
        return true;
    }

    // The part of the viewport inside the target; false when it is empty.
    bool ViewportRect(SDL_Rect* rect) const
    {
        SurfaceView view;
        if (!ddraw_internal::ViewSurface(m_target, &view))
            return false;
        // On a target 640 wide, a viewport at x = 600 with width 100 gives left 600, right 640 and
        // width 40; one starting at 700 is held to 640 and comes out empty. The sums are 64-bit
        // because an offset plus a width near the DWORD limit would wrap in 32 bits and look
        // small.
        const long long left = std::min<long long>(m_viewport.dwX, view.width);
        const long long top = std::min<long long>(m_viewport.dwY, view.height);
        const long long right = std::min<long long>(left + m_viewport.dwWidth, view.width);
        const long long bottom = std::min<long long>(top + m_viewport.dwHeight, view.height);
        *rect = SDL_Rect{int(left), int(top), int(right - left), int(bottom - top)};
        return rect->w > 0 && rect->h > 0;
    }

    // A line strip whose vertices share one colour is SDL's own line strip;
    // otherwise each segment is stepped pixel by pixel with the colour
    // shaded along it, lighting the same pixels (both ends, each joint once).
    void DrawLineStrip(const D3DTLVERTEX* v, DWORD count, const SDL_Rect& clip)
    {
        // The caller guarantees at least two finite vertices and has set the blend mode. The
        // positions get the same hold and half-pixel shift as triangles, so lines and filled
        // shapes meet on the same pixels.
        std::vector<SDL_FPoint> points(count);
        bool oneColour = true;
        for (DWORD i = 0; i < count; ++i) {
            points[i] = SDL_FPoint{Held(v[i].sx) + kPixelCentre, Held(v[i].sy) + kPixelCentre};
            oneColour = oneColour && v[i].color == v[0].color;
        }
        // SDL draws a line strip in a single colour, taken from the draw colour, so only a strip
        // of one colour can be handed over whole.
        if (oneColour) {
            const SDL_Color c = ColourOf(v[0].color);
            SDL_SetRenderDrawColor(m_renderer, c.r, c.g, c.b, c.a);
            SDL_RenderDrawLinesF(m_renderer, points.data(), int(count));
            return;
        }
        // Only the first segment is told to light its starting pixel. The later ones start on a
        // pixel the segment before has drawn, and with blending a joint drawn twice would show.
        for (DWORD i = 0; i + 1 < count; ++i)
            d3d_geometry::DrawShadedSegment(m_renderer, points[i], points[i + 1], ColourOf(v[i].color),
                                            ColourOf(v[i + 1].color), clip, i == 0);
    }

    // The SDL blend mode for the render states. A pair the renderer cannot
    // draw is refused, save (ONE, ONE) over an opaque source, which is
    // exactly SDL's add mode.
    HRESULT ChooseBlend(const D3DTLVERTEX* v, DWORD count, SDL_BlendMode* mode) const
    {
        *mode = SDL_BLENDMODE_NONE;
        // With blending off, or with the configuration's wrongBlend, the primitive replaces what
        // is there whatever the factors say.
        if (state().config.wrongBlend || RenderState(D3DRENDERSTATE_ALPHABLENDENABLE) == 0)
            return D3D_OK;
        const DWORD source = RenderState(D3DRENDERSTATE_SRCBLEND);
        const DWORD dest = RenderState(D3DRENDERSTATE_DESTBLEND);
        // Four pairs have a ready-made SDL mode: the usual alpha blend, alpha-weighted adding,
        // multiplying the destination by the source colour, and plain replacement. The rest are
        // composed from their factors, with the same pair used for colour and alpha.
        if (source == D3DBLEND_SRCALPHA && dest == D3DBLEND_INVSRCALPHA)
            *mode = SDL_BLENDMODE_BLEND;
        else if (source == D3DBLEND_SRCALPHA && dest == D3DBLEND_ONE)
            *mode = SDL_BLENDMODE_ADD;
        else if (source == D3DBLEND_ZERO && dest == D3DBLEND_SRCCOLOR)
            *mode = SDL_BLENDMODE_MOD;
        else if (source == D3DBLEND_ONE && dest == D3DBLEND_ZERO)
            *mode = SDL_BLENDMODE_NONE;
        else
            *mode = SDL_ComposeCustomBlendMode(FactorOf(source), FactorOf(dest), SDL_BLENDOPERATION_ADD,
                                               FactorOf(source), FactorOf(dest), SDL_BLENDOPERATION_ADD);
        // Setting the mode is also the test: SDL refuses a composed mode that the renderer does
        // not support, and the result says whether the pair can be drawn.
        if (SDL_SetRenderDrawBlendMode(m_renderer, *mode) == 0)
            return D3D_OK;
        // SDL's add mode multiplies the source by its alpha first. At alpha 255 that factor is 1
        // and the result is source plus destination, just as (ONE, ONE) asks; any lower alpha
        // would darken the source, so it is refused.
        if (source == D3DBLEND_ONE && dest == D3DBLEND_ONE && OpaqueSource(v, count)) {
            *mode = SDL_BLENDMODE_ADD;
            return D3D_OK;
        }
        return DDERR_UNSUPPORTED;
    }

    // Every vertex and every texel of the texture fully opaque.
    bool OpaqueSource(const D3DTLVERTEX* v, DWORD count) const
    {
        // The vertex alpha multiplies the texel's, so both have to be 255 for the product to be
        // opaque.
        for (DWORD i = 0; i < count; ++i)
            if ((v[i].color >> 24) != 255u)
                return false;
        // Without a texture the vertices alone decide.
        SurfaceView view;
        if (!m_texture || !ddraw_internal::ViewSurface(m_texture, &view))
            return true;
        // For a palette the alpha is read from peFlags. All 256 entries must be opaque, including
        // those no texel uses. With no palette attached the entries stay zero and the source
        // counts as not opaque.
        if (view.format.dwFlags & DDPF_PALETTEINDEXED8) {
            PALETTEENTRY entries[256] = {};
            if (view.palette)
                view.palette->GetEntries(0, 0, 256, entries);
            return std::all_of(std::begin(entries), std::end(entries),
                               [](const PALETTEENTRY& e) { return e.peFlags == 255; });
        }
        // A format without alpha gives a mask of 0, which each texel passes. With a mask of
        // 0xF000, texel 0xF123 is opaque and 0xE123 is not.
        const DWORD alpha = (view.format.dwFlags & DDPF_ALPHAPIXELS) ? view.format.dwRGBAlphaBitMask : 0;
        const int bytes = int(view.format.dwRGBBitCount / 8);
        for (int y = 0; y < view.height; ++y) {
            // Rows are reached by the pitch, which may be larger than the width in bytes.
            const std::uint8_t* row = view.memory + size_t(y) * size_t(view.pitch);
            for (int x = 0; x < view.width; ++x) {
                // Cleared first because a 16-bit texel fills only two of the four bytes. The copy
                // also avoids reading through a pointer that may not be aligned.
                std::uint32_t texel = 0;
                std::memcpy(&texel, row + size_t(x) * size_t(bytes), size_t(bytes));
                if ((texel & alpha) != alpha)
                    return false;
            }
        }
        return true;
    }

    IDirectDrawSurface7* m_target;             // one reference held
    IDirectDrawSurface7* m_texture = nullptr;  // one reference held
    SDL_Renderer* m_renderer;                  // the window's, or m_ownRenderer
    SDL_Renderer* m_ownRenderer;
    SDL_Surface* m_ownSurface;
    // Render states by type, holding only those set by the constructor or accepted by
    // SetRenderState.
    std::map<DWORD, DWORD> m_render;
    // Texture stage states, under the packed stage and type made by Key.
    std::map<DWORD, DWORD> m_stage;
    D3DVIEWPORT7 m_viewport{};
    bool m_inScene = false;
};

namespace {

// Makes devices for one DirectDraw object. It holds a reference on its owner from construction to
// destruction, so the owner cannot go away while this object is in use.
class Direct3DImpl : public Counted<IDirect3D7> {
public:
    explicit Direct3DImpl(IDirectDraw7* owner) : m_owner(owner) { m_owner->AddRef(); }

    HRESULT QueryInterface(const IID& iid, void** object) override
    {
        return AnswerInterface(iid, object, {{&IID_IDirect3D7, this}, {&IID_IUnknown, this}});
    }

    HRESULT CreateDevice(const IID& kind, IDirectDrawSurface7* target, IDirect3DDevice7** result) override
    {
        DeviceHold hold(DeviceLock());
        if (!result)
            return DDERR_INVALIDPARAMS;
        *result = nullptr;
        const HRESULT fault = EnterCall("CreateDevice");
        if (Failed(fault))
            return fault;
        // The kind is only checked here and plays no part afterwards: all three lead to the same
        // renderer choice and the same DeviceImpl.
        if (kind != IID_IDirect3DHALDevice && kind != IID_IDirect3DTnLHalDevice && kind != IID_IDirect3DRGBDevice)
            return E_NOINTERFACE;
        SurfaceView view;
        if (!target || !ddraw_internal::ViewSurface(target, &view))
            return DDERR_INVALIDPARAMS;
        if (!(view.caps & DDSCAPS_3DDEVICE))
            return DDERR_INVALIDCAPS;
        if (view.lost)
            return DDERR_SURFACELOST;
        // The target must hold direct colour in 16 or 32 bits. A palettised one is refused, since
        // blended colours have no place in an 8-bit index.
        if ((view.format.dwFlags & DDPF_PALETTEINDEXED8) ||
            (view.format.dwRGBBitCount != 16 && view.format.dwRGBBitCount != 32))
            return DDERR_INVALIDPIXELFORMAT;

        SDL_Renderer* renderer = view.window ? ddraw_internal::WindowRenderer(view.window) : nullptr;
        SDL_Renderer* own = nullptr;
        SDL_Surface* ownSurface = nullptr;
        if (!renderer) {
            // No window to draw in: a software renderer of the device's own.
            ownSurface = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888);
            // A surface of one pixel is enough, because drawing goes to the texture bound as
            // render target and not to the renderer's own surface.
            own = ownSurface ? SDL_CreateSoftwareRenderer(ownSurface) : nullptr;
            if (!own) {
                platform_log_warning << "SDL could not make a software renderer: " << SDL_GetError() << std::endl;
                if (ownSurface)
                    SDL_FreeSurface(ownSurface);
                return D3DERR_INITFAILED;
            }
            renderer = own;
        }
        SDL_RendererInfo info{};
        // The device draws only into target textures, so a renderer without that ability is of no
        // use to it.
        if (SDL_GetRendererInfo(renderer, &info) != 0 || !(info.flags & SDL_RENDERER_TARGETTEXTURE)) {
            // Only a renderer made above is destroyed; one that belongs to a window stays with the
            // window. On success both pointers pass to the DeviceImpl, which frees them.
            if (own) {
                SDL_DestroyRenderer(own);
                SDL_FreeSurface(ownSurface);
            }
            return D3DERR_INITFAILED;
        }
        SideOf(target, true);
        *result = new DeviceImpl(target, renderer, own, ownSurface);
        return D3D_OK;
    }

private:
    ~Direct3DImpl() override { m_owner->Release(); }
    IDirectDraw7* m_owner;
};

} // namespace
} // namespace d3d_detail

namespace ddraw_internal {

// Lets go of a renderer before it disappears: sides and devices drop their hold on it, and its
// orphans are struck off the list without being destroyed. ~DeviceImpl calls it ahead of
// SDL_DestroyRenderer, and other callers need the same order, or stale textures would still be
// used.
void RendererGoing(SDL_Renderer* renderer, bool destroying)
{
    d3d_detail::State& s = d3d_detail::state();
    for (d3d_detail::Side* side : s.sides)
        side->RendererGoing(renderer, destroying);
    for (d3d_detail::DeviceImpl* device : s.devices)
        device->RendererGoing(renderer);
    // The renderer takes its textures with it.
    s.orphans.erase(std::remove_if(s.orphans.begin(), s.orphans.end(),
                                   [&](const d3d_detail::State::Orphan& o) { return o.renderer == renderer; }),
                    s.orphans.end());
}

IDirect3D7* MakeDirect3D(IDirectDraw7* owner) { return new d3d_detail::Direct3DImpl(owner); }

} // namespace ddraw_internal

} // namespace platform
