// The Direct3D device: start and release, render states, and the texture
// data of images.
#include "engine/display/D3DInterface.h"

#include "engine/display/DDInterface.h"
#include "engine/images/MemoryImage.h"
#include "engine/images/TextureConversion.h"
#include "engine/util/DirectXErrors.h"
#include "platform/window.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>

namespace Vivra {

using namespace platform;

namespace {

using Guard = std::lock_guard<CriticalLock>;

// PieceSizeFor looks sides below this up in its table; larger ones go to the next power of two.
constexpr int32_t kTableSize = 1024;
// Caps the device's own maximum, so a larger image is split into pieces on any card.
constexpr int32_t kLargestTexture = 1024;
// The texture side in force until a device reports its limits, and the only one when it reports a
// maximum of 0.
constexpr int32_t kDefaultTextureSide = 64;
// Replaces a reported aspect ratio of 0, so that GetBestTextureDimensions in effect stretches
// nothing.
constexpr int32_t kNoAspectLimit = 65536;

// The pointer is cleared after the release, so calling this again on the same member does nothing.
template <class T>
void ReleaseAndClear(T*& object)
{
    if (object) {
        object->Release();
        object = nullptr;
    }
}

// A power of two has a single bit set: 64 & 63 is 0, while 96 & 95 is 64.
bool IsPowerOfTwo(int32_t v) { return v > 0 && (v & (v - 1)) == 0; }

// The smallest power of two not below v; 1 for v of 1 or less.
int32_t NextPowerOfTwo(int32_t v)
{
    // Counted in 64 bits because the doubling could pass the int32_t range; the result is held to
    // 2^30, the largest power that fits.
    int64_t p = 1;
    while (p < v)
        p <<= 1;
    return int32_t(std::min<int64_t>(p, int64_t(1) << 30));
}

// A plain cast would turn a value above INT32_MAX negative.
int32_t ToInt(DWORD v) { return int32_t(std::min<DWORD>(v, DWORD(INT32_MAX))); }

// Called by the device for each texture format it offers; context is the bit mask that gathers the
// known ones. Returning OK asks for the next format.
HRESULT CollectFormat(DDPIXELFORMAT* format, void* context)
{
    if (format)
        *static_cast<uint32_t*>(context) |= uint32_t(ClassifyTextureFormat(*format));
    return HRESULT(D3DENUMRET_OK);
}

int32_t BytesPerTexel(int32_t format)
{
    switch (format) {
    case TEXTURE_FORMAT_PALETTE8: return 1;
    case TEXTURE_FORMAT_A4R4G4B4:
    case TEXTURE_FORMAT_R5G6B5: return 2;
    default: return 4;
    }
}

} // namespace

// Formats ------------------------------------------------------------------------------------

DDPIXELFORMAT MakeTextureFormat(int32_t code)
{
    // An unknown code gives a description with only its size set. ClassifyTextureFormat compares
    // against these same descriptions, so a change here alters both what is created and what is
    // recognised.
    DDPIXELFORMAT pf{};
    pf.dwSize = sizeof pf;
    switch (code) {
    case TEXTURE_FORMAT_A8R8G8B8:
        pf.dwFlags = DDPF_RGB | DDPF_ALPHAPIXELS;
        pf.dwRGBBitCount = 32;
        pf.dwRGBAlphaBitMask = 0xFF000000;
        pf.dwRBitMask = 0x00FF0000;
        pf.dwGBitMask = 0x0000FF00;
        pf.dwBBitMask = 0x000000FF;
        break;
    case TEXTURE_FORMAT_A4R4G4B4:
        pf.dwFlags = DDPF_RGB | DDPF_ALPHAPIXELS;
        pf.dwRGBBitCount = 16;
        pf.dwRGBAlphaBitMask = 0xF000;
        pf.dwRBitMask = 0x0F00;
        pf.dwGBitMask = 0x00F0;
        pf.dwBBitMask = 0x000F;
        break;
    case TEXTURE_FORMAT_R5G6B5:
        pf.dwFlags = DDPF_RGB;
        pf.dwRGBBitCount = 16;
        pf.dwRBitMask = 0xF800;
        pf.dwGBitMask = 0x07E0;
        pf.dwBBitMask = 0x001F;
        break;
    case TEXTURE_FORMAT_PALETTE8:
        pf.dwFlags = DDPF_RGB | DDPF_PALETTEINDEXED8;
        pf.dwRGBBitCount = 8;
        break;
    default:
        break;
    }
    return pf;
}

int32_t ClassifyTextureFormat(const DDPIXELFORMAT& format)
{
    for (int32_t code : {TEXTURE_FORMAT_A8R8G8B8, TEXTURE_FORMAT_A4R4G4B4, TEXTURE_FORMAT_R5G6B5,
                         TEXTURE_FORMAT_PALETTE8}) {
        const DDPIXELFORMAT known = MakeTextureFormat(code);
        // Flags, bit count and masks must all match exactly: a 32-bit format without the alpha
        // flag is not taken for A8R8G8B8.
        if (format.dwFlags == known.dwFlags && format.dwRGBBitCount == known.dwRGBBitCount &&
            format.dwRBitMask == known.dwRBitMask && format.dwGBitMask == known.dwGBitMask &&
            format.dwBBitMask == known.dwBBitMask && format.dwRGBAlphaBitMask == known.dwRGBAlphaBitMask)
            return code;
    }
    return TEXTURE_FORMAT_NONE;
}

// Piece sizes ---------------------------------------------------------------------------------

int32_t PieceSizeFor(int32_t side)
{
    // Chooses the piece side for an image side, weighing wasted texels against the number of
    // pieces. If the next power of two wastes at most 64 it is taken: 200 gives 256. Otherwise
    // smaller powers are tried until the remainder is below 64 or itself a power of two: 300 gives
    // 256 (remainder 44), and 400 gives 128, since 256 leaves 144 and 128 leaves 16.
    struct Table {
        int32_t entry[kTableSize];
        Table()
        {
            for (int32_t s = 0; s < kTableSize; ++s) {
                const int32_t p = NextPowerOfTwo(s);
                if (p - s <= 64) {
                    entry[s] = p;
                    continue;
                }
                int32_t t = p / 2;
                // Ends at 64 at the latest, because a remainder by 64 is below 64.
                while (t > 1 && !(s % t < 64 || IsPowerOfTwo(s % t)))
                    t /= 2;
                entry[s] = t;
            }
        }
    };
    // Filled once, on the first call.
    static const Table table;
    // A side of 0 or less yields 1, so the result can serve as a divisor.
    if (side < 0)
        side = 0;
    if (side >= kTableSize)
        return NextPowerOfTwo(side);
    return table.entry[side];
}

// Turns a wanted size into one the device accepts: a power of two or the device maximum, not below
// the minimum and within the aspect limit. The remainder at an image's edge skips the table, since
// it should fit one texture and not be split again; the HINT_MIN_SUBDIVIDE flag does the same for
// the whole image.
void GetBestTextureDimensions(int32_t& width, int32_t& height, bool edgePiece, uint32_t textureFlags)
{
    const bool useTable = !edgePiece && !(textureFlags & MemoryImage::HINT_MIN_SUBDIVIDE);
    auto side = [&](int32_t s, int32_t maximum, int32_t minimum) {
        if (s < maximum)
            s = useTable ? PieceSizeFor(s) : NextPowerOfTwo(s);
        else
            s = maximum;
        return std::max(s, minimum);
    };
    width = side(width, D3DInterface::maxTextureWidth, D3DInterface::minTextureWidth);
    height = side(height, D3DInterface::maxTextureHeight, D3DInterface::minTextureHeight);
    const int64_t aspect = std::max<int64_t>(D3DInterface::maxTextureAspect, 1);
    // The shorter side is doubled until the ratio fits: 256 by 16 with a limit of 8 becomes 256 by
    // 32. The added texels hold no image of their own, which is why pieces can be larger than
    // their share.
    if (height > 0 && height < width) {
        while (aspect * height < width)
            height *= 2;
    } else if (width > 0 && width < height) {
        while (aspect * width < height)
            width *= 2;
    }
}

// Texture pieces -----------------------------------------------------------------------------

IDirectDrawSurface7* CreateTexture(D3DInterface& d3d, int32_t width, int32_t height, int32_t format)
{
    if (!d3d.device || !d3d.directDraw7)
        return nullptr;
    // Stage 0 is unbound before a surface is made, so callers must bind their texture again
    // afterwards.
    if (d3d.CheckResult(d3d.device->SetTexture(0, nullptr), "SetTexture NULL"))
        return nullptr;
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    desc.dwWidth = DWORD(std::max(width, 0));
    desc.dwHeight = DWORD(std::max(height, 0));
    desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
    // Direct3D manages the texture and moves it in and out of video memory by itself. The caller
    // owns the returned surface and must release it.
    desc.ddsCaps.dwCaps2 = DDSCAPS2_D3DTEXTUREMANAGE;
    desc.ddpfPixelFormat = MakeTextureFormat(format);
    IDirectDrawSurface7* texture = nullptr;
    if (Failed(d3d.directDraw7->CreateSurface(&desc, &texture, nullptr)))
        return nullptr;
    return texture;
}

// Fills one piece's texture from the image, starting at image position x, y. A failed lock leaves
// the texture as it was.
void UploadTexture(D3DInterface& d3d, MemoryImage& image, IDirectDrawSurface7* texture, int32_t x, int32_t y,
                   int32_t width, int32_t height, int32_t format)
{
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    if (d3d.CheckResult(texture->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr), "Lock Texture"))
        return;
    // The texture's own size bounds every write: the pad texel and the row
    // below are written only where the texture has room for them.
    const int32_t textureWidth = std::min(width, ToInt(desc.dwWidth));
    const int32_t textureHeight = std::min(height, ToInt(desc.dwHeight));
    // What is left of the image from x on, which in the last column can be less than the texture's
    // width. The subtraction is done in 64 bits.
    const int32_t visibleWidth = std::min<int64_t>(textureWidth, int64_t(image.Width()) - x);
    const int32_t visibleHeight = std::min<int64_t>(textureHeight, int64_t(image.Height()) - y);
    if (visibleWidth > 0 && visibleHeight > 0 && desc.lpSurface) {
        // The texture is wider than the image part, so there is room for one texel beside it.
        // Linear filtering at the edge reads that texel.
        const bool pad = visibleWidth < textureWidth;
        auto* bits = static_cast<uint8_t*>(desc.lpSurface);
        switch (format) {
        case TEXTURE_FORMAT_A8R8G8B8:
            UploadTextureA8R8G8B8(bits, desc.lPitch, image, x, y, visibleWidth, visibleHeight, pad);
            break;
        case TEXTURE_FORMAT_A4R4G4B4:
            UploadTextureA4R4G4B4(bits, desc.lPitch, image, x, y, visibleWidth, visibleHeight, pad);
            break;
        case TEXTURE_FORMAT_R5G6B5:
            UploadTextureR5G6B5(bits, desc.lPitch, image, x, y, visibleWidth, visibleHeight, pad);
            break;
        case TEXTURE_FORMAT_PALETTE8:
            UploadTexturePalette8(bits, desc.lPitch, image, x, y, visibleWidth, visibleHeight, pad);
            break;
        default:
            break;
        }
        // Repeats the last image row once below itself, for linear filtering at the bottom edge:
        // with 44 visible rows in a texture of 64, row 43 is copied to row 44. It runs after the
        // conversion, so the pad texel is copied too.
        if (visibleHeight < textureHeight)
            std::memcpy(bits + size_t(visibleHeight) * size_t(desc.lPitch),
                        bits + size_t(visibleHeight - 1) * size_t(desc.lPitch), size_t(desc.lPitch));
    }
    // Reached even when nothing was visible, because every successful lock needs its unlock.
    d3d.CheckResult(texture->Unlock(nullptr), "Texture Unlock");
}

