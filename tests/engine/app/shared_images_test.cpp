// The application's images: the image set and its sweeps, images shared by
// name with their sweep, image files, and the clipboard.
#include "engine/imagelib/ImageLib.h"
#include "engine/images/MemoryImage.h"
#include "platform/message_box.h"
#include "support/files.h"
#include "support/temp_dir.h"
#include "support/test_app.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace shared_images_test {

using testing_support::TestApp;
using testing_support::Trace;

// Names and variants are compared without regard to case, so "A.PNG" with "V" finds the record
// made for "a.png" with "v". The loader runs once, for the request that made the record.
TEST(AppImages, NamesDifferingInCaseShareOneRecord)
{
    Trace trace;
    TestApp app(trace);
    app.loadImage = [&](const std::string&) { return new Vivra::MemoryImage(app); };
    bool created = false;
    Vivra::SharedImageHandle first = app.GetSharedImage("a.png", "v", &created);
    EXPECT_TRUE(created);
    Vivra::SharedImageHandle second = app.GetSharedImage("A.PNG", "V", &created);
    EXPECT_FALSE(created);
    ASSERT_NE(first.sharedRecord, nullptr);
    EXPECT_EQ(first.sharedRecord, second.sharedRecord);
    // One count for each live handle; the table that keeps the record adds none of its own. That
    // is what lets a sweep tell an unused record by a count of 0.
    EXPECT_EQ(first.sharedRecord->refCount.load(), 2);
    EXPECT_NE(first.Get(), nullptr);
    EXPECT_EQ(app.imageLoads.load(), 1);
    // Another variant is another record.
    Vivra::SharedImageHandle other = app.GetSharedImage("a.png", "w", &created);
    EXPECT_TRUE(created);
    EXPECT_NE(other.sharedRecord, first.sharedRecord);
    EXPECT_EQ(app.SharedImageCount(), 2u);
}

// A name that begins with '!' skips the loader and still yields an image, 0 wide and registered
// with the application, rather than a null one.
TEST(AppImages, BangNameGivesAnEmptyImageWithoutALoad)
{
    Trace trace;
    TestApp app(trace);
    bool created = false;
    Vivra::SharedImageHandle handle = app.GetSharedImage("!canvas", "", &created);
    EXPECT_TRUE(created);
    EXPECT_EQ(app.imageLoads.load(), 0);
    ASSERT_NE(handle.Get(), nullptr);
    EXPECT_EQ(handle.Get()->Width(), 0);
    EXPECT_TRUE(app.IsRegistered(handle.Get()));
}

// A failed load still makes a record, so created is true while Get() returns null. Callers must
// test the image, not the flag.
TEST(AppImages, UnreadableFileStoresAnEmptyRecord)
{
    Trace trace;
    TestApp app(trace);
    bool created = false;
    Vivra::SharedImageHandle handle = app.GetSharedImage("no such file.png", "", &created);
    EXPECT_TRUE(created);
    ASSERT_NE(handle.sharedRecord, nullptr);
    EXPECT_EQ(handle.Get(), nullptr);
    handle.Release();
    app.SweepSharedImages();
    EXPECT_EQ(app.SharedImageCount(), 0u);
}

TEST(AppImages, SweepDeletesOnlyRecordsAtZero)
{
    Trace trace;
    TestApp app(trace);
    Vivra::SharedImageHandle kept = app.GetSharedImage("!kept", "", nullptr);
    Vivra::SharedImageHandle dropped = app.GetSharedImage("!dropped", "", nullptr);
    // Kept as an address to look up later. The sweep deletes the image, so after UpdateOnce this
    // pointer must not be dereferenced.
    Vivra::MemoryImage* droppedImage = dropped.Get();
    ASSERT_TRUE(app.IsRegistered(droppedImage));

    // Without a sweep request nothing goes.
    app.SweepSharedImages();
    EXPECT_EQ(app.SharedImageCount(), 2u);

    // Dropping the last handle takes the count to 0 and raises the sweep request; the record
    // itself stays until the sweep runs.
    dropped.Release();
    EXPECT_TRUE(app.SweepSharedImagesWanted());
    // The sweep comes after every logic update.
    app.UpdateOnce();
    EXPECT_FALSE(app.SweepSharedImagesWanted());
    EXPECT_EQ(app.SharedImageCount(), 1u);
    EXPECT_FALSE(app.IsRegistered(droppedImage));
    EXPECT_NE(kept.Get(), nullptr);
    EXPECT_TRUE(app.IsRegistered(kept.Get()));

    // A record taken again before the sweep stays.
    kept.Release();
    Vivra::SharedImageHandle again = app.GetSharedImage("!KEPT", "", nullptr);
    // The release took the count to 0 and the new handle put it back to 1. The sweep goes by the
    // count it finds now, not by the earlier request.
    app.SweepSharedImages();
    EXPECT_EQ(app.SharedImageCount(), 1u);
    EXPECT_NE(again.Get(), nullptr);
}

