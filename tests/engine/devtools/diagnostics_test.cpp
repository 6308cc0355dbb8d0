// The developer diagnostics: the performance timer's report with injected
// time stamps, the leak report, the "Video Stats" text and the image dump.
#include "engine/devtools/Diagnostics.h"
#include "engine/devtools/LeakTracker.h"
#include "engine/devtools/PerfTimer.h"
#include "engine/devtools/Stopwatch.h"
#include "engine/display/D3DInterface.h"
#include "engine/display/D3DTester.h"
#include "engine/imagelib/ImageLib.h"
#include "engine/images/MemoryImage.h"
#include "engine/sound/SoundManager.h"
#include "engine/util/Folders.h"
#include "platform/ddraw.h"
#include "platform/ddraw_control.h"
#include "platform/time.h"
#include "support/files.h"
#include "support/temp_dir.h"
#include "support/test_app.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace diagnostics_test {

namespace {

using testing_support::TempDir;

// The timer's process-wide state back to the real clock afterwards.
class PerfTimerTest : public ::testing::Test {
protected:
    // The timer reads the fixture's counter instead of the clock, so a test sets the time by
    // assigning to it. At 1000 ticks a second one tick is one millisecond, and the reports can be
    // compared as exact text.
    void SetUp() override
    {
        Vivra::PerfTimer::SetTickSourceForTesting([this] { return now; });
        Vivra::PerfTimer::SetTicksPerSecondForTesting(1000);
    }
    // The quiet start drops the recorded sections and leaves the timer stopped. The tick source
    // must then be removed, as it refers to a member of this fixture; null and 0 bring back the
    // real clock and its rate.
    void TearDown() override
    {
        Vivra::PerfTimer::Start(true);
        Vivra::PerfTimer::SetTickSourceForTesting(nullptr);
        Vivra::PerfTimer::SetTicksPerSecondForTesting(0);
    }
    uint64_t now = 0;
};

TEST_F(PerfTimerTest, NestedBeginsCountTwiceAndAreTimedOnce)
{
    using Vivra::PerfTimer;
    // Start and Stop read this counter for the total, while AddEventAt is given its times
    // directly. The total is therefore 1000 whatever the events say.
    now = 0;
    PerfTimer::Start();
    EXPECT_TRUE(PerfTimer::IsRunning());
    // Only the outermost pair is timed: from 100 to 500 is 400, and the inner pair adds a call but
    // no time. Two calls give an average of 200, while the longest stays at 400.
    PerfTimer::AddEventAt("draw", 100, true);
    PerfTimer::AddEventAt("draw", 200, true);
    PerfTimer::AddEventAt("draw", 300, false);
    PerfTimer::AddEventAt("draw", 500, false);
    PerfTimer::AddEventAt("update", 600, true);
    PerfTimer::AddEventAt("update", 650, false);
    // Two separate runs of 10 and 30 add up to 40: an average of 20, a longest of 30 and 4 percent
    // of 1000. The report lists it before "draw", so the order is by name and not by first use.
    PerfTimer::AddEventAt("blit", 700, true);
    PerfTimer::AddEventAt("blit", 710, false);
    PerfTimer::AddEventAt("blit", 800, true);
    PerfTimer::AddEventAt("blit", 830, false);
    // An end without a begin is dropped.
    PerfTimer::AddEventAt("stray", 900, false);
    now = 1000;
    PerfTimer::Stop();
    EXPECT_FALSE(PerfTimer::IsRunning());
    // 1000 ticks a second: ticks are milliseconds.
    EXPECT_EQ(PerfTimer::GetResults(), "Total Time: 1000.00\n"
                                       "blit (2 calls, %4.00 time): 40.00 (20.00 avg, 30.00 longest)\n"
                                       "draw (2 calls, %40.00 time): 400.00 (200.00 avg, 400.00 longest)\n"
                                       "update (1 calls, %5.00 time): 50.00 (50.00 avg, 50.00 longest)\n");

    // A new start forgets the sections; a quiet one does not run.
    PerfTimer::Start(true);
    EXPECT_FALSE(PerfTimer::IsRunning());
    // Even a quiet start takes the time, here 1000, so stopping at 2000 gives a total of 1000 with
    // no section lines below it.
    now = 2000;
    PerfTimer::Stop();
    EXPECT_EQ(PerfTimer::GetResults(), "Total Time: 1000.00\n");
}

TEST_F(PerfTimerTest, ScopesAddBeginAndEnd)
{
    using Vivra::PerfTimer;
    now = 10;
    PerfTimer::Start();
    {
        now = 20;
        // The section begins at 20 when it is built and ends at 45 when the block closes, which
        // makes 25 of the 100 ticks. The block must close before Stop, or the end would be missing
        // from the report.
        Vivra::PerfSection section("scope");
        now = 45;
    }
    now = 110;
    PerfTimer::Stop();
    EXPECT_EQ(PerfTimer::GetResults(), "Total Time: 100.00\n"
                                       "scope (1 calls, %25.00 time): 25.00 (25.00 avg, 25.00 longest)\n");
}

TEST(Stopwatch, MeasuresThePerformanceCounter)
{
    platform::FakeClock clock(5000);
    // From here to the end of the test the stopwatch sees the fake clock, so its times are exact
    // and nothing has to sleep.
    platform::ScopedClock scoped(clock);
    Vivra::Stopwatch watch;
    // A stopwatch that was never started reads 0 and not the time since some unset start.
    EXPECT_EQ(watch.GetMilliseconds(), 0.0);
    watch.Start();
    clock.Advance(250);
    EXPECT_DOUBLE_EQ(watch.GetMilliseconds(), 250.0);
    watch.Stop();
    // Time that passes after Stop must not count, so the reading stays at 250.
    clock.Advance(100);
    EXPECT_DOUBLE_EQ(watch.GetMilliseconds(), 250.0);
    EXPECT_FALSE(watch.running);
}

TEST(EstimateCpuHz, CountsTicksOverTenMilliseconds)
{
    // The real clocks: a processor counts at least a million ticks a second.
    EXPECT_GT(Vivra::EstimateCpuHz(), 1000000);
    // A performance counter that stands still gives 0 rather than spinning.
    platform::FakeClock clock(5000);
    // The fake clock is put in place only after the real measurement above. It moves only when
    // told to, so the estimate has to notice by itself that the counter does not run.
    platform::ScopedClock scoped(clock);
    EXPECT_EQ(Vivra::EstimateCpuHz(), 0);
}

// A counter that runs, read by a thread the machine keeps waiting: one read
// comes 150 ms late, each read finds the counter 1 ms on.
class LateReadClock : public platform::FakeClock {
public:
    // The clock moves on before each read, so no two reads agree and the counter never looks
    // stopped. The third read also sleeps 150 real milliseconds while the counter gains just one.
    std::int64_t PerformanceCounter() override
    {
        if (++m_reads == 3)
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        Advance(1);
        return FakeClock::PerformanceCounter();
    }

private:
    int m_reads = 0;
};

TEST(EstimateCpuHz, AThreadKeptWaitingStillMeasures)
{
    LateReadClock clock;
    platform::ScopedClock scoped(clock);
    // Judged by real time alone this looks like a counter that stands still, which would give 0.
    // The exact value depends on the delay, so only its sign is checked.
    EXPECT_GT(Vivra::EstimateCpuHz(), 0);
}

TEST(LeakTracker, ReportsBlocksInAddressOrderWithTheirTotal)
{
    Vivra::LeakTracker tracker;
    // Needs addresses of 64 bits. This block and the one at 0x20 share their lower 32 bits, so a
    // tracker that kept only those would merge the two. It is entered first and must still be
    // listed last.
    const uintptr_t high = uintptr_t(1) << 32;
    tracker.Enter(high + 0x20, 2, "b.cpp", 7);
    tracker.Enter(0x20, 1, "a.cpp", 12);  // differs from the first only above 4 GiB
    tracker.Enter(0x40, 2000, "c.cpp", 3);
    tracker.Enter(0x60, 5, "gone.cpp", 1);
    // A removed block counts neither in the list nor in the total: 1 + 2000 + 2 is 2003 bytes, and
    // 2003 / 1024 rounds down to 1KB.
    tracker.Remove(0x60);
    EXPECT_EQ(tracker.Count(), 3u);
    // The time text brings its own line break, as ctime's does, so the heading adds just one more
    // for the blank line.
    EXPECT_EQ(tracker.ReportText("Tue Dec 15 05:44:08 2026\n"),
              "Memory Leak Report for Tue Dec 15 05:44:08 2026\n\n"
              "a.cpp(12) : Leak 1 byte\n"
              "c.cpp(3) : Leak 2000 bytes\n"
              "b.cpp(7) : Leak 2 bytes\n"
              "-----------------------------------------------------------\n"
              "Total Unfreed: 2003 bytes (1KB)\n\n");
}

TEST(LeakTracker, TheReportAtExitGoesToTheWritableFolder)
{
    TempDir dir;
    const std::string previous = Vivra::WritableFolder();
    Vivra::SetWritableFolder(dir.path());
    {
        // The report is written when the tracker is destroyed, hence the inner blocks. Without
        // SetReportAtExit the end of the block must leave no file.
        Vivra::LeakTracker off;
        off.Enter(0x10, 4, "x.cpp", 1);
    }
    EXPECT_FALSE(testing_support::path_exists(dir / "mem_leaks.txt"));
    {
        Vivra::LeakTracker on;
        on.Enter(0x10, 4, "x.cpp", 1);
        // Asked for after the block was entered, yet the report still includes it, since it is
        // made only at destruction.
        on.SetReportAtExit(true);
    }
    const std::string report = testing_support::read_bytes(dir / "mem_leaks.txt");
    EXPECT_NE(report.find("x.cpp(1) : Leak 4 bytes\n"), std::string::npos);
    EXPECT_EQ(report.substr(0, 23), "Memory Leak Report for ");

    // A folder that cannot be written: nothing reported, tracking goes on.
    Vivra::LeakTracker unwritable;
    // A failed write leaves the tracker enabled so that it can be tried again. A write that
    // succeeds ends the tracking, as the last check shows.
    EXPECT_FALSE(unwritable.WriteReport(dir / "missing/mem_leaks.txt"));
    EXPECT_TRUE(unwritable.Enabled());
    EXPECT_TRUE(unwritable.WriteReport(dir / "again.txt"));
    EXPECT_FALSE(unwritable.Enabled());
    Vivra::SetWritableFolder(previous);
}

// Gives a fixed number of sounds, so the text can be compared without loading any.
class CountingSounds : public Vivra::SoundManager {
public:
    int32_t CountLoadedSlots() override { return 3; }
};

TEST(VideoStats, TextForADisplayTesterAndSoundManager)
{
    platform::ResetDDrawForTesting();
    platform::DDrawConfig config;
    // 8 << 20 bytes is 8192 KB, the total in the expected "Video Memory" line.
    config.totalVideoMemory = 8u << 20;
    platform::SetDDrawConfig(config);

    testing_support::Trace trace;
    testing_support::TestApp app(trace);
    // The app's own manager is deleted before its pointer is overwritten, or it would leak. The
    // replacement is left to the app, so the test does not delete it.
    delete app.soundManager;
    app.soundManager = new CountingSounds;
    app.CreateMainWindow();
    app.fakeDisplay->is3D = true;
    void* directDraw = nullptr;
    ASSERT_EQ(platform::DirectDrawCreateEx(nullptr, &directDraw, platform::IID_IDirectDraw7, nullptr),
              platform::DD_OK);
    // The display merely borrows this object in the test; it is released and the pointer cleared
    // by hand at the end.
    app.fakeDisplay->directDraw7 = static_cast<platform::IDirectDraw7*>(directDraw);

    // Two textured images, one of each of two formats, and a plain one.
    std::vector<std::unique_ptr<Vivra::MemoryImage>> images;
    std::vector<std::unique_ptr<Vivra::TextureData>> textures;
    // 3 * 1024 * 1024 bytes are 3,072 KB and 10240 bytes are 10 KB, together the 3,082 KB of
    // texture memory. Each format must be counted on its own line.
    for (const auto& [format, bytes] : {std::pair<int, int>{1, 3 * 1024 * 1024}, std::pair<int, int>{4, 10240}}) {
        images.push_back(std::make_unique<Vivra::MemoryImage>(app));
        textures.push_back(std::make_unique<Vivra::TextureData>());
        textures.back()->format = format;
        textures.back()->textureMemory = bytes;
        // The images only point to the textures, which stay owned by the vector beside them.
        images.back()->acceleratedData = textures.back().get();
    }
    // This image has no texture, so it raises the image count to 3 but adds to no format line.
    images.push_back(std::make_unique<Vivra::MemoryImage>(app));

    struct Case {
        const char* name;
        bool tester;
        const char* failure;
        const char* warning;
        const char* verdict;
    };
    for (const Case& c : {Case{"no tester", false, "", "", "Unsupported"},
                          Case{"passed", true, "", "", "Recommended"},
                          Case{"warned", true, "", "old driver", "Supported"},
                          Case{"failed", true, "no 3D", "", "Unsupported"}}) {
        SCOPED_TRACE(c.name);
        // Each case starts without a tester. Deleting the one from the case before and clearing
        // the pointer lets "no tester" and the later cases share one display.
        delete app.fakeDisplay->d3dTester;
        app.fakeDisplay->d3dTester = nullptr;
        if (c.tester) {
            app.fakeDisplay->d3dTester = new Vivra::D3DTester(&app);
            app.fakeDisplay->d3dTester->failureReason = c.failure;
            app.fakeDisplay->d3dTester->warning = c.warning;
        }
        // A missing tester and a failure reason both give "Unsupported"; a warning alone lowers
        // the verdict to "Supported". The mode is still "On" in all four, as it comes from the
        // display and not from the verdict.
        EXPECT_EQ(Vivra::GetVideoStatsText(app),
                  std::string("3D-Mode is On (3D is ") + c.verdict + " on this system)\r\n\r\n" +
                      "Num Images: 3\r\n"
                      "Num Sounds: 3\r\n"
                      "Video Memory: 0/8,192 KB\r\n"
                      "Texture Memory: 3,082 KB\r\n"
                      "A8R8G8B8: 1 - 3,072 KB\r\n"
                      "A4R4G4B4: 0 - 0 KB\r\n"
                      "R5G6B5: 1 - 10 KB\r\n"
                      "Palette8: 0 - 0 KB\r\n");
    }
    // The textures are declared after the images and so are destroyed before them. Clearing the
    // pointers keeps the images from holding freed textures when their own turn comes.
    for (auto& image : images)
        image->acceleratedData = nullptr;
    // Released and cleared before the reset, so the display is not left with a pointer to an
    // object that is gone when the app is destroyed.
    app.fakeDisplay->directDraw7->Release();
    app.fakeDisplay->directDraw7 = nullptr;
    platform::ResetDDrawForTesting();
}

class ImageDumpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previous = Vivra::WritableFolder();
        // The dump goes to "_dump" below the writable folder, so this must be set before
        // DumpImageList is called.
        Vivra::SetWritableFolder(dir.path());
    }
    void TearDown() override { Vivra::SetWritableFolder(m_previous); }

    // An image of the app with only its pixel array, every pixel told apart.
    Vivra::MemoryImage& AddImage(int width, int height)
    {
        images.push_back(std::make_unique<Vivra::MemoryImage>(app));
        Vivra::MemoryImage& image = *images.back();
        image.Allocate(width, height);
        uint32_t* pixels = image.Pixels();
        // The product is unsigned and wraps, and the shift leaves 24 bits for the colour under a
        // full alpha: pixel 0 is 0xFF000000, pixel 1 is 0xFF9E3779. A shifted or swapped picture
        // would therefore not compare equal.
        for (int i = 0; i < width * height; ++i)
            pixels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
        // Both flags are cleared so that their columns stay empty unless a test sets them.
        image.hasTransparent = image.hasTranslucent = false;
        return image;
    }

    TempDir dir;
    testing_support::Trace trace;
    testing_support::TestApp app{trace};
    // Declared after the app, so the images are destroyed while the app they were made with still
    // exists.
    std::vector<std::unique_ptr<Vivra::MemoryImage>> images;