TextureData::~TextureData() { ReleaseTextures(); }

// Leaves the piece list empty and the memory count at 0, so the next BuildTextures creates
// everything anew and counts from the start.
void TextureData::ReleaseTextures()
{
    for (TexturePiece& piece : pieces)
        ReleaseAndClear(piece.texture);
    pieces.clear();
    textureMemory = 0;
    ReleaseAndClear(palette);
}

// Plans the grid without creating any texture. Full pieces share one size; the last column, the
// last row and the corner where they meet get sizes fitted to what remains. Where the device
// limits allow, a 300 by 200 image gets a grid step of 256 by 256 and two pieces, 256 by 256 and
// 64 by 256.
void TextureData::ComputePieces(const MemoryImage& image)
{
    const int32_t w = std::max(image.Width(), 0);
    const int32_t h = std::max(image.Height(), 0);
    int32_t pw = w, ph = h;
    GetBestTextureDimensions(pw, ph, false, flags);
    // This is the grid step in image pixels. It holds for the edge pieces as well, whatever the
    // size of their own textures.
    pieceWidth = pw;
    pieceHeight = ph;

    int32_t columnWidth = pw, columnHeight = ph;
    // An image that divides evenly has no remainder, and its last column keeps the full size.
    if (w % pw > 0) {
        columnWidth = w % pw;
        GetBestTextureDimensions(columnWidth, columnHeight, true, flags);
    }
    int32_t rowWidth = pw, rowHeight = ph;
    if (h % ph > 0) {
        rowHeight = h % ph;
        GetBestTextureDimensions(rowWidth, rowHeight, true, flags);
    }
    // The corner combines the last column's width with the last row's height, and this pair may
    // break the aspect limit although each of the other two sizes met it.
    int32_t cornerWidth = columnWidth, cornerHeight = rowHeight;
    GetBestTextureDimensions(cornerWidth, cornerHeight, true, flags);

    // Rounded up: (300 + 255) / 256 is 2. An image without width or height gets no pieces.
    piecesAcross = int32_t((int64_t(w) + pw - 1) / pw);
    piecesDown = int32_t((int64_t(h) + ph - 1) / ph);
    pieces.assign(size_t(piecesAcross) * size_t(piecesDown), TexturePiece{nullptr, pw, ph});
    for (int32_t row = 0; row < piecesDown; ++row) {
        for (int32_t column = 0; column < piecesAcross; ++column) {
            TexturePiece& piece = pieces[size_t(row) * size_t(piecesAcross) + size_t(column)];
            const bool lastColumn = column == piecesAcross - 1;
            const bool lastRow = row == piecesDown - 1;
            // Tested first, because the corner is also in the last row and the last column.
            if (lastColumn && lastRow) {
                piece.width = cornerWidth;
                piece.height = cornerHeight;
            } else if (lastRow) {
                piece.width = rowWidth;
                piece.height = rowHeight;
            } else if (lastColumn) {
                piece.width = columnWidth;
                piece.height = columnHeight;
            }
        }
    }
    // The image's extent in units of a full piece: 100 in a piece of 128 gives 0.78125, and 300 in
    // pieces of 256 gives 1.171875. A value above 1 tells DrawTexturedTriangles that the image
    // spans several pieces.
    maxU = float(w) / float(pw);
    maxV = float(h) / float(ph);
}

