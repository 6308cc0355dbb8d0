#pragma once
// The Direct3D device of an accelerated display: it puts a HAL device on the
// display's draw surface and draws lines, rectangles, polygons, images and
// textured triangles there as pre-transformed vertices in screen space.
//
// Images are drawn from texture data (TextureData): the image cut into
// pieces whose sizes the device takes, in a format chosen from the image's
// transparency, its palette form and its texture hints. The pieces are
// refilled when the image changed, and remade when its size, format or hints
// changed; with the purge wish the textures are the image's only copy and
// give its pixels back when asked (the TextureHook the images reach through
// the application's Textures()).
//
// Every failure becomes the process-wide error text "<operation>: <name>"
// and the registry value "Test3D\RuntimeError"; drawing goes on, and the
// display's next present sees the text and leaves accelerated mode.
//
// Drawing and the process-wide state belong to the main thread; the image
// set is changed under the display lock, since images die on any thread.
#include "engine/display/D3DVertex.h"
#include "engine/images/AcceleratedDrawing.h"
#include "engine/images/Color.h"
#include "engine/images/Image.h"
#include "engine/images/ImageServices.h"
#include "engine/util/Matrix.h"
#include "platform/d3d.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace Vivra {

class D3DInterface;
class DDInterface;
class MemoryImage;

// Texture format codes.
enum TextureFormatCode : int32_t {
    TEXTURE_FORMAT_NONE = 0,
    TEXTURE_FORMAT_A8R8G8B8 = 1,
    TEXTURE_FORMAT_A4R4G4B4 = 2,
    TEXTURE_FORMAT_R5G6B5 = 4,
    TEXTURE_FORMAT_PALETTE8 = 8,
};

// The pixel format of a texture format code; ClassifyTextureFormat answers
// the code whose flags, bit count and masks match exactly, else 0.
platform::DDPIXELFORMAT MakeTextureFormat(int32_t code);
int32_t ClassifyTextureFormat(const platform::DDPIXELFORMAT& format);

// The preferred piece side of an image side of 0 to 1023: the next power of
// two when that wastes at most 64 texels, else the largest smaller power of
// two that divides the side with a rest below 64 or a power of two.
int32_t PieceSizeFor(int32_t side);

// The texture size of a piece of width × height under the device's limits:
// full pieces without hint 1 take the piece-size table, edge pieces (and
// hint 1) the next power of two; then the minimum and the aspect limit.
void GetBestTextureDimensions(int32_t& width, int32_t& height, bool edgePiece, uint32_t textureFlags);

// An image's piece textures: a new managed texture of the size and format,
// null when it cannot be made; and the upload of the image's part at (x, y).
platform::IDirectDrawSurface7* CreateTexture(D3DInterface& d3d, int32_t width, int32_t height, int32_t format);
void UploadTexture(D3DInterface& d3d, MemoryImage& image, platform::IDirectDrawSurface7* texture, int32_t x,
                   int32_t y, int32_t width, int32_t height, int32_t format);

struct TexturePiece {
    platform::IDirectDrawSurface7* texture = nullptr;  // one reference held
    int32_t width = 0;   // the texture's size, powers of two or table sizes
    int32_t height = 0;
};

// Texture coordinates of a part of a piece.
struct TextureRect {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
};

struct TextureData {
    std::vector<TexturePiece> pieces;  // row by row, left to right
    platform::IDirectDrawPalette* palette = nullptr;  // Palette8 only; one reference held
    int32_t width = 0;
    int32_t height = 0;
    int32_t piecesAcross = 0;
    int32_t piecesDown = 0;
    int32_t pieceWidth = 64;
    int32_t pieceHeight = 64;
    int32_t changeCount = 0;
    int32_t textureMemory = 0;  // bytes of every piece, plus 1024 for a palette
    float maxU = 0;
    float maxV = 0;
    int32_t format = TEXTURE_FORMAT_NONE;  // none: no usable textures
    uint32_t flags = 0;

    TextureData() = default;
    TextureData(const TextureData&) = delete;
    TextureData& operator=(const TextureData&) = delete;
    ~TextureData();

