// The 3D capability test over the DirectDraw and Direct3D stand-ins,
// headless (the dummy video driver: the device is "dummy software"): the
// stored verdict and when it stands, the stored texts, the card lists and the
// texture formats, the scenes and their faults, and the demo that replays a
// verdict.
#include "engine/display/D3DTester.h"
#include "engine/display/DDInterface.h"
#include "d3d_tester_fixture.h"
#include "platform/d3d_control.h"
#include "platform/ddraw_control.h"
#include "platform/registry.h"
#include "platform/window.h"
#include "support/demo_support.h"
#include "support/env_guard.h"
#include "support/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>

#include <ctime>
#include <fstream>
#include <functional>
#include <optional>
#include <map>
#include <string>
#include <vector>

namespace d3d_tester_test {

using namespace platform;
using Vivra::D3DTester;
using Vivra::D3DTestImage;
using d3d_tester_fixture::WriteText;

namespace {

constexpr uint32_t kMiB = 1u << 20;

// A file whose last write is in the middle of the given year (UTC).
void WriteDatedFile(const std::string& path, int year)
{
    WriteText(path, "driver");
    std::tm when{};
    when.tm_year = year - 1900;
    when.tm_mon = 5;
    when.tm_mday = 15;
    const time_t seconds = timegm(&when);
    const timeval times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimes(path.c_str(), times), 0);
}

class D3DTesterTest : public d3d_tester_fixture::D3DTesterFixture {
protected:
    void RefusedList(const std::string& text) { WriteText(m_lists / "vhwb.dat", text); }

    void Configure(const std::function<void(DDrawConfig&)>& change)
    {
        DDrawConfig config = GetDDrawConfig();
        change(config);
        SetDDrawConfig(config);
    }

    // A new tester run to its end; the call counters start again at 0.
    std::unique_ptr<D3DTester> Run(Vivra::VivraAppBase& owner)
    {
        const DDrawConfig config = GetDDrawConfig();
        const D3DConfig d3d = GetD3DConfig();
        ResetDDrawForTesting();
        SetDDrawConfig(config);
        SetD3DConfig(d3d);
        auto tester = std::make_unique<D3DTester>(&owner);
        tester->RunTest(nullptr, nullptr);
        return tester;
    }
    std::unique_ptr<D3DTester> Run() { return Run(app); }

    void Store(const char* name, DWORD type, const std::string& bytes)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, KeyName().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                 nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueEx(key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()), DWORD(bytes.size())),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    static std::string Dword(uint32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); }
};

// Verdicts ----------------------------------------------------------------------------------------

TEST_F(D3DTesterTest, ACleanFirstTestIsStoredAndThenStands)
{
    SupportedList("dummy software\n");
    auto first = Run();
    EXPECT_EQ(first->description, "dummy software");
    EXPECT_EQ(first->driverName, "");
    EXPECT_EQ(first->failureReason, "");
    EXPECT_EQ(first->warning, "");
    EXPECT_TRUE(first->firstTest);
    EXPECT_EQ(DDrawCallCount("CreateDevice"), 1);
    // No DirectDraw object, device or key is held after the test.
    EXPECT_EQ(first->directDraw7, nullptr);
    EXPECT_EQ(first->device, nullptr);
    EXPECT_EQ(first->registryKey, nullptr);

    const GUID guid = DeviceGuidFor("dummy software");
    const std::map<std::string, std::string> expected = {
        {"Version", Dword(2)},
        {"MinVidMemory", Dword(6)},
        {"RecVidMemory", Dword(14)},
        {"DisplayGUID", std::string(reinterpret_cast<const char*>(&guid), 16)},
        {"FailureReason", std::string("\0", 1)},
        {"Warning", std::string("\0", 1)},
    };
    EXPECT_EQ(Stored(), expected);

    // The same device and figures: the verdict stands, nothing is drawn, and
    // the same six values are written again.
    auto second = Run();
    EXPECT_EQ(DDrawCallCount("CreateDevice"), 0);
    EXPECT_EQ(DDrawCallCount("CreateSurface"), 0);
    EXPECT_FALSE(second->firstTest);
    EXPECT_EQ(second->failureReason, "");
    EXPECT_EQ(Stored(), expected);
}

