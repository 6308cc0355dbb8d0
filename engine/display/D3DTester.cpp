// The 3D capability test: the device's identity and memory, the card lists,
// the stored verdict and the five test scenes.
#include "engine/display/D3DTester.h"

#include "engine/app/VivraAppBase.h"
#include "engine/display/D3DInterface.h"
#include "engine/display/D3DTestChild.h"
#include "engine/display/DDInterface.h"
#include "engine/util/Buffer.h"
#include "engine/util/DirectXErrors.h"
#include "nelvo/log.h"
#include "nelvo/path.h"
#include "platform/gdi.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <mutex>

namespace Vivra {

using namespace platform;

namespace {

// Two colours are "the same" within this squared distance over red, green
// and blue.
constexpr int kColorTolerance = 768;

// The target is larger than one texture tile, so the 64 by 64 quad of a blend scene covers the 10
// by 10 corner that is checked afterwards.
constexpr int32_t kRenderSide = 100;
constexpr int32_t kTextureSide = 64;

// Alpha, in bits 24 to 31, is left out, so an opaque and a transparent pixel of the same colour
// have distance 0. With the tolerance of 768, a difference of 16 in all three channels (3 * 256)
// still counts as the same colour.
int SquaredDistance(uint32_t a, uint32_t b)
{
    int sum = 0;
    for (int shift : {0, 8, 16}) {
        const int d = int((a >> shift) & 0xFFu) - int((b >> shift) & 0xFFu);
        sum += d * d;
    }
    return sum;
}

std::string Lower(std::string text)
{
    // The cast matters: std::tolower is undefined for negative values, which a plain char above
    // 127 can be.
    for (char& ch : text)
        ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return text;
}

// An empty piece is found in every text, so callers have to drop empty pieces first, as IsListed
// does.
bool ContainsIgnoringCase(const std::string& text, const std::string& piece)
{
    return Lower(text).find(Lower(piece)) != std::string::npos;
}

// The masked value moved so that the mask's highest bit lands on bit top.
uint32_t PlaceChannel(uint32_t value, uint32_t mask, int top)
{
    // Without this a mask of 0 would send the search below past bit 0 into negative shifts.
    if (!mask)
        return 0;
    int high = 31;
    while (!(mask & (1u << high)))
        --high;
    const uint32_t masked = value & mask;
    // Example for the red of a 5-6-5 surface: mask 0xF800 has its highest bit at 15, top is 23, so
    // 0xF800 moves left by 8 and becomes 0xF80000.
    const uint32_t placed = high > top ? masked >> (high - top) : masked << (top - high);
    // Keeps the eight bits that end at top, so a channel wider than eight bits cannot spill into
    // its lower neighbour.
    return placed & (0xFFu << (top - 7));
}

// Brings a surface pixel of any mask layout to opaque 8-bit channels. A narrow channel is not
// stretched: white 0xFFFF in 5-6-5 becomes 0xFFF8FCF8, and the colour tolerance absorbs that gap.
uint32_t ConvertPixel(uint32_t value, const DDPIXELFORMAT& format)
{
    return 0xFF000000u | PlaceChannel(value, format.dwRBitMask, 23) | PlaceChannel(value, format.dwGBitMask, 15) |
           PlaceChannel(value, format.dwBBitMask, 7);
}

// Texel must have the size of one surface pixel; CopyPrimary picks it from the bit count. Only the
// area common to image and surface is written, and the other pixels of the image keep their
// values.
template <class Texel>
void CopySurface(D3DTestImage& image, const DDSURFACEDESC2& desc)
{
    if (!image.pixels || !desc.lpSurface)
        return;
    // Compared in 64 bits because the image's size is signed and the surface's is an unsigned
    // DWORD.
    const int32_t w = std::min<int64_t>(image.width, desc.dwWidth);
    const int32_t h = std::min<int64_t>(image.height, desc.dwHeight);
    const auto* base = static_cast<const uint8_t*>(desc.lpSurface);
    for (int32_t y = 0; y < h; ++y) {
        // Rows are lPitch bytes apart, which can be more than the width times the pixel size.
        const uint8_t* row = base + int64_t(y) * desc.lPitch;
        for (int32_t x = 0; x < w; ++x) {
            Texel texel;
            // memcpy reads the pixel without demanding that the row be aligned for Texel.
            std::memcpy(&texel, row + size_t(x) * sizeof(Texel), sizeof(Texel));
            image.pixels[size_t(y) * size_t(image.width) + size_t(x)] = ConvertPixel(texel, desc.ddpfPixelFormat);
        }
    }
}

// A static inside a function is made at its first use, so the lock works even when it is needed
// during the start-up of other globals.
std::mutex& ListFolderLock()
{
    static std::mutex lock;
    return lock;
}

// Hold ListFolderLock while using the returned reference; empty means that no override is set.
std::string& ListFolderOverride()
{
    static std::string folder;
    return folder;
}

// Called once per texture format of the device. The context is the uint32_t in SetupDevice that
// gathers the format flags, and D3DENUMRET_OK asks for the next format.
HRESULT CollectTestFormat(DDPIXELFORMAT* format, void* context)
{
    if (format)
        *static_cast<uint32_t*>(context) |= uint32_t(ClassifyTextureFormat(*format));
    return HRESULT(D3DENUMRET_OK);
}

// A file of the card lists, closed on every path.
struct ListFile {
    explicit ListFile(const std::string& path) : file(std::fopen(path.c_str(), "r")) {}
    ~ListFile()
    {
        if (file)
            std::fclose(file);
    }
    // A copy would close the same FILE a second time.
    ListFile(const ListFile&) = delete;
    ListFile& operator=(const ListFile&) = delete;
    std::FILE* file;
};

} // namespace

// D3DTestImage ------------------------------------------------------------------------------

void D3DTestImage::Resize(int32_t newWidth, int32_t newHeight)
{
    // The old pixels go first and the size drops to 0, so a size of zero or less, or a failed
    // allocation, leaves a consistent empty image. New pixels are not initialised: fill them or
    // copy into them before reading.
    pixels.reset();
    width = 0;
    height = 0;
    if (newWidth > 0 && newHeight > 0) {
        pixels.reset(new uint32_t[size_t(newWidth) * size_t(newHeight)]);
        width = newWidth;
        height = newHeight;
    }
}

void D3DTestImage::Fill(uint32_t color)
{
    if (pixels)
        std::fill(pixels.get(), pixels.get() + size_t(width) * size_t(height), color);
}

// Gives two answers: *count is the number of pixels beyond the colour tolerance, the return value
// says whether all checked pixels equal the top left one exactly. A dithered surface can therefore
// have a count of 0 and still return false. An empty area gives 0 and true.
bool D3DTestImage::CountDifferingPixels(uint32_t color, int32_t* count, int32_t checkWidth, int32_t checkHeight) const
{
    const int32_t w = std::clamp(checkWidth, 0, width);
    const int32_t h = std::clamp(checkHeight, 0, height);
    int32_t differing = 0;
    bool uniform = true;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t pixel = Pixel(x, y);
            if (SquaredDistance(pixel, color) > kColorTolerance)
                ++differing;
            if (pixel != pixels[0])
                uniform = false;
        }
    if (count)
        *count = differing;
    return uniform;
}