// Chooses a format, creates or reuses the pieces and uploads the image into them. Success shows in
// format: it is TEXTURE_FORMAT_NONE after a failed creation.
void TextureData::BuildTextures(MemoryImage& image, D3DInterface& d3d)
{
    image.DropSoftwareTables();
    image.CommitPixels();

    // The format.
    int32_t chosen = TEXTURE_FORMAT_A8R8G8B8;
    const uint32_t hints = image.acceleratedHints;
    // An opaque image needs no alpha, so 16 bits per texel are enough unless the hint asks for
    // full colour.
    if (!image.hasTransparent && !image.hasTranslucent && (D3DInterface::textureFormats & TEXTURE_FORMAT_R5G6B5) &&
        !(hints & MemoryImage::HINT_PREFER_A8R8G8B8))
        chosen = TEXTURE_FORMAT_R5G6B5;
    IDirectDrawPalette* newPalette = nullptr;
    if (image.palette && image.paletteIndices && (D3DInterface::textureFormats & TEXTURE_FORMAT_PALETTE8)) {
        PALETTEENTRY entries[256];
        for (size_t i = 0; i < 256; ++i) {
            const uint32_t argb = image.palette[i];
            // The palette holds ARGB words; the entry wants red, green, blue and then flags, which
            // carry the alpha under DDPCAPS_ALPHA.
            entries[i] = PALETTEENTRY{uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), uint8_t(argb >> 24)};
        }
        if (d3d.directDraw7 &&
            Succeeded(d3d.directDraw7->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256 | DDPCAPS_ALPHA, entries,
                                                     &newPalette, nullptr)))
            chosen = TEXTURE_FORMAT_PALETTE8;
        else
            D3DInterface::textureFormats &= ~uint32_t(TEXTURE_FORMAT_PALETTE8);
    }
    // Sixteen bits with alpha are used on request when the device offers them, or when it lacks
    // the 32-bit format.
    if (chosen == TEXTURE_FORMAT_A8R8G8B8) {
        if ((hints & MemoryImage::HINT_PREFER_A4R4G4B4) && (D3DInterface::textureFormats & TEXTURE_FORMAT_A4R4G4B4))
            chosen = TEXTURE_FORMAT_A4R4G4B4;
        else if (!(D3DInterface::textureFormats & TEXTURE_FORMAT_A8R8G8B8))
            chosen = TEXTURE_FORMAT_A4R4G4B4;
    }

    // New pieces when the size, format or hints changed; else the pieces
    // are only refilled.
    const bool creating = width != image.Width() || height != image.Height() || format != chosen || flags != hints ||
                          pieces.empty();
    if (creating) {
        ReleaseTextures();
        format = chosen;
        flags = hints;
        ComputePieces(image);
    }
    // The new palette belongs to this object from here on, and the old one is released. An image
    // no longer drawn by palette has a null newPalette, which drops the old one too.
    if (palette != newPalette) {
        ReleaseAndClear(palette);
        palette = newPalette;
        // 256 entries of 4 bytes. Counted only when creating, as a refill does not reset
        // textureMemory and would add it twice.
        if (creating && palette)
            textureMemory += 1024;
    }

    const int32_t bytes = BytesPerTexel(format);
    size_t index = 0;
    // Goes row by row in grid steps, the same order in which ComputePieces laid out the pieces, so
    // index stays in line with x and y.
    for (int32_t y = 0; y < image.Height(); y += pieceHeight) {
        for (int32_t x = 0; x < image.Width(); x += pieceWidth, ++index) {
            if (index >= pieces.size())
                break;
            TexturePiece& piece = pieces[index];
            if (creating) {
                piece.texture = CreateTexture(d3d, piece.width, piece.height, format);
                if (!piece.texture) {
                    // Makes GetTextureData report failure and try again on its next call. The
                    // pieces made so far stay until then; the format no longer matches, so that
                    // build releases them first.
                    format = TEXTURE_FORMAT_NONE;
                    return;
                }
                // Counts the whole texture, unused texels included: 256 by 256 at 2 bytes adds
                // 131072.
                textureMemory += piece.width * piece.height * bytes;
            }
            // Refilled pieces take the new palette too, or they would draw
            // in the colours of the old one.
            if (palette)
                piece.texture->SetPalette(palette);
            UploadTexture(d3d, image, piece.texture, x, y, piece.width, piece.height, format);
        }
    }
    // Recorded only after every piece is uploaded; GetTextureData and TexturesCurrent compare
    // these values with the image to see whether the textures are still good.
    width = image.Width();
    height = image.Height();
    changeCount = image.changeCount;
}