TEST_F(D3DTesterTest, WhatMakesTheScenesRunAgain)
{
    struct Case {
        const char* name;
        std::function<void()> change;
        bool firstTest;
    };
    const Case cases[] = {
        {"a stored failure", [this] { Store("FailureReason", REG_SZ, std::string("Old\0", 4)); },
         false},
        {"another device", [this] {
             Configure([](DDrawConfig& c) { c.deviceGuid = GUID{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}}; });
         },
         true},
        {"other figures", [this] { app.minVideoMemory = 7; }, true},
        {"another format version", [this] { Store("Version", REG_DWORD, Dword(1)); }, true},
        {"a GUID of the wrong size", [this] { Store("DisplayGUID", REG_BINARY, "short"); }, true},
        {"no warning value", [this] {
             HKEY key = nullptr;
             RegOpenKeyEx(HKEY_CURRENT_USER, KeyName().c_str(), 0, KEY_ALL_ACCESS, &key);
             RegDeleteValue(key, "Warning");
             RegCloseKey(key);
         },
         true},
    };
    SupportedList("dummy\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetDDrawForTesting();
        app.minVideoMemory = 6;
        Run();  // a passing verdict is stored
        c.change();
        auto tester = Run();
        EXPECT_EQ(DDrawCallCount("CreateDevice"), 1);
        EXPECT_EQ(tester->firstTest, c.firstTest);
        EXPECT_EQ(tester->failureReason, "");
        EXPECT_EQ(Stored()["FailureReason"], std::string("\0", 1));
    }
}

TEST_F(D3DTesterTest, VideoMemoryFigures)
{
    struct Case {
        const char* name;
        DWORD total;
        std::string failure;
        bool scenes;
    };
    const Case cases[] = {
        // 3 MiB of desktop + 2 MiB: 5, one below the minimum of 6.
        {"one below the minimum", 2 * kMiB, "Not enough video memory.", false},
        {"at the minimum", 3 * kMiB, "", true},
        // 4,095 MiB + 3 MiB passes 4 GiB: in 32 bits it would wrap to 2.
        {"a card near 4 GiB", 4095 * kMiB, "", true},
    };
    SupportedList("dummy\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearRegistry();
        Configure([&](DDrawConfig& config) { config.totalVideoMemory = c.total; });
        auto tester = Run();
        EXPECT_EQ(tester->failureReason, c.failure);
        EXPECT_EQ(DDrawCallCount("CreateDevice"), c.scenes ? 1 : 0);
        EXPECT_TRUE(tester->firstTest);
        // The verdict is stored either way.
        EXPECT_EQ(Stored()["FailureReason"], c.failure + std::string("\0", 1));
    }
}

TEST_F(D3DTesterTest, StoredTextsAreReadWithinTheirBound)
{
    SupportedList("dummy\n");
    Run();
    // Exactly 4,096 bytes with no terminating zero: read whole, nothing past.
    const std::string longest(4096, 'w');
    Store("Warning", REG_SZ, longest);
    auto stands = Run();
    EXPECT_EQ(DDrawCallCount("CreateDevice"), 0);
    EXPECT_FALSE(stands->firstTest);
    EXPECT_EQ(stands->warning, longest);

    // (Written back with its zero, that warning has grown past the bound.)
    Store("Warning", REG_SZ, std::string("\0", 1));
    Store("FailureReason", REG_SZ, std::string(4096, 'f'));
    auto failed = Run();
    EXPECT_EQ(DDrawCallCount("CreateDevice"), 1);  // a stored failure never stands
    EXPECT_FALSE(failed->firstTest);

    // Longer than the bound: it does not match, and the test runs as new.
    Store("FailureReason", REG_SZ, std::string(5000, 'f'));
    auto longer = Run();
    EXPECT_EQ(DDrawCallCount("CreateDevice"), 1);
    EXPECT_TRUE(longer->firstTest);
    EXPECT_EQ(longer->failureReason, "");
}

// Card lists and formats ----------------------------------------------------------------------------