// Columns alternate from black at x = 0 to white at x = 1, all opaque, so a shift by one column
// turns every pixel wrong.
void D3DTestImage::FillStripes()
{
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            pixels[size_t(y) * size_t(width) + size_t(x)] = (x & 1) ? 0xFFFFFFFFu : 0xFF000000u;
}

int32_t D3DTestImage::CountStripeErrors(int32_t checkWidth, int32_t checkHeight, int32_t x, int32_t y) const
{
    // A start outside the image leaves nothing to compare and counts as no error; it also keeps
    // the upper limits of the clamps below from going negative.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    const int32_t w = std::clamp(checkWidth, 0, width - x);
    const int32_t h = std::clamp(checkHeight, 0, height - y);
    int32_t errors = 0;
    for (int32_t j = 0; j < h; ++j)
        for (int32_t i = 0; i < w; ++i) {
            // The colour follows from the column in the image, not from the offset i, so an area
            // starting at an odd x expects white first.
            const uint32_t expected = ((x + i) & 1) ? 0xFFFFFFu : 0x000000u;
            if (SquaredDistance(Pixel(x + i, y + j), expected) > kColorTolerance)
                ++errors;
        }
    return errors;
}

void D3DTestImage::CopyFrom32BitSurface(const DDSURFACEDESC2& desc) { CopySurface<uint32_t>(*this, desc); }

void D3DTestImage::CopyFrom16BitSurface(const DDSURFACEDESC2& desc) { CopySurface<uint16_t>(*this, desc); }

// D3DTester -----------------------------------------------------------------------------------

struct D3DTester::Scene {
    // Each blend factor comes with its text, which BeginTestScene puts into the failure reason if
    // setting that state fails.
    DWORD sourceBlend;
    const char* sourceText;
    DWORD destinationBlend;
    const char* destinationText;
    // Multiplies the texture's alpha by the vertex alpha, for the scene whose transparency comes
    // from the vertices.
    bool modulateAlpha;
    // Texture colour of the quad drawn first, over black; second is blended on top of it with
    // secondVertex as vertex colour.
    uint32_t first;
    uint32_t second;
    D3DCOLOR secondVertex;
    // Colour that the blend of both quads should leave in the target, compared without alpha and
    // within the tolerance.
    uint32_t expected;
    const char* uniformityWarning;
    const char* failure;
};

// One flag for the whole process, returned by reference so that it can be assigned. SetupDevice
// sets it from the device's formats, TestDevice from the child's answer, and UploadTile relies on
// it to match the format the textures were made with.
bool& D3DTester::UseA8R8G8B8()
{
    static bool a8r8g8b8 = true;
    return a8r8g8b8;
}