// Finds the piece that holds image position x, y. w and h go in as the wanted size and come back
// as the part this piece can supply; rect receives the matching texture coordinates. With pieces
// of 256, x 250 and w 100 return w 6, and the caller goes on at 256. The texture remains owned by
// this object.
IDirectDrawSurface7* TextureData::GetPieceAt(int32_t x, int32_t y, int32_t& w, int32_t& h, TextureRect& rect) const
{
    if (pieceWidth <= 0 || pieceHeight <= 0 || x < 0 || y < 0)
        return nullptr;
    const int32_t column = x / pieceWidth;
    const int32_t row = y / pieceHeight;
    if (column >= piecesAcross || row >= piecesDown)
        return nullptr;
    const TexturePiece& piece = pieces[size_t(row) * size_t(piecesAcross) + size_t(column)];
    if (piece.width <= 0 || piece.height <= 0)
        return nullptr;
    const int32_t ox = x % pieceWidth;
    const int32_t oy = y % pieceHeight;
    // A part never reaches past the piece's share of the image, even where
    // the aspect limit made its texture larger.
    const int32_t right = int32_t(std::min<int64_t>({int64_t(ox) + w, piece.width, pieceWidth}));
    const int32_t bottom = int32_t(std::min<int64_t>({int64_t(oy) + h, piece.height, pieceHeight}));
    w = right - ox;
    h = bottom - oy;
    // Divided by the piece's own texture size, not the grid step: the last 44 columns of a 300
    // wide image in a 64 wide texture run from 0 to 0.6875.
    rect.left = float(ox) / float(piece.width);
    rect.top = float(oy) / float(piece.height);
    rect.right = float(right) / float(piece.width);
    rect.bottom = float(bottom) / float(piece.height);
    return piece.texture;
}