private:
    std::string m_previous;
};

TEST_F(ImageDumpTest, PageListsImagesLargestFirstWithTheirPictures)
{
    // Added smallest first, so the order on the page cannot come from the order of creation. At 4
    // bytes a pixel the three take 400, 20,000 and 1,600 bytes.
    AddImage(10, 10).filePath = "images/small.png";
    // The reference stays valid while more images are added, because the vector moves only the
    // pointers and not the images.
    Vivra::MemoryImage& large = AddImage(100, 50);
    large.filePath = "images/large.png";
    Vivra::MemoryImage& flagged = AddImage(20, 20);
    flagged.isVolatile = true;
    flagged.hasTransparent = true;

    ASSERT_TRUE(Vivra::DumpImageList(app));
    const std::string page = testing_support::read_bytes(dir / "_dump/imagelist.html");
    // These 52 characters end right before the title text, which is left out of the comparison.
    EXPECT_EQ(page.substr(0, 52), "<HTML><BODY BGCOLOR=EEEEFF><CENTER><FONT SIZE=+2><B>");
    // 20,000 + 1,600 + 400 bytes of pixels.
    EXPECT_NE(page.find("</B></FONT><BR>\nTotal Image Allocation: 22,000 bytes<BR>"
                        "<TABLE BORDER=1 CELLSPACING=0 CELLPADDING=4><TR>\n"
                        "<TD><A HREF=img0000.png><IMG SRC=thumb0000.jpg WIDTH=64 HEIGHT=64></A></TD>\n"
                        "<TD ALIGN=RIGHT>100 x 50<BR>20,000 bytes</TD>\n"
                        "<TD>mBits<BR>20000</TD>\n"
                        "<TD>&nbsp;</TD>\n<TD>&nbsp;</TD>\n<TD>&nbsp;</TD>\n<TD>&nbsp;</TD>\n<TD>&nbsp;</TD>\n"
                        "<TD>&nbsp;</TD>\n<TD>&nbsp;</TD>\n<TD>&nbsp;</TD>\n<TD>&nbsp;</TD>\n<TD>&nbsp;</TD>\n"
                        "<TD>images/large.png</TD>\n</TR>\n"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find("<TD ALIGN=RIGHT>20 x 20<BR>1,600 bytes</TD>\n<TD>mBits<BR>1600</TD>\n"
                        "<TD>&nbsp;</TD>\n<TD>&nbsp;</TD>\n<TD>&nbsp;</TD>\n<TD>Volatile</TD>\n<TD>&nbsp;</TD>\n"
                        "<TD>&nbsp;</TD>\n<TD>HasTrans</TD>\n"),
              std::string::npos);
    // The sizes are searched in the page as plain text, and their positions must follow the order
    // 20,000, 1,600, 400.
    EXPECT_LT(page.find("100 x 50"), page.find("20 x 20"));
    EXPECT_LT(page.find("20 x 20"), page.find("10 x 10"));
    EXPECT_NE(page.find("<TD>Totals</TD>\n<TD>22,000</TD>\n<TD>22,000</TD>\n<TD>0</TD>\n<TD>0</TD>\n<TD>0</TD>\n"
                        "<TD>&nbsp;</TD>\n<TD>&nbsp;</TD>\n<TD>&nbsp;</TD>\n<TD>&nbsp;</TD>\n"
                        "<TD>0</TD>\n<TD>0</TD>\n<TD>0</TD>\n<TD>&nbsp;</TD>\n</TABLE></CENTER></BODY></HTML>\n"),
              std::string::npos);

    std::unique_ptr<ImageLib::Image> picture(ImageLib::DecodeImageFile(dir / "_dump/img0000.png", false));
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->width, 100);
    ASSERT_EQ(picture->height, 50);
    // PNG loses nothing, so all 100 * 50 = 5000 pixels must match the source. The JPEG thumbnail
    // below does lose detail, so only its size is checked.
    EXPECT_EQ(std::vector<uint32_t>(picture->bits.get(), picture->bits.get() + 5000),
              std::vector<uint32_t>(large.Pixels(), large.Pixels() + 5000));
    std::unique_ptr<ImageLib::Image> thumbnail(ImageLib::DecodeImageFile(dir / "_dump/thumb0000.jpg", false));
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_EQ(thumbnail->width, 64);
    EXPECT_EQ(thumbnail->height, 64);
    // The files are numbered from 0 in the order of the page, so the third image is img0002.
    EXPECT_TRUE(testing_support::path_exists(dir / "_dump/img0002.png"));
}