// An empty folder removes the override, and ListFolder goes back to the executable's folder.
void D3DTester::SetListFolderForTesting(const std::string& folder)
{
    std::lock_guard<std::mutex> hold(ListFolderLock());
    ListFolderOverride() = folder;
}

// The override wins; otherwise the executable's path is cut at its last slash, so /opt/game/vivra
// gives /opt/game. An empty result means that the folder is unknown, and IsCardSupported then
// skips the lists.
std::string D3DTester::ListFolder()
{
    {
        std::lock_guard<std::mutex> hold(ListFolderLock());
        if (!ListFolderOverride().empty())
            return ListFolderOverride();
    }
    nelvo::PathBuf exe;
    if (nelvo::module_file_name(exe) == 0)
        return std::string();
    const std::string path(exe.view());
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

D3DTester::D3DTester(VivraAppBase* owner) : app(owner)
{
    if (app) {
        // Negative settings become 0, a limit that no amount of memory falls below; without the
        // clamp they would turn into huge unsigned numbers.
        minVideoMemory = uint32_t(std::max(app->minVideoMemory, 0));
        recommendedVideoMemory = uint32_t(std::max(app->recommendedVideoMemory, 0));
    }
}

D3DTester::~D3DTester() { ReleaseAll(); }

// Turns a failed call into a TestException. Identify, CreateDirectDraw, SetupDevice and RunScenes
// catch it and keep its text as failureReason, so callers of these see false and no exception.
void D3DTester::CheckResult(HRESULT result, const char* operation)
{
    if (Failed(result))
        throw TestException("DXError - " + std::string(operation) + ": " + GetDirectXErrorString(result));
}

// Empty without an app or a key name, and then nothing is read from or written to the registry.
// Trailing slashes are dropped so that the path gets no empty part before Test3D.
std::string D3DTester::RegistryKeyName() const
{
    std::string key = app ? app->registryKey : std::string();
    while (!key.empty() && (key.back() == '\\' || key.back() == '/'))
        key.pop_back();
    if (key.empty())
        return std::string();
    return "SOFTWARE\\" + key + "\\Test3D";
}

void D3DTester::RunTest(HWND window, IDirectDraw7* directDraw)
{
    // During demo playback no device is touched at all; the verdict comes from the demo data
    // below.
    const bool playing = app && app->playingDemo;
    if (!playing) {
        resultsToStore = false;
        // False from Identify has two meanings: a stored pass was found, or the test failed early.
        // In both cases resultsToStore may still be false, and the branch below settles firstTest
        // and has the verdict written.
        if (Identify(window, directDraw)) {
            TestDevice(window);
        } else if (!resultsToStore) {
            DWORD size = 0;
            // Asks for the value's size without fetching data, just to learn whether an earlier
            // run stored a verdict.
            firstTest = !registryKey ||
                        RegQueryValueEx(registryKey, "FailureReason", nullptr, nullptr, nullptr, &size) !=
                            ERROR_SUCCESS;
            resultsToStore = true;
        }
        // Writing has to come before ReleaseAll, which closes the registry key.
        if (resultsToStore)
            WriteResults();
        ReleaseAll();
    }

    if (app) {
        // Recording, the verdict goes into the demo; playing, the recorded
        // one replaces it.
        Buffer reason;
        reason.WriteString(failureReason);
        app->SyncDemoData(reason);
        reason.SeekFront();
        failureReason = reason.ReadString();
        Buffer warned;
        warned.WriteString(warning);
        app->SyncDemoData(warned);
        warned.SeekFront();
        warning = warned.ReadString();
        app->SyncDemoBool(firstTest);
    }
}

// False does not by itself mean failure: when Identify finds a stored pass, it also returns false,
// with an empty failureReason.
bool D3DTester::Setup(HWND window, IDirectDraw7* directDraw)
{
    return Identify(window, directDraw) && SetupDevice(window);
}

// Returns true when the device still has to be tested. It fills in the card's identity and checks
// memory before it looks at the stored verdict, because that verdict counts only for the same
// display GUID and memory limits.
bool D3DTester::Identify(HWND, IDirectDraw7* directDraw)
{
    try {
        // Lets the tester run again without leaking the objects or the registry key of an earlier
        // run.
        ReleaseAll();
        textureFormatChosen = false;
        driverYear = 0;
        const std::string keyName = RegistryKeyName();
        // If the key cannot be opened, the test goes on without a stored verdict.
        if (!keyName.empty() && RegCreateKeyEx(HKEY_CURRENT_USER, keyName.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                               nullptr, &registryKey, nullptr) != ERROR_SUCCESS)
            registryKey = nullptr;

        if (directDraw) {
            // ReleaseAll releases directDraw7 in every case, so a borrowed object needs a
            // reference of its own.
            directDraw->AddRef();
            directDraw7 = directDraw;
        } else if (!CreateDirectDraw()) {
            return false;
        }

        // Identification: there is no separate adapter query here.
        DDDEVICEIDENTIFIER2 identifier{};
        CheckResult(directDraw7->GetDeviceIdentifier(&identifier, 0), "GetDeviceIdentifier");
        displayGuid = identifier.guidDeviceIdentifier;
        // The driver's text sits in a fixed array; strnlen stops at its end even if no zero byte
        // is there.
        driverName.assign(identifier.szDriver, strnlen(identifier.szDriver, sizeof identifier.szDriver));
        description.assign(identifier.szDescription,
                           strnlen(identifier.szDescription, sizeof identifier.szDescription));

        // Video memory: the desktop plus the card's total, in 64 bits so
        // that a card near 4 GiB does not wrap to "not enough".
        DDSCAPS2 caps{};
        caps.dwCaps = DDSCAPS_VIDEOMEMORY;
        DWORD total = 0;
        DWORD available = 0;
        const HRESULT memory = directDraw7->GetAvailableVidMem(&caps, &total, &available);
        // An unknown amount of memory gives a warning and skips both limits instead of failing the
        // card.
        if (Failed(memory)) {
            warning = "GetAvailableVidMem failed: " + GetDirectXErrorString(memory);
        } else {
            HDC screen = GetDC(nullptr);
            const uint64_t w = uint64_t(std::max(GetDeviceCaps(screen, HORZRES), 0));
            const uint64_t h = uint64_t(std::max(GetDeviceCaps(screen, VERTRES), 0));
            const uint64_t bytes = uint64_t(std::max(GetDeviceCaps(screen, BITSPIXEL), 0)) / 8;
            ReleaseDC(nullptr, screen);
            // Example: a 1920 by 1080 desktop at 32 bits takes 8294400 bytes; with a card total of
            // 67108864 the sum is 75403264, which shifts down to 71 megabytes, rounded down.
            const uint64_t megabytes = (w * h * bytes + uint64_t(total)) >> 20;
            // Checked before the stored verdict is read, so an earlier pass cannot hide a lack of
            // memory found now.
            if (megabytes < minVideoMemory) {
                failureReason = "Not enough video memory.";
                return false;
            }
            if (megabytes < recommendedVideoMemory)
                warning = "Low video memory.";
        }

        if (ReadStoredResults())
            return false;
        resultsToStore = true;
        // ReadStoredResults may have loaded the texts of the last run, which must not pass for
        // findings of this one.
        failureReason.clear();
        warning.clear();

        // Has to come before IsCardSupported, which uses driverYear when no list decides.
        driverYear = DriverFileYear();
        if (!IsCardSupported(description))
            warning = "Unsupported video card: " + description;
        return true;
    } catch (const TestException& failure) {
        failureReason = failure.what();
        return false;
    }
}

// Keeps an object that is already there. A new one carries the reference handed out by createEx,
// which ReleaseAll gives back. Failures end up in failureReason, not in an exception.
bool D3DTester::CreateDirectDraw()
{
    if (directDraw7)
        return true;
    const DirectDrawCreateExFn createEx = DDInterface::Entries().createEx;
    if (!createEx) {
        failureReason = "No DirectDrawCreateEx";
        return false;
    }
    try {
        void* object = nullptr;
        CheckResult(createEx(nullptr, &object, IID_IDirectDraw7, nullptr), "DirectDrawCreateEx");
        directDraw7 = static_cast<IDirectDraw7*>(object);
        return true;
    } catch (const TestException& failure) {
        failureReason = failure.what();
        return false;
    }
}

// Needs the directDraw7 that Identify provides. On failure the objects made so far stay in their
// members until ReleaseAll, so nothing is cleaned up here.
bool D3DTester::SetupDevice(HWND window)
{
    if (!directDraw7)
        return false;
    try {
        void* object = nullptr;
        CheckResult(directDraw7->QueryInterface(IID_IDirect3D7, &object), "QueryInterface IID_IDirect3D7");
        direct3D = static_cast<IDirect3D7*>(object);
        // DirectDraw wants a cooperative level before it creates surfaces.
        CheckResult(directDraw7->SetCooperativeLevel(window, DDSCL_NORMAL), "SetCooperativeLevel");

        DDSURFACEDESC2 desc{};
        desc.dwSize = sizeof desc;
        desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
        desc.dwWidth = kRenderSide;
        desc.dwHeight = kRenderSide;
        // An offscreen surface that a 3D device can draw into, so the scenes do not appear on the
        // screen.
        desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
        CheckResult(directDraw7->CreateSurface(&desc, &renderSurface, nullptr), "CreateSurface (Primary)");
        // Same size as the render surface, so CopyPrimary can take over all of it.
        testImage.Resize(kRenderSide, kRenderSide);
        CheckResult(direct3D->CreateDevice(IID_IDirect3DHALDevice, renderSurface, &device), "CreateDevice");
        uint32_t formats = 0;
        CheckResult(device->EnumTextureFormats(&CollectTestFormat, &formats), "EnumTextureFormats");

        // The 32-bit format is preferred. With just A4R4G4B4 the test goes on with a warning; with
        // neither format it fails.
        if (formats & TEXTURE_FORMAT_A8R8G8B8) {
            UseA8R8G8B8() = true;
        } else {
            warning = "A8R8G8B8 texture format not supported.";
            if (!(formats & TEXTURE_FORMAT_A4R4G4B4)) {
                failureReason = "A4R4G4B4 and A8R8G8B8 texture formats not supported.";
                return false;
            }
            UseA8R8G8B8() = false;
        }
        // Set once a format is settled, even if creating the textures below fails.
        textureFormatChosen = true;

        DDSURFACEDESC2 textureDesc{};
        textureDesc.dwSize = sizeof textureDesc;
        textureDesc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
        textureDesc.dwWidth = kTextureSide;
        textureDesc.dwHeight = kTextureSide;
        textureDesc.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
        textureDesc.ddsCaps.dwCaps2 = DDSCAPS2_TEXTUREMANAGE;
        textureDesc.ddpfPixelFormat =
            MakeTextureFormat(UseA8R8G8B8() ? TEXTURE_FORMAT_A8R8G8B8 : TEXTURE_FORMAT_A4R4G4B4);
        // Copied before the first CreateSurface call, which gets a writable pointer to its
        // description.
        DDSURFACEDESC2 second = textureDesc;
        CheckResult(directDraw7->CreateSurface(&textureDesc, &texture1, nullptr), "CreateSurface (TextureSurface1)");
        CheckResult(directDraw7->CreateSurface(&second, &texture2, nullptr), "CreateSurface (TextureSurfacd2)");
        return true;
    } catch (const TestException& failure) {
        failureReason = failure.what();
        return false;
    }
}

// Leaves its result in failureReason, warning and the texture format flag. The scenes run in the
// child if there is one, and in this process if there is none or it cannot be started.
void D3DTester::TestDevice(HWND window)
{
    if (!D3DTestChild::Program().empty()) {
        D3DChildVerdict verdict;
        std::string reason;
        switch (D3DTestChild::Run(&verdict, &reason)) {
        case D3DTestChild::Outcome::Answered:
            // The child starts with no warning: one it found replaces the
            // card check's, as it would here.
            failureReason = verdict.failureReason;
            if (!verdict.warning.empty())
                warning = verdict.warning;
            // At -1 the child chose no format, so the flag here keeps its value; otherwise 1 means
            // A8R8G8B8 and 0 means A4R4G4B4.
            if (verdict.textureFormat >= 0) {
                UseA8R8G8B8() = verdict.textureFormat == 1;
                textureFormatChosen = true;
            }
            return;
        case D3DTestChild::Outcome::Failed:
            // No second try in this process: whatever made the child crash or hang could do the
            // same to the game.
            failureReason = reason;
            return;
        case D3DTestChild::Outcome::NotStarted:
            nelvo::log_warning << reason << "; the 3D test's scenes run in the game's process" << std::endl;
            break;
        }
    }
    if (SetupDevice(window))
        RunScenes();
}

// True just for a complete match with an empty failure reason. Each early return leaves firstTest
// true; a stored failure sets it to false but still returns false, so a card that failed is tested
// again on the next run.
bool D3DTester::ReadStoredResults()
{
    firstTest = true;
    if (!registryKey)
        return false;

    // Accepts a value just when it is a DWORD of the full size, so data of another type under the
    // same name counts as no match.
    auto readDword = [this](const char* name, DWORD* value) {
        DWORD type = 0;
        DWORD size = sizeof *value;
        return RegQueryValueEx(registryKey, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) ==
                   ERROR_SUCCESS &&
               type == REG_DWORD && size == sizeof *value;
    };
    // At most kMaxStoredText bytes, always ended inside the buffer; a longer
    // value does not match.
    auto readText = [this](const char* name, std::string* text) {
        // One byte more than the registry call may fill, which leaves room for the zero byte added
        // below.
        char buffer[kMaxStoredText + 1];
        DWORD size = kMaxStoredText;
        if (RegQueryValueEx(registryKey, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size) !=
            ERROR_SUCCESS)
            return false;
        size = std::min(size, kMaxStoredText);
        buffer[size] = '\0';
        text->assign(buffer, strnlen(buffer, size));
        return true;
    };

    DWORD value = 0;
    // A changed kResultsVersion makes every verdict stored under another number invalid.
    if (!readDword("Version", &value) || value != kResultsVersion)
        return false;
    if (!readDword("MinVidMemory", &value) || value != minVideoMemory)
        return false;
    if (!readDword("RecVidMemory", &value) || value != recommendedVideoMemory)
        return false;
    // Ties the verdict to the display it was found on: another display GUID leads to a new test.
    GUID stored{};
    DWORD size = sizeof stored;
    DWORD type = 0;
    if (RegQueryValueEx(registryKey, "DisplayGUID", nullptr, &type, reinterpret_cast<BYTE*>(&stored), &size) !=
            ERROR_SUCCESS ||
        size != sizeof stored || !(stored == displayGuid))
        return false;
    if (!readText("FailureReason", &failureReason))
        return false;
    if (!readText("Warning", &warning))
        return false;
    firstTest = false;
    return failureReason.empty();
}

void D3DTester::WriteResults()
{
    // No key, nothing to store; the verdict then lives in the members alone.
    if (!registryKey)
        return;
    auto writeDword = [this](const char* name, DWORD value) {
        RegSetValueEx(registryKey, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    };
    auto writeText = [this](const char* name, const std::string& text) {
        // The size includes the closing zero byte, as REG_SZ expects; readText cuts it off again.
        RegSetValueEx(registryKey, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                      DWORD(text.size() + 1));
    };
    writeDword("Version", kResultsVersion);
    writeDword("MinVidMemory", minVideoMemory);
    writeDword("RecVidMemory", recommendedVideoMemory);
    RegSetValueEx(registryKey, "DisplayGUID", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&displayGuid),
                  sizeof displayGuid);
    writeText("FailureReason", failureReason);
    writeText("Warning", warning);
}

// Each pointer is set to null after its release, so repeated calls are harmless: Identify calls
// this at its start, RunTest at its end and the destructor once more.
void D3DTester::ReleaseAll()
{
    auto release = [](auto*& object) {
        if (object) {
            object->Release();
            object = nullptr;
        }
    };
    // The device before its target, the surfaces before their DirectDraw.
    release(device);
    release(texture1);
    release(texture2);
    release(renderSurface);
    release(direct3D);
    release(directDraw7);
    if (registryKey) {
        RegCloseKey(registryKey);
        registryKey = nullptr;
    }
}

// Year of the driver file's last change, in UTC, or 0 if it cannot be found. 0 is below the year
// limit in IsCardSupported, so an unknown date does not speak for the card.
int32_t D3DTester::DriverFileYear() const
{
    // Only a driver named by a path can be dated: there is no system folder
    // of drivers to look a bare name up in.
    if (driverName.find('/') == std::string::npos && driverName.find('\\') == std::string::npos)
        return 0;
    std::string path = driverName;
    std::replace(path.begin(), path.end(), '\\', '/');
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    struct stat info {};
    // Queried through the open descriptor, so the answer belongs to the file that was opened;
    // folders and devices are not dated.
    const bool dated = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    close(fd);
    if (!dated)
        return 0;
    std::tm when{};
    const time_t seconds = info.st_mtime;
    if (!gmtime_r(&seconds, &when))
        return 0;
    // tm_year counts from 1900: a file changed in 2003 has 103 here.
    return when.tm_year + 1900;
}

// Each line is a piece of text to look for in the description, whatever its case: a line "geforce"
// matches "NVIDIA GeForce 256".
bool D3DTester::IsListed(std::FILE* file, const std::string& description)
{
    if (!file)
        return false;
    // Long lines come in pieces of at most kMaxListLine characters.
    char line[kMaxListLine + 1];
    while (std::fgets(line, sizeof line, file)) {
        std::string piece(line, strnlen(line, sizeof line));
        const auto notSpace = [](char ch) { return !std::isspace(static_cast<unsigned char>(ch)); };
        piece.erase(piece.begin(), std::find_if(piece.begin(), piece.end(), notSpace));
        // Also removes the line end that fgets leaves in the buffer.
        piece.erase(std::find_if(piece.rbegin(), piece.rend(), notSpace).base(), piece.end());
        // A blank line has to be skipped, since the empty text would match every card.
        if (!piece.empty() && ContainsIgnoringCase(description, piece))
            return true;
    }
    return false;
}

bool D3DTester::IsCardSupported(const std::string& cardDescription)
{
    // The lists are read from the program's folder only, never from
    // whatever the current folder is.
    const std::string folder = ListFolder();
    if (!folder.empty()) {
        // The list of refused cards is asked first and beats everything else, including an entry
        // in the list of supported ones.
        ListFile refused(folder + "/vhwb.dat");
        if (refused.file && IsListed(refused.file, cardDescription))
            return false;
        ListFile supported(folder + "/vhw.dat");
        // If this list can be opened, it decides alone: a card missing from it is unsupported,
        // whatever its driver year or maker.
        if (supported.file)
            return IsListed(supported.file, cardDescription);
    }
    if (driverYear >= 2002)
        return true;
    // The space in "ati " keeps words such as "compatible" from matching.
    for (const char* known : {"nvidia", "radeon", "ati "})
        if (ContainsIgnoringCase(cardDescription, known))
            return true;
    return false;
}

// Scenes ----------------------------------------------------------------------------------------

void D3DTester::CopyPrimary()
{
    // Reads the finished scene back into testImage. The scene must have ended before this, and
    // failures are thrown for RunScenes to catch.
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    CheckResult(renderSurface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), "CopyPrimary Lock");
    const DWORD bits = desc.ddpfPixelFormat.dwRGBBitCount;
    if (bits == 32)
        testImage.CopyFrom32BitSurface(desc);
    else if (bits == 16)
        testImage.CopyFrom16BitSurface(desc);
    // Unlocked before the depth errors are thrown, so that the surface does not stay locked on
    // those paths.
    renderSurface->Unlock(nullptr);
    if (bits == 24)
        throw TestException("Can't test 24-bit mode.");
    if (bits != 32 && bits != 16)
        throw TestException("Invalid Color Depth");
}