// The device -----------------------------------------------------------------------------------

std::string& D3DInterface::ErrorText()
{
    // One text shared by all D3DInterface objects, made on first use.
    static std::string text;
    return text;
}

// The texture limits belong to the class, not the object, so constructing one resets them for all
// until InitDevice reads the real ones.
D3DInterface::D3DInterface(DDInterface* display) : m_display(display)
{
    minTextureWidth = kDefaultTextureSide;
    minTextureHeight = kDefaultTextureSide;
    maxTextureWidth = kDefaultTextureSide;
    maxTextureHeight = kDefaultTextureSide;
    maxTextureAspect = 1;
}

D3DInterface::~D3DInterface() { ReleaseAll(); }

// Returns true on failure, so callers leave with a plain if. The message is kept in ErrorText and
// also handed to the display when there is one.
bool D3DInterface::CheckResult(HRESULT result, const std::string& operation)
{
    if (!Failed(result))
        return false;
    ErrorText() = operation + ": " + GetDirectXErrorString(result);
    if (m_display)
        m_display->StoreDeviceError(ErrorText());
    return true;
}

// Takes over the display's window, size and DirectDraw object and then creates the device. display
// must not be null. False means a step failed and ErrorText says which.
bool D3DInterface::Init(DDInterface* display)
{
    ErrorText().clear();
    m_display = display;
    window = display->window;
    directDraw7 = display->directDraw7;
    width = display->width;
    height = display->height;
    ReleaseAndClear(drawSurface7);
    void* surface = nullptr;
    // A missing draw surface is reported through the same error path as a failed query.
    const HRESULT queried = display->drawSurface
                                ? display->drawSurface->QueryInterface(IID_IDirectDrawSurface7, &surface)
                                : DDERR_NOTINITIALIZED;
    if (CheckResult(queried, "Query DrawSurface"))
        return false;
    // The query added a reference, which this object owns until the next Init or ReleaseAll.
    drawSurface7 = static_cast<IDirectDrawSurface7*>(surface);
    return InitDevice();
}