TEST(AppThreadsImages, TwoThreadsAskingForOneNewNameGetOneRecord)
{
    Trace trace;
    TestApp app(trace);
    // Counts entries and is never lowered, so once the second thread arrives both waits end.
    std::atomic<int> inLoader{0};
    app.loadImage = [&](const std::string&) {
        ++inLoader;
        // Both threads are inside the loader before either finishes. The
        // wait is long because a loaded machine can start the second thread
        // late; it only ends early if the loads were ever serialised.
        for (int i = 0; i < 10000 && inLoader.load() < 2; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Holds both loads open a little longer, giving the watcher time to look while no image is
        // ready.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        auto* image = new Vivra::MemoryImage(app);
        image->Allocate(2, 2);
        return image;
    };
    std::atomic<bool> sawRecordWithoutImage{false};
    std::atomic<bool> stop{false};
    // A watcher that asks for the name only once it exists: it must never get
    // a record without its image.
    std::thread watcher([&] {
        while (!stop.load()) {
            // Asking before the record exists would make the watcher a third loader and spoil the
            // count of 2 loads checked below.
            if (app.SharedImageCount() == 1) {
                Vivra::SharedImageHandle seen = app.GetSharedImage("new.png", "", nullptr);
                if (!seen.Get())
                    sawRecordWithoutImage = true;
            }
        }
    });
    // Each thread writes only its own handle and flag, and the main thread reads them after the
    // joins, so they need no lock.
    Vivra::SharedImageHandle a, b;
    bool createdA = false, createdB = false;
    std::thread first([&] { a = app.GetSharedImage("new.png", "", &createdA); });
    std::thread second([&] { b = app.GetSharedImage("NEW.PNG", "", &createdB); });
    first.join();
    second.join();
    stop = true;
    watcher.join();

    EXPECT_FALSE(sawRecordWithoutImage.load());
    EXPECT_EQ(a.sharedRecord, b.sharedRecord);
    ASSERT_NE(a.Get(), nullptr);
    EXPECT_EQ(a.Get(), b.Get());
    // Exactly one flag is true: that of the thread whose record was stored. The other loaded as
    // well but was handed the stored record, hence 2 loads and 1 record.
    EXPECT_NE(createdA, createdB);
    EXPECT_EQ(app.SharedImageCount(), 1u);
    EXPECT_EQ(app.imageLoads.load(), 2);
    // The loser's image was deleted: only the shared one is registered.
    EXPECT_EQ(app.RegisteredImages().size(), 1u);
}

TEST(AppImages, SweepsReachEveryRegisteredImage)
{
    Trace trace;
    TestApp app(trace);
    Vivra::MemoryImage a(app), b(app);
    a.Allocate(1, 1);
    b.Allocate(1, 1);
    a.Pixels()[0] = 0xFF102030;
    a.CommitPixels();
    // Builds a cached table, so that the drop below has something to remove.
    a.NativeAlphaTable(Vivra::PixelFormat::RGB565);
    ASSERT_NE(a.nativeAlphaTable, nullptr);
    app.DropAllImageCaches();
    EXPECT_EQ(a.nativeAlphaTable, nullptr);
    EXPECT_EQ(app.RegisteredImages().size(), 2u);

    app.CreateMainWindow();
    Vivra::MemoryImage* c = new Vivra::MemoryImage(app);
    delete c;  // unregistering tells the display
    EXPECT_EQ(app.fakeDisplay->removedImageData, 1);
    app.ForgetImageOnDisplay(a);
    EXPECT_EQ(app.fakeDisplay->removedImageData, 2);
    EXPECT_EQ(app.DisplayFormat(), &app.fakeDisplay->pixelFormat);
    EXPECT_FALSE(app.Is3DActive());
    app.fakeDisplay->is3D = true;
    EXPECT_TRUE(app.Is3DActive());
    EXPECT_TRUE(app.IsAccelerated());
}

TEST(AppImages, GetImageDecodesAFile)
{
    testing_support::TempDir dir;
    ImageLib::Image picture(2, 1);
    // The first pixel is opaque and the second has alpha 0x80; that one pixel is enough to set
    // hasTranslucent.
    picture.bits[0] = 0xFF112233;
    picture.bits[1] = 0x80445566;
    const std::string path = dir / "p.png";
    ASSERT_TRUE(ImageLib::WritePngImage(path, &picture));
    Trace trace;
    TestApp app(trace);
    std::unique_ptr<Vivra::MemoryImage> image(app.GetImage(path, true));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->filePath, path);
    EXPECT_EQ(image->Width(), 2);
    EXPECT_EQ(image->Pixels()[1], 0x80445566u);
    EXPECT_TRUE(image->hasTranslucent);  // committed

    // The signature is that of a PNG but no valid chunk follows, so decoding fails and GetImage
    // returns null instead of a half-filled image.
    testing_support::write_bytes(dir / "bad.png", "\x89PNG\r\n\x1a\n truncated");
    EXPECT_EQ(app.GetImage(dir / "bad.png", false), nullptr);
}

TEST(AppImages, Clipboard)
{
    Trace trace;
    TestApp app(trace);
    app.CopyToClipboard("copied text");
    EXPECT_EQ(app.GetClipboardText(), "copied text");
    // While a demo plays, the clipboard reads as empty and a copy is dropped. The text copied
    // earlier survives, as the last check shows.
    app.playingDemo = true;
    EXPECT_EQ(app.GetClipboardText(), "");
    app.CopyToClipboard("ignored");
    app.playingDemo = false;
    EXPECT_EQ(app.GetClipboardText(), "copied text");
}

} // namespace shared_images_test