TEST_F(D3DTesterTest, CardLists)
{
    using File = std::optional<std::string>;  // none: no such file
    struct Case {
        const char* name;
        File refused;
        File supported;
        int driverYear;
        std::string description;
        bool answer;
    };
    const File none;
    const Case cases[] = {
        {"a refused line wins", "  SOFTWARE \n", "dummy\n", 0, "dummy software", false},
        {"listed, ignoring case and blanks", "", "\n   \nx11 opengl\n\tDUMMY\t\n", 0, "dummy software", true},
        {"not listed", none, "x11 opengl\nopengles2\n", 2005, "dummy software", false},
        {"no list, a 2002 driver", none, none, 2002, "dummy software", true},
        {"no list, a 2001 driver, ati", none, none, 2001, "ati rage 128", true},
        {"no list, a 2001 driver, radeon", none, none, 2001, "Mobility RADEON 9000", true},
        {"no list, a 2001 driver, nvidia", none, none, 2001, "NVIDIA GeForce2", true},
        {"no list, a 2001 driver, none of three", none, none, 2001, "dummy software", false},
        {"no list, 'ati' without its space", none, none, 2001, "Matrox G400 stationary", false},
        // 3,999 characters a piece: the rest of the line is a piece of its own.
        {"a long line in pieces", none, std::string(3999, 'q') + "software\n", 0, "dummy software", true},
        {"a 5,000-character line", none, std::string(5000, 'z') + "\n", 0, "dummy software", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove((m_lists / "vhw.dat").c_str());
        std::remove((m_lists / "vhwb.dat").c_str());
        if (c.refused)
            RefusedList(*c.refused);
        if (c.supported)
            SupportedList(*c.supported);
        D3DTester tester(&app);
        tester.driverYear = c.driverYear;
        EXPECT_EQ(tester.IsCardSupported(c.description), c.answer);
    }
}

TEST_F(D3DTesterTest, DriverFileAndListsInAWholeRun)
{
    struct Case {
        const char* name;
        const char* supported;  // null: no vhw.dat
        const char* refused;
        int driverYear;         // 0: no driver file
        std::string warning;
    };
    const std::string unsupported = "Unsupported video card: dummy software";
    const Case cases[] = {
        {"vhwb wins over vhw", "dummy software\n", "software\n", 0, unsupported},
        {"no lists, a 2002 driver", nullptr, nullptr, 2002, ""},
        {"no lists, a 2001 driver", nullptr, nullptr, 2001, unsupported},
        {"no lists, no driver file", nullptr, nullptr, 0, unsupported},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove((m_lists / "vhw.dat").c_str());
        std::remove((m_lists / "vhwb.dat").c_str());
        if (c.supported)
            SupportedList(c.supported);
        if (c.refused)
            RefusedList(c.refused);
        ClearRegistry();
        std::string driver;
        if (c.driverYear) {
            driver = m_lists / "driver.so";
            WriteDatedFile(driver, c.driverYear);
        }
        Configure([&](DDrawConfig& config) { config.driver = driver; });
        auto tester = Run();
        EXPECT_EQ(tester->driverYear, c.driverYear);
        EXPECT_EQ(tester->warning, c.warning);
        EXPECT_EQ(tester->failureReason, "");  // the scenes decide that
    }
}

TEST_F(D3DTesterTest, TextureFormats)
{
    SupportedList("dummy\n");
    D3DConfig config = GetD3DConfig();
    config.textureFormats = kD3DFormatA4R4G4B4 | kD3DFormatR5G6B5;
    config.recordPrimitives = true;
    SetD3DConfig(config);
    auto a4 = Run();
    EXPECT_FALSE(D3DTester::UseA8R8G8B8());
    EXPECT_EQ(a4->warning, "A8R8G8B8 texture format not supported.");
    EXPECT_EQ(a4->failureReason, "");  // the scenes pass with A4R4G4B4 textures
    EXPECT_GT(RecordedPrimitives().size(), 0u);

    config.textureFormats = kD3DFormatR5G6B5;
    SetD3DConfig(config);
    ClearRegistry();
    auto none = Run();
    EXPECT_EQ(none->failureReason, "A4R4G4B4 and A8R8G8B8 texture formats not supported.");
    EXPECT_EQ(Stored()["FailureReason"],
              std::string("A4R4G4B4 and A8R8G8B8 texture formats not supported.") + std::string("\0", 1));
}

// Scenes --------------------------------------------------------------------------------------------

TEST_F(D3DTesterTest, ScenesOnTheSoftwareRenderer)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string failure;
    };
    const Case cases[] = {
        {"all five pass", [] {}, ""},
        {"a wrong blend",
         [] {
             D3DConfig config = GetD3DConfig();
             config.wrongBlend = true;
             SetD3DConfig(config);
         },
         "Alpha blend Not Supported"},
        {"a 24-bit render surface",
         [this] { Configure([](DDrawConfig& c) { c.renderTargetReports24Bits = true; }); },
         "Can't test 24-bit mode."},
        {"a refused device",
         [] { FailDDrawCall("CreateDevice", D3DERR_INITFAILED); }, "DXError - CreateDevice: D3DERR_INITFAILED"},
        // The second scene's source blend: the text names the state and value.
        {"a failing render state",
         [] { FailDDrawCall("SetRenderState", DDERR_SURFACELOST, FaultRepeat::Once, 1, D3DRENDERSTATE_SRCBLEND); },
         "DXError - D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE: DDERR_SURFACELOST"},
    };
    SupportedList("dummy software\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearRegistry();
        ResetDDrawForTesting();
        c.arrange();
        auto tester = std::make_unique<D3DTester>(&app);
        tester->RunTest(nullptr, nullptr);
        EXPECT_EQ(tester->failureReason, c.failure);
        EXPECT_EQ(tester->warning, "");
        EXPECT_TRUE(tester->firstTest);
        EXPECT_EQ(Stored()["FailureReason"], c.failure + std::string("\0", 1));
    }
}