bool D3DInterface::InitDevice()
{
    // The device goes before the Direct3D object that created it.
    ReleaseAndClear(device);
    ReleaseAndClear(direct3D);
    void* object = nullptr;
    const HRESULT queried = directDraw7 ? directDraw7->QueryInterface(IID_IDirect3D7, &object) : DDERR_NOTINITIALIZED;
    if (CheckResult(queried, "QueryInterface IID_IDirect3D7"))
        return false;
    direct3D = static_cast<IDirect3D7*>(object);
    if (CheckResult(direct3D->CreateDevice(IID_IDirect3DHALDevice, drawSurface7, &device),
                    "CreateDevice IID_IDirect3DHALDevice"))
        return false;

    D3DDEVICEDESC7 caps{};
    if (CheckResult(device->GetCaps(&caps), ""))
        return false;
    minTextureWidth = ToInt(caps.dwMinTextureWidth);
    minTextureHeight = ToInt(caps.dwMinTextureHeight);
    maxTextureWidth = ToInt(caps.dwMaxTextureWidth);
    maxTextureHeight = ToInt(caps.dwMaxTextureHeight);
    maxTextureAspect = ToInt(caps.dwMaxTextureAspectRatio);
    // Matches the point filtering PrepareScene sets when it opens a scene.
    linearFilter = false;
    // A device that reports no maximum is limited to square textures of 64.
    if (maxTextureWidth == 0) {
        minTextureWidth = minTextureHeight = maxTextureWidth = maxTextureHeight = kDefaultTextureSide;
        maxTextureAspect = 1;
    } else {
        maxTextureWidth = std::min(maxTextureWidth, kLargestTexture);
        maxTextureHeight = std::min(maxTextureHeight, kLargestTexture);
        // Keeps a reported minimum of 0 from allowing a texture side of 0.
        minTextureWidth = std::max(minTextureWidth, 1);
        minTextureHeight = std::max(minTextureHeight, 1);
        if (maxTextureAspect == 0)
            maxTextureAspect = kNoAspectLimit;
    }

    // Cleared first, because CollectFormat only adds bits and those of an earlier device would
    // remain.
    textureFormats = 0;
    device->EnumTextureFormats(&CollectFormat, &textureFormats);
    // The palettes made in BuildTextures carry alpha, so a device that ignores it cannot use them.
    if (!(caps.dpcTriCaps.dwTextureCaps & D3DPTEXTURECAPS_ALPHAPALETTE))
        textureFormats &= ~uint32_t(TEXTURE_FORMAT_PALETTE8);

    // The clear below fills the viewport, so the viewport has to be set first.
    SetupViewport();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    return true;
}

void D3DInterface::SetupViewport()
{
    // Without a window the rectangle stays zero and the viewport is empty.
    RECT client{};
    if (window)
        GetClientRect(window, &client);
    viewport = D3DVIEWPORT7{0, 0, DWORD(std::max<LONG>(client.right - client.left, 0)),
                            DWORD(std::max<LONG>(client.bottom - client.top, 0)), 0.0f, 1.0f};
    if (device)
        device->SetViewport(&viewport);
}