TEST_F(ImageDumpTest, LinksInTheDumpFolderAreReplacedNotFollowed)
{
    AddImage(4, 4);
    TempDir outside;
    testing_support::write_bytes(outside / "keep.txt", "kept");
    // Two arrangements are tried: a real dump folder with a link inside, and a dump folder that is
    // itself a link. Both lead to the same outside folder.
    for (bool folderIsLink : {false, true}) {
        SCOPED_TRACE(folderIsLink);
        Vivra::DeleteTree(dir / "_dump");
        // Clears away a "_dump" that is still there as a link. When there is nothing to remove the
        // call fails, and that result is ignored on purpose.
        unlink((dir / "_dump").c_str());
        if (folderIsLink) {
            ASSERT_EQ(symlink(outside.path().c_str(), (dir / "_dump").c_str()), 0);
        } else {
            ASSERT_EQ(mkdir((dir / "_dump").c_str(), 0700), 0);
            ASSERT_EQ(symlink(outside.path().c_str(), (dir / "_dump/outside").c_str()), 0);
        }
        ASSERT_TRUE(Vivra::DumpImageList(app));
        struct stat info{};
        // lstat looks at the entry itself. stat would follow a link to the outside folder and
        // report a folder even if the link had been kept.
        ASSERT_EQ(lstat((dir / "_dump").c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_FALSE(testing_support::path_exists(dir / "_dump/outside"));
        EXPECT_TRUE(testing_support::path_exists(dir / "_dump/imagelist.html"));
        // The dump empties its folder before writing. Had it gone through the link, this file
        // would be deleted and the page would appear beside it.
        EXPECT_EQ(testing_support::read_bytes(outside / "keep.txt"), "kept");
        EXPECT_FALSE(testing_support::path_exists(outside / "imagelist.html"));
    }
}

} // namespace

} // namespace diagnostics_test
