#pragma once
// The 3D capability test: whether the graphics device can be trusted with the
// accelerated display.
//
// It identifies the device, checks the video memory against the
// application's two figures and the device's description against two
// optional card lists beside the executable ("vhwb.dat" refused, "vhw.dat"
// supported), then renders five small scenes with the blends the engine uses
// and reads the pixels back. The verdict is a failure reason (empty: passed)
// and a warning (empty: nothing odd), stored under "Test3D" with the device's
// identity, so the scenes run again only when the device, the figures or the
// format change, or when the stored verdict was a failure. While a demo
// plays, nothing is tested and the recorded verdict is used.
#include "platform/d3d.h"
#include "platform/ddraw.h"
#include "platform/registry.h"
#include "platform/win32.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace Vivra {

class VivraAppBase;

// Pixels read back from the render surface (0xAARRGGBB, row after row).
class D3DTestImage {
public:
    D3DTestImage() = default;
    D3DTestImage(const D3DTestImage&) = delete;
    D3DTestImage& operator=(const D3DTestImage&) = delete;
    virtual ~D3DTestImage() = default;

    // Frees the pixels and, when both sides are above 0, allocates
    // width × height (contents undefined).
    void Resize(int32_t newWidth, int32_t newHeight);
    // Every pixel becomes color.
    void Fill(uint32_t color);
    // Counts the pixels of the top-left width × height (cut to the image)
    // farther than a squared distance of 768 from color; answers whether all
    // of them equal the first.
    bool CountDifferingPixels(uint32_t color, int32_t* count, int32_t checkWidth, int32_t checkHeight) const;
    // Vertical stripes: even columns black, odd columns white.
    void FillStripes();
    // The pixels of the width × height area at (x, y) (cut to the image) that
    // are not the stripe colour of their column (odd white, even black).
    int32_t CountStripeErrors(int32_t checkWidth, int32_t checkHeight, int32_t x, int32_t y) const;
    // The locked surface's pixels converted into the image, as far as both
    // reach; alpha is 0xFF.
    void CopyFrom32BitSurface(const platform::DDSURFACEDESC2& desc);
    void CopyFrom16BitSurface(const platform::DDSURFACEDESC2& desc);

    uint32_t Pixel(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }

    std::unique_ptr<uint32_t[]> pixels;
    int32_t width = 0;
    int32_t height = 0;
};

class D3DTester {
public:
    // A failed DirectDraw or Direct3D call, or a depth the test cannot read.
    class TestException : public std::exception {
    public:
        explicit TestException(std::string text) : m_text(std::move(text)) {}
        const char* what() const noexcept override { return m_text.c_str(); }

    private:
        std::string m_text;
    };

    // The stored format: a different version makes the test run again.
    static constexpr platform::DWORD kResultsVersion = 2;
    // Longest "FailureReason" or "Warning" read back; a longer one counts as
    // different, so the test runs again.
    static constexpr platform::DWORD kMaxStoredText = 4096;
    // Card-list lines are read in pieces of at most this many characters.
    static constexpr int kMaxListLine = 3999;

    // Process-wide: the scenes' textures are A8R8G8B8 when set, A4R4G4B4
    // when clear.
    static bool& UseA8R8G8B8();

    // Where the card lists are read: the executable's folder, whatever the
    // current folder is. Tests point it elsewhere ("" puts the default back).
    static void SetListFolderForTesting(const std::string& folder);
    static std::string ListFolder();

    // The application gives the registry key, the demo and its figures.
    explicit D3DTester(VivraAppBase* app);
    D3DTester(const D3DTester&) = delete;
    D3DTester& operator=(const D3DTester&) = delete;
    virtual ~D3DTester();

    // The whole test; directDraw may be null (one is made here). The device
    // part runs in a child process when the program serves as one
    // (D3DTestChild), else here.
    void RunTest(platform::HWND window, platform::IDirectDraw7* directDraw);
    // Identification, memory, stored verdict, card lists, device and
    // textures; true when the scenes must run.
    bool Setup(platform::HWND window, platform::IDirectDraw7* directDraw);
    // The part of Setup before the device: identification, memory, stored
    // verdict and card lists; true when the device part must run.
    bool Identify(platform::HWND window, platform::IDirectDraw7* directDraw);
    // The device part of Setup on the DirectDraw object already held: the
    // device, the texture format and the textures.
    bool SetupDevice(platform::HWND window);
    // A DirectDraw object of its own (the child has no display's); false,
    // with the failure reason, when none can be made.
    bool CreateDirectDraw();
    // The device part and the scenes, in a child process where there is one
    // (see D3DTestChild), else here; a child that fails as a program leaves
    // its reason as the failure reason.
    void TestDevice(platform::HWND window);
    // The five scenes in order, stopping at the first that fails.
    bool RunScenes();
    // Whether a stored verdict stands for this device and these figures (a
    // stored failure never stands); fills the failure reason and warning.
    bool ReadStoredResults();
    void WriteResults();
    void ReleaseAll();

    bool IsCardSupported(const std::string& description);
    static bool IsListed(std::FILE* file, const std::string& description);
    // Throws "DXError - <operation>: <error name>" for a failure.
    static void CheckResult(HRESULT result, const char* operation);
    // The render surface into the test image.
    void CopyPrimary();
    // The image drawn at (x, y) through the texture, one 64 × 64 tile at a
    // time, with the vertex colour.
    void DrawTestImage(const D3DTestImage& image, platform::IDirectDrawSurface7* texture, int32_t x, int32_t y,
                       platform::D3DCOLOR vertexColor);

    VivraAppBase* app;
    platform::IDirectDraw7* directDraw7 = nullptr;
    platform::IDirectDrawSurface7* renderSurface = nullptr;
    platform::IDirectDrawSurface7* texture1 = nullptr;
    platform::IDirectDrawSurface7* texture2 = nullptr;
    platform::IDirect3D7* direct3D = nullptr;
    platform::IDirect3DDevice7* device = nullptr;
    platform::HKEY registryKey = nullptr;
    platform::GUID displayGuid{};
    std::string driverName;
    std::string description;
    D3DTestImage testImage;
    std::string failureReason;  // empty when the test passed
    std::string warning;        // empty when nothing was noticed
    uint32_t minVideoMemory = 6;          // megabytes
    uint32_t recommendedVideoMemory = 14; // megabytes
    bool resultsToStore = false;
    bool firstTest = false;     // no stored verdict matched this device and these figures
    int32_t driverYear = 0;     // of the driver file's last write; 0 when unknown
    bool textureFormatChosen = false;  // the device part set UseA8R8G8B8

private:
    struct Scene;
    bool RunBlendScene(const Scene& scene);
    bool RunClipScene();
    void BeginTestScene(platform::DWORD sourceBlend, const char* sourceText, platform::DWORD destinationBlend,
                        const char* destinationText);
    void UploadTile(const D3DTestImage& image, platform::IDirectDrawSurface7* texture, int32_t left, int32_t top,
                    int32_t tileWidth, int32_t tileHeight);
    int32_t DriverFileYear() const;
    std::string RegistryKeyName() const;
};

} // namespace Vivra