// Every draw calls this first. The first call after EndScene opens the scene and sets all render
// states; later calls find it open and return at once. False means nothing may be drawn now.
bool D3DInterface::PrepareScene()
{
    if (m_display && m_display->MinimizeSeen())
        return false;
    if (!device)
        return false;
    if (!sceneOpen) {
        // The flag is shared by the whole class: it is set when the draw surface cannot be made
        // the target and cleared the next time that works.
        if (Failed(device->SetRenderTarget(drawSurface7, 0))) {
            DDInterface::threeDTrouble = true;
            return false;
        }
        DDInterface::threeDTrouble = false;
        device->BeginScene();
        device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
        device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device->SetRenderState(D3DRENDERSTATE_LIGHTING, 0);
        device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_POINT);
        device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_POINT);
        device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTFP_NONE);
        // Multiplies the texture by the vertex colour, which is how the colour passed to a blit
        // tints and fades the image.
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        // Without clamping, filtering at a piece's edge would wrap round and mix in texels from
        // the opposite side.
        device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
        device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
        device->SetRenderState(D3DRENDERSTATE_DITHERENABLE, 0);
        device->SetRenderState(D3DRENDERSTATE_SPECULARENABLE, 0);
        // With no depth buffering, later draws simply cover earlier ones.
        device->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 0);
        device->SetRenderState(D3DRENDERSTATE_ZENABLE, 0);
        // Triangles of either winding are drawn, so a quad mirrored by its matrix does not vanish.
        device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
        sceneOpen = true;
        // Must agree with the point filters set above, or SetLinearFilter would skip a change that
        // is needed.
        linearFilter = false;
    }
    return true;
}

void D3DInterface::EndScene()
{
    if (sceneOpen && device)
        device->EndScene();
    // Cleared even without a device, so the next PrepareScene sets every state again.
    sceneOpen = false;
}

// Mode 0 blends by alpha, mode 1 adds the source scaled by its alpha, and mode 2 multiplies what
// is already there by the source colour. Another mode keeps the blend of the previous draw.
void D3DInterface::SetBlendForDrawMode(int32_t drawMode)
{
    if (!device)
        return;
    DWORD source = 0, destination = 0;
    switch (drawMode) {
    case 0:
        source = D3DBLEND_SRCALPHA;
        destination = D3DBLEND_INVSRCALPHA;
        break;
    case 1:
        source = D3DBLEND_SRCALPHA;
        destination = D3DBLEND_ONE;
        break;
    case 2:
        source = D3DBLEND_ZERO;
        destination = D3DBLEND_SRCCOLOR;
        break;
    default:
        return;
    }
    device->SetRenderState(D3DRENDERSTATE_SRCBLEND, source);
    device->SetRenderState(D3DRENDERSTATE_DESTBLEND, destination);
}

void D3DInterface::SetLinearFilter(bool on)
{
    // The cached state saves three device calls per image draw when the filter stays the same.
    if (on == linearFilter || !device)
        return;
    // For the minifying and magnifying filters 2 is linear and 1 is point, as the error texts say.
    const DWORD value = on ? 2 : 1;
    const char* text = on ? "SetTextureStageState LINEAR" : "SetTextureStageState Point";
    CheckResult(device->SetTextureStageState(0, D3DTSS_MINFILTER, value), text);
    CheckResult(device->SetTextureStageState(0, D3DTSS_MAGFILTER, value), text);
    CheckResult(device->SetTextureStageState(0, D3DTSS_MIPFILTER, value), text);
    linearFilter = on;
}

// Ends the scene, then frees the textures of all images, and only then the device, the Direct3D
// object and the draw surface. It can run more than once, since every pointer is cleared.
void D3DInterface::ReleaseAll()
{
    if (sceneOpen) {
        EndScene();
        ErrorText().clear();
    }
    if (m_display) {
        // The image set is changed under the display's lock whenever there is a display; without
        // one there is no lock to take.
        Guard hold(m_display->lock);
        for (MemoryImage* image : images) {
            delete image->acceleratedData;
            // A null pointer makes GetTextureData build new textures if the image is drawn again.
            image->acceleratedData = nullptr;
        }
        images.clear();
    } else {
        for (MemoryImage* image : images) {
            delete image->acceleratedData;
            image->acceleratedData = nullptr;
        }
        images.clear();
    }
    ReleaseAndClear(device);
    ReleaseAndClear(direct3D);
    ReleaseAndClear(drawSurface7);
}

// Texture data of images ----------------------------------------------------------------------