// Copies one tile of the image to the texture's top left corner, in the format chosen by
// SetupDevice. left and top are positions in the image and must leave the whole tile inside it.
void D3DTester::UploadTile(const D3DTestImage& image, IDirectDrawSurface7* texture, int32_t left, int32_t top,
                           int32_t tileWidth, int32_t tileHeight)
{
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    CheckResult(texture->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr), "Lock Texture");
    auto* base = static_cast<uint8_t*>(desc.lpSurface);
    const bool wide = UseA8R8G8B8();
    const size_t texel = wide ? 4 : 2;
    const int32_t rows = std::min<int64_t>(tileHeight, desc.dwHeight);
    const int32_t columns = std::min<int64_t>(tileWidth, desc.dwWidth);
    if (base) {
        // A tile smaller than the texture would otherwise leave texels of the previous tile beside
        // it, so the texture is zeroed first.
        if (tileWidth < kTextureSide || tileHeight < kTextureSide)
            for (DWORD y = 0; y < desc.dwHeight; ++y)
                std::memset(base + int64_t(y) * desc.lPitch, 0, size_t(desc.dwWidth) * texel);
        for (int32_t y = 0; y < rows; ++y) {
            uint8_t* row = base + int64_t(y) * desc.lPitch;
            for (int32_t x = 0; x < columns; ++x) {
                const uint32_t pixel = image.Pixel(left + x, top + y);
                if (wide) {
                    std::memcpy(row + size_t(x) * 4, &pixel, 4);
                } else {
                    // Keeps the upper four bits of each channel, alpha first: 0x80FF0000 becomes
                    // 0x8F00 and 0xFF404040 becomes 0xF444.
                    const uint16_t packed = uint16_t(((pixel >> 28) & 0xF) << 12 | ((pixel >> 20) & 0xF) << 8 |
                                                     ((pixel >> 12) & 0xF) << 4 | ((pixel >> 4) & 0xF));
                    std::memcpy(row + size_t(x) * 2, &packed, 2);
                }
            }
        }
    }
    CheckResult(texture->Unlock(nullptr), "Texture Unlock");
}

