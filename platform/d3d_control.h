#pragma once
// The Direct3D stand-in's configuration and test controls: the caps and
// texture formats the device reports, a blend fault, and a record of the
// primitives drawn. Failures of named calls ("CreateDevice", "DrawPrimitive",
// "SetTexture", "SetRenderTarget", "BeginScene", "Clear", ...) and the call
// counters are the DirectDraw stand-in's (ddraw_control.h);
// ResetDDrawForTesting also resets everything here.
#include "platform/d3d.h"

#include <vector>

namespace platform {

// Texture formats by the engine's codes.
constexpr DWORD kD3DFormatA8R8G8B8 = 1;
constexpr DWORD kD3DFormatA4R4G4B4 = 2;
constexpr DWORD kD3DFormatR5G6B5 = 4;
constexpr DWORD kD3DFormatPalette8 = 8;

struct D3DConfig {
    int minTextureWidth = 1;
    int minTextureHeight = 1;
    // −1: the renderer's maximum, at most 1,024 (1,024 when it reports none).
    int maxTextureWidth = -1;
    int maxTextureHeight = -1;
    // 0: no limit.
    int maxTextureAspect = 0;
    // Offered by EnumTextureFormats. SDL has no palette textures, so
    // Palette8 is only offered when a test asks for it.
    DWORD textureFormats = kD3DFormatA8R8G8B8 | kD3DFormatA4R4G4B4 | kD3DFormatR5G6B5;
    // D3DPTEXTURECAPS_ALPHAPALETTE in the triangle caps.
    bool alphaPalettes = false;
    // Every primitive is drawn without blending, whatever the states say
    // (a card that gets blending wrong).
    bool wrongBlend = false;
    // DrawPrimitive keeps what it draws for RecordedPrimitives.
    bool recordPrimitives = false;
};

void SetD3DConfig(const D3DConfig& config);
D3DConfig GetD3DConfig();

struct RecordedPrimitive {
    D3DPRIMITIVETYPE type;
    std::vector<D3DTLVERTEX> vertices;
    IDirectDrawSurface7* texture;  // not counted; compare only
    bool alphaBlend;
    DWORD sourceBlend;
    DWORD destinationBlend;
};

// Every DrawPrimitive since the last clear, while recording.
std::vector<RecordedPrimitive> RecordedPrimitives();
void ClearRecordedPrimitives();

} // namespace platform