bool D3DInterface::GetTextureData(MemoryImage& image)
{
    bool made = false;
    bool purge = false;
    if (!image.acceleratedData) {
        image.acceleratedData = new TextureData;
        made = true;
        // Noted now, because the software pixels may be dropped only after BuildTextures below has
        // read them.
        purge = image.purgeWanted;
        if (m_display) {
            Guard hold(m_display->lock);
            // Registered so that ReleaseAll can find and free the data.
            images.insert(&image);
        } else {
            images.insert(&image);
        }
    }
    TextureData& data = *image.acceleratedData;
    // Any difference in size, contents or hints makes the textures stale, and an earlier failure
    // is tried again.
    if (data.format == TEXTURE_FORMAT_NONE || data.width != image.Width() || data.height != image.Height() ||
        data.changeCount != image.changeCount || data.flags != image.acceleratedHints)
        data.BuildTextures(image, *this);
    if (made && purge)
        image.PurgeSoftwarePixels();
    return data.format != TEXTURE_FORMAT_NONE;
}

void D3DInterface::RemoveImageData(MemoryImage& image)
{
    if (m_display) {
        Guard hold(m_display->lock);
        ReleaseImageData(image);
    } else {
        ReleaseImageData(image);
    }
}

// With a display, its lock must already be held, as in RemoveImageData. An image without texture
// data does no harm: deleting null and erasing an absent entry both do nothing.
void D3DInterface::ReleaseImageData(MemoryImage& image)
{
    delete image.acceleratedData;
    image.acceleratedData = nullptr;
    images.erase(&image);
}

// True when the textures hold the image's present pixels. Changed hints alone do not matter here,
// though they make GetTextureData rebuild.
bool D3DInterface::TexturesCurrent(const MemoryImage& image)
{
    const TextureData* data = image.acceleratedData;
    return data && data->format != TEXTURE_FORMAT_NONE && data->changeCount == image.changeCount &&
           data->width == image.Width() && data->height == image.Height();
}

// Converts the textures back into pixels. into needs room for the image's full width times height.
// A false result can leave it partly filled, since pieces are copied one by one.
bool D3DInterface::ReadBackTextures(const MemoryImage& image, uint32_t* into)
{
    if (!into || !TexturesCurrent(image))
        return false;
    const TextureData& data = *image.acceleratedData;
    for (int32_t row = 0; row < data.piecesDown; ++row) {
        for (int32_t column = 0; column < data.piecesAcross; ++column) {
            const TexturePiece& piece = data.pieces[size_t(row) * size_t(data.piecesAcross) + size_t(column)];
            if (!piece.texture)
                return false;
            DDSURFACEDESC2 desc{};
            desc.dwSize = sizeof desc;
            if (CheckResult(piece.texture->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr),
                            "Lock Texture"))
                return false;
            const int32_t x = column * data.pieceWidth;
            const int32_t y = row * data.pieceHeight;
            // The smallest of the texture, the locked surface and the rest of the image, so
            // padding texels are not copied back.
            const int32_t w = std::min<int64_t>({piece.width, ToInt(desc.dwWidth), int64_t(image.Width()) - x});
            const int32_t h = std::min<int64_t>({piece.height, ToInt(desc.dwHeight), int64_t(image.Height()) - y});
            switch (data.format) {
            case TEXTURE_FORMAT_A8R8G8B8:
                ReadTextureA8R8G8B8(desc.lpSurface, desc.lPitch, into, image.Width(), image.Height(), x, y, w, h);
                break;
            case TEXTURE_FORMAT_A4R4G4B4:
                ReadTextureA4R4G4B4(desc.lpSurface, desc.lPitch, into, image.Width(), image.Height(), x, y, w, h);
                break;
            case TEXTURE_FORMAT_R5G6B5:
                ReadTextureR5G6B5(desc.lpSurface, desc.lPitch, into, image.Width(), image.Height(), x, y, w, h);
                break;
            case TEXTURE_FORMAT_PALETTE8:
                ReadTexturePalette8(data.palette, desc.lpSurface, desc.lPitch, into, image.Width(), image.Height(), x, y,
                                    w, h);
                break;
            default:
                break;
            }
            CheckResult(piece.texture->Unlock(nullptr), "Texture Unlock");
        }
    }
    return true;
}

// Packs the components as ARGB, alpha in the top byte: 255, 16, 32, 48 gives 0xFF102030. Each must
// be within 0 to 255, so callers clamp first.
D3DCOLOR D3DInterface::VertexColor(const Color& c)
{
    return (((uint32_t(c.a) * 256u + uint32_t(c.r)) * 256u + uint32_t(c.g)) * 256u) + uint32_t(c.b);
}

} // namespace Vivra