// Cuts the image into tiles of at most 64 by 64 and sends them all through the one texture,
// uploading and drawing in turn. x and y are the place of the image's top left pixel in the target
// and may be negative.
void D3DTester::DrawTestImage(const D3DTestImage& image, IDirectDrawSurface7* texture, int32_t x, int32_t y,
                              D3DCOLOR vertexColor)
{
    for (int32_t top = 0; top < image.height; top += kTextureSide)
        for (int32_t left = 0; left < image.width; left += kTextureSide) {
            const int32_t w = std::min(kTextureSide, image.width - left);
            const int32_t h = std::min(kTextureSide, image.height - top);
            UploadTile(image, texture, left, top, w, h);
            // Direct3D 7 puts pixel centres at whole coordinates; half a pixel to the left and up
            // makes each texel land on exactly one pixel.
            const float x0 = float(x + left) - 0.5f;
            const float y0 = float(y + top) - 0.5f;
            // A narrower tile fills just part of the texture: 36 columns of 64 give u = 0.5625.
            const float u = float(w) / float(kTextureSide);
            const float v = float(h) / float(kTextureSide);
            // Strip order: top left, bottom left, top right, bottom right. These vertices are
            // already in screen coordinates, with z 0 and 1 as the reciprocal w.
            D3DTLVERTEX quad[4] = {{x0, y0, 0, 1, vertexColor, 0, 0, 0},
                                   {x0, y0 + float(h), 0, 1, vertexColor, 0, 0, v},
                                   {x0 + float(w), y0, 0, 1, vertexColor, 0, u, 0},
                                   {x0 + float(w), y0 + float(h), 0, 1, vertexColor, 0, u, v}};
            CheckResult(device->SetTexture(0, texture), "SetTexture theTexture");
            CheckResult(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, quad, 4, D3DDP_WAIT),
                        "DrawPrimitive");
            // Unbinds the texture before the next tile locks it.
            CheckResult(device->SetTexture(0, nullptr), "SetTexture NULL");
        }
}