    // The piece under image position (x, y); width and height come in as
    // what remains to be drawn and go out as the part that this piece holds.
    // Null when (x, y) lies outside the pieces.
    platform::IDirectDrawSurface7* GetPieceAt(int32_t x, int32_t y, int32_t& width, int32_t& height,
                                              TextureRect& rect) const;
    // Chooses the format and (re)makes and fills the pieces.
    void BuildTextures(MemoryImage& image, D3DInterface& d3d);
    void ComputePieces(const MemoryImage& image);
    void ReleaseTextures();
    // Draws the source rectangle of the image at (x, y) as plain quads.
    void Blit(D3DInterface& d3d, float x, float y, const IntRect& source, const Color& color);
};

class D3DInterface : public TextureHook, public AcceleratedDrawing {
public:
    // Process-wide: the device's limits and formats, the filter state, the
    // error text. The constructor puts the limits back to their defaults.
    static inline int32_t minTextureWidth = 64;
    static inline int32_t minTextureHeight = 64;
    static inline int32_t maxTextureWidth = 64;
    static inline int32_t maxTextureHeight = 64;
    static inline int32_t maxTextureAspect = 1;
    static inline uint32_t textureFormats = 0;  // bit set of format codes
    static inline bool linearFilter = false;
    // The text of the last Direct3D failure; empty while all is well.
    static std::string& ErrorText();

    explicit D3DInterface(DDInterface* display = nullptr);
    D3DInterface(const D3DInterface&) = delete;
    D3DInterface& operator=(const D3DInterface&) = delete;
    ~D3DInterface() override;

    platform::HWND window = nullptr;
    int32_t width = 640;
    int32_t height = 480;
    platform::IDirectDraw7* directDraw7 = nullptr;        // the display's, not owned
    platform::IDirectDrawSurface7* drawSurface7 = nullptr;  // one reference held
    platform::IDirect3D7* direct3D = nullptr;
    platform::IDirect3DDevice7* device = nullptr;
    platform::D3DVIEWPORT7 viewport{};
    bool sceneOpen = false;
    std::set<MemoryImage*> images;            // every image with texture data
    std::vector<Matrix3x3> transformStack;    // nothing pushes onto it

    // Starts the device on the display's draw surface; false on failure,
    // with the reason in ErrorText.
    virtual bool Init(DDInterface* display);
    bool InitDevice();
    void SetupViewport();
    // Opens the scene when none is open; false while minimised or when the
    // draw surface is refused as the target.
    bool PrepareScene();
    void SetBlendForDrawMode(int32_t drawMode);
    void SetLinearFilter(bool on);
    // Closes the scene, drops every image's texture data and releases the
    // device.
    virtual void ReleaseAll();
    // Makes sure the image's texture data exists and is current; false when
    // it has no usable textures.
    bool GetTextureData(MemoryImage& image);
    // True on failure: the error text and the registry value are set.
    bool CheckResult(HRESULT result, const std::string& operation);

    bool SceneOpen() const { return sceneOpen; }
    void EndScene();

    // TextureHook
    bool ReadBackTextures(const MemoryImage& image, uint32_t* into) override;
    bool TexturesCurrent(const MemoryImage& image) override;
    void RemoveImageData(MemoryImage& image) override;

    // Drawing (AcceleratedDrawing) ----------------------------------------
    void DrawLine(double x1, double y1, double x2, double y2, const Color& color, int32_t drawMode) override;
    void FillRect(const IntRect& rect, const Color& color, int32_t drawMode) override;
    void FillPolygon(const PolygonPoint* points, int32_t count, const IntRect* clip, const Color& color,
                     int32_t drawMode, int32_t offsetX, int32_t offsetY) override;
    void BlitTransformed(MemoryImage& image, const IntRect* clip, const Color& color, int32_t drawMode,
                         const IntRect& source, const Matrix3x3& matrix, bool smooth, float x, float y,
                         bool centred) override;
    void DrawTexturedTriangles(const TriVertex* triangles, int32_t count, const Color& color, int32_t drawMode,
                               MemoryImage& texture, float offsetX, float offsetY, bool smooth) override;
    bool TransformStackEmpty() const override { return transformStack.empty(); }
    void BlitPieces(MemoryImage& image, float x, float y, const IntRect& source, const Color& color,
                    int32_t drawMode, bool smooth) override;

    // The vertex colour of a drawing colour.
    static platform::D3DCOLOR VertexColor(const Color& color);

private:
    void ReleaseImageData(MemoryImage& image);

    DDInterface* m_display;
};

} // namespace Vivra
