/*
 * Checks the two ways a SharedImageHandle can hold an image: through a SharedImageRecord, whose
 * refCount follows the handles, or as a plain pointer that Release deletes when ownsImage is set.
 * When a record's count reaches zero, the current image services are asked for a sweep, which is
 * why the fixture installs its own. Records and shared images live on the stack, declared before
 * their handles, so the handles are destroyed first.
 */
#include "engine/images/ImageServices.h"
#include "engine/images/MemoryImage.h"
#include "engine/images/SharedImage.h"

#include <gtest/gtest.h>

namespace shared_image_test {

namespace {

using Vivra::BasicImageServices;
using Vivra::ImageServices;
using Vivra::MemoryImage;
using Vivra::SharedImageHandle;
using Vivra::SharedImageRecord;

// Makes its own services current for the test and counts deletions.
class SharedHandles : public ::testing::Test {
protected:
    void SetUp() override { ImageServices::SetCurrent(&services); }
    // Clears the current pointer while the services member still exists, so it never dangles
    // between tests.
    void TearDown() override { ImageServices::SetCurrent(nullptr); }

    struct CountedImage : MemoryImage {
        explicit CountedImage(ImageServices& s, int* deleted) : MemoryImage(s), m_deleted(deleted) {}
        ~CountedImage() override { ++*m_deleted; }
        // Points at the fixture's counter, which can still be read once the image is gone.
        int* m_deleted;
    };

    BasicImageServices services;
    int deleted = 0;
};

TEST_F(SharedHandles, CountReachesZeroAndAsksForOneSweep)
{
    MemoryImage image(services);
    SharedImageRecord record;
    record.image = &image;
    {
        SharedImageHandle first(&record);
        SharedImageHandle second(first);
        EXPECT_EQ(record.refCount.load(), 2);
        EXPECT_EQ(second.Get(), &image);
        EXPECT_EQ(second.SharedPart(), &image);
        // The count goes 2 to 1 here and 1 to 0 when second leaves the block; first, already
        // empty, must not subtract again.
        first.Release();
        EXPECT_EQ(record.refCount.load(), 1);
        EXPECT_FALSE(services.SweepSharedImagesWanted());
        EXPECT_EQ(first.Get(), nullptr);
    }
    EXPECT_EQ(record.refCount.load(), 0);
    EXPECT_TRUE(services.SweepSharedImagesWanted());
}

TEST_F(SharedHandles, CopyOfAnOwningHandleNeverDeletes)
{
    auto* image = new CountedImage(services, &deleted);
    SharedImageHandle owner;
    owner = image;
    owner.ownsImage = true;
    {
        // The copy only borrows the pointer, so its end leaves the image to owner.
        SharedImageHandle copy(owner);
        EXPECT_FALSE(copy.ownsImage);
        EXPECT_EQ(copy.Get(), image);
        EXPECT_EQ(copy.SharedPart(), nullptr);
    }
    EXPECT_EQ(deleted, 0);
    owner.Release();
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(owner.Get(), nullptr);
    EXPECT_TRUE(owner.ownsImage);  // Release leaves the flag alone
}

TEST_F(SharedHandles, AssignmentTakesTheRecordButNotTheOwnImage)
{
    MemoryImage own(services);
    SharedImageHandle source;
    source = &own;
    SharedImageHandle target;
    target = source;
    EXPECT_EQ(target.Get(), nullptr);

    MemoryImage shared(services);
    SharedImageRecord record;
    record.image = &shared;
    SharedImageHandle withRecord(&record);
    SharedImageHandle other;
    other = &own;
    other = withRecord;
    EXPECT_EQ(other.Get(), &shared);
    EXPECT_EQ(record.refCount.load(), 2);
    // The cast selects the record assignment; a bare nullptr could also mean an image pointer.
    other = static_cast<SharedImageRecord*>(nullptr);
    EXPECT_EQ(other.Get(), nullptr);
    EXPECT_EQ(record.refCount.load(), 1);
}

TEST_F(SharedHandles, AssigningWhatIsAlreadyHeldKeepsIt)
{
    auto* image = new CountedImage(services, &deleted);
    SharedImageHandle handle;
    handle = image;
    handle.ownsImage = true;

    SharedImageHandle& alias = handle;
    // Releasing before the self-check would delete the owned image and leave a dangling pointer.
    handle = alias;
    EXPECT_EQ(handle.Get(), image);
    handle = image;
    EXPECT_EQ(handle.Get(), image);
    EXPECT_EQ(deleted, 0);

    MemoryImage shared(services);
    SharedImageRecord record;
    record.image = &shared;
    SharedImageHandle counted(&record);
    // Releasing first would take the count from 1 to 0 and request a sweep, even if it then
    // returned to 1.
    counted = &record;
    EXPECT_EQ(record.refCount.load(), 1);
    EXPECT_FALSE(services.SweepSharedImagesWanted());

    // A single deletion here shows that ownsImage survived both assignments.
    handle.Release();
    EXPECT_EQ(deleted, 1);
}

} // namespace

} // namespace shared_image_test