// Opens the scene on an opaque black target with blending on. The caller draws, then has to call
// EndScene before reading the target back.
void D3DTester::BeginTestScene(DWORD sourceBlend, const char* sourceText, DWORD destinationBlend,
                               const char* destinationText)
{
    CheckResult(device->BeginScene(), "");
    CheckResult(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), "Clear");
    CheckResult(device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1), "D3DRENDERSTATE_ALPHABLENDENABLE, TRUE");
    CheckResult(device->SetRenderState(D3DRENDERSTATE_SRCBLEND, sourceBlend), sourceText);
    CheckResult(device->SetRenderState(D3DRENDERSTATE_DESTBLEND, destinationBlend), destinationText);
    // With culling off, the winding of the quad's two triangles does not matter.
    CheckResult(device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE), "D3DRENDERSTATE_CULLMODE, D3DCULL_NONE");
}

// Draws the first colour, blends the second over it and compares the corner of the target. A wrong
// colour fails the test; colours within tolerance that are not all equal give a warning.
bool D3DTester::RunBlendScene(const Scene& scene)
{
    BeginTestScene(scene.sourceBlend, scene.sourceText, scene.destinationBlend, scene.destinationText);
    // This state is not put back. The table's one scene that uses it comes last, and the clip
    // scene after it draws with vertex alpha 0xFF, which leaves the texture's alpha unchanged.
    if (scene.modulateAlpha)
        CheckResult(device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE),
                    "D3DTSS_ALPHAOP, D3DTOP_MODULATE");
    D3DTestImage image;
    image.Resize(kTextureSide, kTextureSide);
    image.Fill(scene.first);
    DrawTestImage(image, texture1, 0, 0, 0xFFFFFFFF);
    image.Fill(scene.second);
    DrawTestImage(image, texture1, 0, 0, scene.secondVertex);
    device->EndScene();
    CopyPrimary();

    int32_t differing = 0;
    const bool uniform = testImage.CountDifferingPixels(scene.expected, &differing, 10, 10);
    if (differing > 0) {
        failureReason = scene.failure;
        return false;
    }
    if (!uniform)
        warning = scene.uniformityWarning;
    return true;
}