TEST(D3DTestImage, CopiesCountsAndStripes)
{
    D3DTestImage image;
    image.Resize(4, 2);
    ASSERT_EQ(image.width, 4);

    // 5-6-5 white, red and blue; the highest mask bit goes to 23, 15 and 7.
    uint16_t pixels16[2][4] = {{0xFFFF, 0xF800, 0x001F, 0x07E0}, {0x0841, 0, 0, 0}};
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    desc.dwWidth = 4;
    desc.dwHeight = 2;
    desc.lPitch = sizeof pixels16[0];
    desc.lpSurface = pixels16;
    desc.ddpfPixelFormat.dwRGBBitCount = 16;
    desc.ddpfPixelFormat.dwRBitMask = 0xF800;
    desc.ddpfPixelFormat.dwGBitMask = 0x07E0;
    desc.ddpfPixelFormat.dwBBitMask = 0x001F;
    image.CopyFrom16BitSurface(desc);
    EXPECT_EQ(image.Pixel(0, 0), 0xFFF8FCF8u);
    EXPECT_EQ(image.Pixel(1, 0), 0xFFF80000u);
    EXPECT_EQ(image.Pixel(2, 0), 0xFF0000F8u);
    EXPECT_EQ(image.Pixel(3, 0), 0xFF00FC00u);
    EXPECT_EQ(image.Pixel(0, 1), 0xFF080808u);  // the lowest bit of each channel

    // Blue-green-red 32-bit memory: the masks say where each channel is.
    uint32_t pixels32[2][4] = {{0x000000FF, 0x00FF0000, 0x0000FF00, 0x00123456}, {}};
    desc.lPitch = sizeof pixels32[0];
    desc.lpSurface = pixels32;
    desc.ddpfPixelFormat.dwRGBBitCount = 32;
    desc.ddpfPixelFormat.dwRBitMask = 0x000000FF;
    desc.ddpfPixelFormat.dwGBitMask = 0x0000FF00;
    desc.ddpfPixelFormat.dwBBitMask = 0x00FF0000;
    image.CopyFrom32BitSurface(desc);
    EXPECT_EQ(image.Pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(image.Pixel(1, 0), 0xFF0000FFu);
    EXPECT_EQ(image.Pixel(3, 0), 0xFF563412u);

    // Within a squared distance of 768 (16² × 3) a pixel counts as the colour.
    image.Resize(3, 3);
    image.Fill(0xFF808080);
    int32_t count = -1;
    EXPECT_TRUE(image.CountDifferingPixels(0x909090, &count, 10, 10));
    EXPECT_EQ(count, 0);
    image.pixels[4] = 0xFF919090;  // 17² + 16² + 16² = 801 from 0x808080 ... but 1 from 0x909090
    EXPECT_FALSE(image.CountDifferingPixels(0x909090, &count, 10, 10));
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(image.CountDifferingPixels(0x808080, &count, 1, 1));
    image.CountDifferingPixels(0x808080, &count, 3, 3);
    EXPECT_EQ(count, 1);

    image.Resize(6, 2);
    image.FillStripes();
    EXPECT_EQ(image.Pixel(0, 0), 0xFF000000u);
    EXPECT_EQ(image.Pixel(1, 1), 0xFFFFFFFFu);
    EXPECT_EQ(image.CountStripeErrors(6, 2, 0, 0), 0);
    EXPECT_EQ(image.CountStripeErrors(4, 2, 1, 0), 0);
    image.pixels[1] = 0xFFEFEFEF;  // 16² × 3 from white: still white
    image.pixels[3] = 0xFFEEEFEF;  // a little more: wrong
    image.pixels[10] = 0xFFFFFFFF; // an even column gone white
    EXPECT_EQ(image.CountStripeErrors(6, 2, 0, 0), 2);
    EXPECT_EQ(image.CountStripeErrors(100, 100, 4, 1), 1);  // cut to the image
    EXPECT_EQ(image.CountStripeErrors(2, 1, 0, 0), 0);
    EXPECT_EQ(image.CountStripeErrors(10, 10, 6, 0), 0);   // outside
}

// Demos --------------------------------------------------------------------------------------------

TEST_F(D3DTesterTest, ADemoReplaysTheRecordedVerdict)
{
    // Recorded: no lists, so the card is unsupported on a first test.
    app.recordingDemo = true;
    auto recorded = Run();
    ASSERT_EQ(recorded->warning, "Unsupported video card: dummy software");
    ASSERT_TRUE(recorded->firstTest);

    testing_support::TempDir dir;
    testing_support::Trace playTrace;
    testing_support::SettingsApp player(playTrace);
    player.registryKey = player.companyName + "\\" + player.productName;
    testing_support::DemoFileBytes file;
    file.productVersion = player.productVersion;
    file.totalUpdates = 100;
    file.body = testing_support::buffer_bytes(app.demoBuffer);
    // Its bytes are taken: no file beside the program when it ends.
    app.recordingDemo = false;
    testing_support::write_bytes(dir / "play.dmo", file.bytes());
    player.demoFileName = dir / "play.dmo";
    std::string error;
    ASSERT_TRUE(player.OpenDemoFile(error)) << error;
    player.playingDemo = true;

    // The machine now would pass; the demo's verdict is used all the same.
    SupportedList("dummy software\n");
    auto replayed = Run(player);
    EXPECT_EQ(replayed->warning, recorded->warning);
    EXPECT_EQ(replayed->failureReason, "");
    EXPECT_TRUE(replayed->firstTest);
    EXPECT_EQ(DDrawCallCount("DirectDrawCreateEx"), 0);
    EXPECT_EQ(DDrawCallCount("CreateDevice"), 0);
    struct stat info;
    EXPECT_NE(stat((std::string(getenv("XDG_CONFIG_HOME")) + "/" + player.companyName + "/" + player.productName)
                       .c_str(),
                   &info),
              0);
}

} // namespace

namespace {

// The list the game ships: the accelerated renderers, never the software one.
TEST(D3DTesterShippedList, NamesTheAcceleratedRenderersOnly)
{
    const std::string path = std::string(BRANNOC_TEST_DATA) + "/../../content/vhw.dat";
    struct Case {
        const char* description;
        bool listed;
    };
    const Case cases[] = {
        {"x11 opengl", true},   {"wayland opengles2", true}, {"kmsdrm opengles2", true},
        {"x11 software", false}, {"dummy software", false},  {"offscreen software", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        std::FILE* file = std::fopen(path.c_str(), "r");
        ASSERT_NE(file, nullptr) << path;
        EXPECT_EQ(D3DTester::IsListed(file, c.description), c.listed);
        std::fclose(file);
    }
}

} // namespace

} // namespace d3d_tester_test