// Draws stripes partly outside the target to see whether clipping shifts them. A problem is just a
// warning, so the result is true unless a call throws.
bool D3DTester::RunClipScene()
{
    BeginTestScene(D3DBLEND_SRCALPHA, "D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA", D3DBLEND_INVSRCALPHA,
                   "D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA");
    D3DTestImage stripes;
    stripes.Resize(kTextureSide, kTextureSide);
    stripes.FillStripes();
    // Two columns and two rows fall outside the target. Two is even, so column 0 of the target
    // shows texel column 2, black again, and the stripe count can start at 0, 0.
    DrawTestImage(stripes, texture1, -2, -2, 0xFFFFFFFF);
    device->EndScene();
    CopyPrimary();
    // 62 is what remains of the 64 texels after the two that were cut off.
    if (testImage.CountStripeErrors(62, 62, 0, 0) > 0)
        warning = "Clip problem detected.";
    return true;
}

bool D3DTester::RunScenes()
{
    // Expected colours worked out: opaque blue under red at alpha 0x80 leaves about half of each,
    // 0x7F007F; 0x40 plus 0x40 gives 0x80; 0x40 plus half of 0x80 gives 0x80 too. The last scene
    // repeats the first, with the half alpha coming from the vertices. With A4R4G4B4 textures,
    // 0x40 becomes 0x44 and the sum 0x88, a distance of 192, still within the tolerance.
    static const Scene kScenes[] = {
        {D3DBLEND_SRCALPHA, "D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA", D3DBLEND_INVSRCALPHA,
         "D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA", false, 0xFF0000FF, 0x80FF0000, 0xFFFFFFFF, 0x7F007F,
         "Alpha blend test not uniform.", "Alpha blend Not Supported"},
        {D3DBLEND_ONE, "D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE", D3DBLEND_ONE, "D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE",
         false, 0xFF404040, 0xFF404040, 0xFFFFFFFF, 0x808080, "Additive blend test not uniform.",
         "Additive blend not supported."},
        {D3DBLEND_SRCALPHA, "D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA", D3DBLEND_ONE,
         "D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE", false, 0xFF404040, 0x80808080, 0xFFFFFFFF, 0x808080,
         "AlphaAdd blend test not uniform.", "AlphaAdd blend not supported."},
        {D3DBLEND_SRCALPHA, "D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA", D3DBLEND_INVSRCALPHA,
         "D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA", true, 0xFF0000FF, 0xFFFF0000, 0x80FFFFFF, 0x7F007F,
         "AlphaModulated blend test not uniform.", "AlphaModulated blend not supported."},
    };
    // Guards against a call without a completed SetupDevice; failureReason is not changed here.
    if (!device || !renderSurface || !texture1)
        return false;
    try {
        // The first scene that fails ends the test, so failureReason names that one; a later
        // warning replaces an earlier one.
        for (const Scene& scene : kScenes)
            if (!RunBlendScene(scene))
                return false;
        return RunClipScene();
    } catch (const TestException& failure) {
        failureReason = failure.what();
        return false;
    }
}

} // namespace Vivra
