/*
 * Checks how object, shadow, icon, part and contour pictures are found, made, kept and let go.
 * Each test gives a TestImageLoader its pictures by path, hands it to an ObjsDataReader and asks
 * for pictures by name; two tests put an ObjImagesCache in front of both. The loader's load counts
 * and kept pictures show whether an answer came from a file or from memory. As the object and
 * contour tests show, true as the last argument of a picture call means that a newly made picture
 * is not kept. The folder and contour settings steer the reader, so they are set before it is
 * asked.
 */
#include "Core/mask_data.h"
#include "Core/obj_images_cache.h"
#include "Core/objs_data_reader.h"
#include "Core/settings.h"
#include "engine/images/MemoryImage.h"
#include "support/config_guard.h"
#include "support/content_warnings_guard.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "support/test_image_loader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace obj_images_test {

using nelvo::brannoc::core::MaskData;
using nelvo::brannoc::core::ObjImagesCache;
using nelvo::brannoc::core::ObjsDataReader;
using nelvo::brannoc::logic::ImageType;
using nelvo::brannoc::logic::ObjsDataManager;
using nelvo::math::Vector2f;
using testing::HasSubstr;
using testing_support::TempDir;
using testing_support::TestImageLoader;

namespace {

using ImagePtr = std::shared_ptr<Vivra::Image>;

const std::string fixture_folder = std::string(BRANNOC_TEST_DATA) + "/objects";

// The pictures live below "pics"; the contour is 2 pixels wide and red
// unless a test says otherwise.
class Pictures : public ::testing::Test {
protected:
    // The images folder is the bare relative name "pics", so the paths registered with the loader
    // must start with "pics/" to be found through the reader.
    void SetUp() override
    {
        using namespace nelvo::brannoc::core;
        config.set("data/@objects_folder", fixture_folder, objects_folder);
        config.set("data/@objects_images_folder", "pics", objects_images_folder);
        // The text has a blank before the 0 and a letter where blue should be. It still has to
        // give 255, 0, 0, which the contour test checks through the pixel's FF0000.
        config.set("game/@contour_color", "255; 0;x", contour_color);
        config.set("game/@contour_width", 2, contour_width);
    }

    // A 3 × 2 picture, opaque in its middle column only.
    static ImagePtr small_picture()
    {
        // The clear columns carry the same colour as the opaque one and differ in alpha alone, so
        // a contour comes out right only if it is judged by alpha.
        return testing_support::make_image(3, 2, [](int x, int) {
            return x == 1 ? 0xFF102030u : 0x00102030u;
        });
    }

    // Holds the changed settings for the life of the fixture, so one test's folders and contour
    // values do not reach the next.
    testing_support::ConfigGuard config;
    std::shared_ptr<TestImageLoader> loader = std::make_shared<TestImageLoader>();
};

} // namespace

TEST_F(Pictures, ObjectAndShadowPicturesLoadBelowTheirFolders)
{
    // The same small picture stands in both folders under different names, so a hit or a miss
    // tells which folder was searched.
    loader->add("pics/cup.png", small_picture);
    loader->add("pics/shadows/round.png", small_picture);
    ObjsDataReader reader(loader);

    const ImagePtr cup = reader.load_obj_image("cup.png", true);
    ASSERT_TRUE(cup);
    EXPECT_FALSE(loader->cached("pics/cup.png"));
    // Both asks keep the picture, so they must give the same object. With the unkept load before
    // them that makes two loads in all: one for the first ask, one for this pair.
    EXPECT_EQ(reader.load_obj_image("cup.png", false), reader.load_obj_image("cup.png", false));
    EXPECT_TRUE(loader->cached("pics/cup.png"));
    EXPECT_EQ(loader->loads("pics/cup.png"), 2);

    EXPECT_TRUE(reader.load_shadow_image("round.png", true));
    // cup.png exists among the object pictures but not below shadows; a shadow ask must not fall
    // back to the object folder.
    EXPECT_FALSE(reader.load_shadow_image("cup.png", true));
    EXPECT_FALSE(reader.load_obj_image("missing.png", false));

    // Without a loader nothing loads; a loader set later serves.
    ObjsDataReader bare;
    EXPECT_FALSE(bare.load_obj_image("cup.png", true));
    bare.set_image_loader(loader);
    EXPECT_TRUE(bare.load_obj_image("cup.png", true));
}

// An object, shadow or icon picture that is not there leaves its object
// unseen; the log names the file, once however often it is asked for.
TEST_F(Pictures, APictureThatDoesNotLoadIsLoggedOnceByName)
{
    testing_support::ContentWarningsGuard forget;
    loader->add("pics/cup.png", small_picture);
    ObjsDataReader reader(loader);
    TempDir dir;
    testing_support::LogCapture log(dir / "log.txt");
    EXPECT_TRUE(reader.load_obj_image("cup.png", true));
    // Nine failing asks for three files. The flag for vase.png changes after the first round, so
    // the single log line must hold for kept and unkept asks alike.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(reader.load_obj_image("vase.png", i == 0));
        EXPECT_FALSE(reader.load_shadow_image("round.png", true));
        EXPECT_FALSE(reader.presentation_image("cup.png", ImageType::icon, true));
    }
    const struct {
        const char* file;
        const char* consequence;
    } logged[] = {
        {"pics/vase.png", "an object showing it is left out of the level (not drawn, cannot be clicked)"},
        {"pics/shadows/round.png", "it is not drawn"},
        {"pics/Representations/Icons/cup.png", "it is not drawn"},
    };
    for (const auto& line : logged) {
        const std::string text = std::string("The picture '") + line.file + "' cannot be loaded: " + line.consequence;
        EXPECT_EQ(log.count(text), 1u) << log.text();
    }
    // The object cup.png loaded, so it must not be named. The "pics/" in front keeps this text
    // from matching the icon's line, which ends in Icons/cup.png.
    EXPECT_EQ(log.count("pics/cup.png'"), 0u) << log.text();
}

TEST_F(Pictures, NamesThatLeaveThePicturesFolderLoadNothing)
{
    // This loader would answer any path, so an empty result can only come from the reader turning
    // the name down before it asks.
    loader->serve_any([](const std::string&) { return small_picture(); });
    ObjsDataReader reader(loader);
    TempDir dir;
    testing_support::LogCapture log(dir / "log.txt");
    // The names climb directly, start at a root with either slash, or go down one folder and up
    // two, as in "a/../../b.png". Backslashes count as separators here too.
    const char* names[] = {"../secret.png",   "/etc/passwd",         "\\root.png",
                           "a/../../b.png",   "icons\\..\\..\\x.png", ".."};
    for (const char* name : names) {
        EXPECT_FALSE(reader.load_obj_image(name, true)) << name;
        EXPECT_FALSE(reader.load_shadow_image(name, true)) << name;
        EXPECT_FALSE(reader.presentation_image(name, ImageType::icon, true)) << name;
        EXPECT_FALSE(reader.presentation_image(name, ImageType::part, true)) << name;
        EXPECT_THAT(log.text(), HasSubstr("Picture '" + std::string(name) + "' is not loaded"));
    }
    // The count proves that the loader was not even asked; an empty result alone would not show
    // that.
    EXPECT_EQ(loader->total_loads(), 0);
    // Dots that are not a whole ".." component are ordinary names.
    EXPECT_TRUE(reader.load_obj_image("a..b/..c.png", true));
    EXPECT_TRUE(reader.load_obj_image("sub/./d.png", true));
}

TEST_F(Pictures, AMasksNameGivesTheMaskPicture)
{
    TempDir dir;
    loader->add("pics/vase.png", small_picture);
    ObjsDataReader reader(loader);
    // The mask has its own name, mask_vase_0, and takes its picture from vase.png. It is attached
    // to the reader and expanded before it is added, so its image is ready when the reader is
    // asked for that name.
    auto mask = std::make_shared<MaskData>("mask_vase_0", Vector2f(), "vase.png", Vector2f());
    mask->attach(reader);
    mask->expand();
    reader.add_mask(mask);
    // Checked first because two empty pointers would also compare equal in the next step.
    ASSERT_TRUE(mask->image());
    EXPECT_EQ(reader.load_obj_image("mask_vase_0", false), ImagePtr(mask->image()));
    // The name was answered from the added mask, without looking for a file called mask_vase_0.
    EXPECT_EQ(loader->loads("pics/mask_vase_0"), 0);
}

TEST_F(Pictures, IconsAndPartsFollowTheFilesAndContoursAlwaysExist)
{
    loader->add("pics/Representations/Icons/cup.png", small_picture);
    loader->add("pics/Representations/Parts/handle.png", small_picture);
    ObjsDataReader reader(loader);
    // The manager works on the reader's data, and its questions about pictures are answered from
    // the files the reader can load.
    ObjsDataManager descriptions(reader.data());
    EXPECT_TRUE(descriptions.image_exists("cup.png", ImageType::icon));
    EXPECT_FALSE(descriptions.image_exists("cup.png", ImageType::part));
    EXPECT_TRUE(descriptions.image_exists("handle.png", ImageType::part));
    EXPECT_FALSE(descriptions.image_exists("handle.png", ImageType::icon));
    // A contour is made from the object picture and has no file of its own, so the answer is true
    // even for a name that has no picture.
    EXPECT_TRUE(descriptions.image_exists("nothing.png", ImageType::contour));
    // Asking whether a file exists keeps nothing in the loader's cache.
    EXPECT_FALSE(loader->cached("pics/Representations/Icons/cup.png"));
    EXPECT_EQ(reader.presentation_image("cup.png", ImageType::icon, false),
              reader.presentation_image("cup.png", ImageType::icon, false));
}

TEST_F(Pictures, TheContourIsGeneratedOnceAndKeptUnlessAskedNotTo)
{
    loader->add("pics/cup.png", small_picture);
    ObjsDataReader reader(loader);

    // The unkept ask has to come first. Once a contour is kept, an ask with true returns the kept
    // one, as the third call shows: the flag stops storing, not reusing.
    const ImagePtr fresh = reader.presentation_image("cup.png", ImageType::contour, true);
    const ImagePtr kept = reader.presentation_image("cup.png", ImageType::contour, false);
    ASSERT_TRUE(kept);
    EXPECT_NE(fresh, kept);
    EXPECT_EQ(reader.presentation_image("cup.png", ImageType::contour, true), kept);
    // The object picture was loaded once and the loader keeps it.
    EXPECT_EQ(loader->loads("pics/cup.png"), 1);
    EXPECT_TRUE(loader->cached("pics/cup.png"));

    // Width 2 around 3 × 2; the colour setting "255; 0;x" is red. Source
    // (0, 0), left of the opaque column, is result (2, 2): distance 1.
    auto* contour = dynamic_cast<Vivra::MemoryImage*>(kept.get());
    // The pixels can be read only through MemoryImage, so the cast must succeed before anything
    // below uses it. The sizes are 3 + 2 * 2 = 7 and 2 + 2 * 2 = 6.
    ASSERT_NE(contour, nullptr);
    ASSERT_EQ(contour->Width(), 7);
    ASSERT_EQ(contour->Height(), 6);
    EXPECT_EQ(contour->Pixels()[2 + 2 * 7], 0x7FFF0000u);

    // A name without a picture has an empty contour; a full read forgets
    // the kept ones.
    EXPECT_FALSE(reader.presentation_image("missing.png", ImageType::contour, false));
    // The full read needs the shadow list below the images folder, which "pics" does not have. The
    // setting points at the fixture's images for the read and goes back afterwards, so that
    // cup.png is found again.
    config.set("data/@objects_images_folder", fixture_folder + "/images",
               nelvo::brannoc::core::objects_images_folder);
    reader.read_all(false);
    config.set("data/@objects_images_folder", "pics", nelvo::brannoc::core::objects_images_folder);
    // The test still holds the old contour, so a new one cannot land at the same address and the
    // comparison is sound.
    EXPECT_NE(reader.presentation_image("cup.png", ImageType::contour, false), kept);
}

TEST_F(Pictures, TheCacheLoadsEachNameOnceAndRemembersFailures)
{
    loader->add("gui/fairy.png", small_picture);
    loader->add("pics/cup.png", small_picture);
    loader->add("pics/shadows/round.png", small_picture);
    ObjsDataReader reader(loader);
    ObjImagesCache cache(loader);

    EXPECT_FALSE(cache.image("gui/missing.png"));
    EXPECT_FALSE(cache.image("gui/missing.png"));
    // The second ask was answered from the remembered failure; the loader counts failed attempts
    // as well.
    EXPECT_EQ(loader->loads("gui/missing.png"), 1);
    const ImagePtr fairy = cache.image("gui/fairy.png");
    ASSERT_TRUE(fairy);
    EXPECT_EQ(cache.image("gui/fairy.png"), fairy);
    // The cache holds the picture itself and leaves no second copy in the loader.
    EXPECT_FALSE(loader->cached("gui/fairy.png"));

    // Object and shadow pictures come through the reader, once set.
    EXPECT_FALSE(cache.obj_image("cup.png"));
    cache.set_objs_data(&reader);
    // The empty answer given before the reader was set is not remembered as a failure, so the same
    // name loads now.
    const ImagePtr cup = cache.obj_image("cup.png");
    ASSERT_TRUE(cup);
    EXPECT_EQ(cache.obj_image("cup.png"), cup);
    EXPECT_EQ(loader->loads("pics/cup.png"), 1);
    EXPECT_TRUE(cache.shadow_image("round.png"));
    // Shadow names are kept apart from object names: cup.png was just found as an object, yet
    // fails here, and is tried once for two asks.
    EXPECT_FALSE(cache.shadow_image("cup.png"));
    EXPECT_FALSE(cache.shadow_image("cup.png"));
    EXPECT_EQ(loader->loads("pics/shadows/cup.png"), 1);
}

// Around the level editor: released pictures are let go and loaded again on
// the next ask; restoring loads every known name afresh, failures included.
TEST_F(Pictures, ReleasedPicturesComeBackOnTheNextAskAndRestoreReloadsEveryName)
{
    loader->add("gui/fairy.png", small_picture);
    loader->add("pics/cup.png", small_picture);
    loader->add("pics/shadows/round.png", small_picture);
    ObjsDataReader reader(loader);
    ObjImagesCache cache(loader);
    cache.set_objs_data(&reader);
    // Weak pointers watch the pictures without holding them, so expired() later proves that
    // neither the cache nor the loader kept one.
    std::weak_ptr<Vivra::Image> fairy = cache.image("gui/fairy.png");
    std::weak_ptr<Vivra::Image> cup = cache.obj_image("cup.png");
    std::weak_ptr<Vivra::Image> round = cache.shadow_image("round.png");
    EXPECT_FALSE(cache.image("gui/missing.png"));

    cache.release_images();
    EXPECT_TRUE(fairy.expired());
    EXPECT_TRUE(cup.expired());
    EXPECT_TRUE(round.expired());
    const ImagePtr again = cache.obj_image("cup.png");
    ASSERT_TRUE(again);
    EXPECT_EQ(cache.obj_image("cup.png"), again);
    // One load before the release and one after it; the ask in between the two counts was served
    // from the cache.
    EXPECT_EQ(loader->loads("pics/cup.png"), 2);

    // Names outlive the release: fairy.png was not asked for since, but is loaded again here.
    // cup.png goes from 2 loads to 3, the missing file from 1 to 2.
    cache.restore_images();
    EXPECT_EQ(loader->loads("gui/fairy.png"), 2);
    EXPECT_EQ(loader->loads("pics/cup.png"), 3);
    EXPECT_EQ(loader->loads("pics/shadows/round.png"), 2);
    EXPECT_EQ(loader->loads("gui/missing.png"), 2);
    EXPECT_NE(cache.obj_image("cup.png"), again);
    EXPECT_TRUE(cache.image("gui/fairy.png"));
    EXPECT_TRUE(cache.shadow_image("round.png"));
    // The asks after the restore add no loads, so the restored pictures were already in the cache.
    EXPECT_EQ(loader->loads("gui/fairy.png"), 2);
    EXPECT_EQ(loader->loads("pics/shadows/round.png"), 2);
}

// The level-loading worker makes the contours while the main thread asks for
// the same names and for other pictures.
TEST(ObjImagesThreads, AWorkerAndTheMainThreadShareOneContourPerName)
{
    testing_support::ConfigGuard config;
    config.set("data/@objects_folder", fixture_folder, nelvo::brannoc::core::objects_folder);
    config.set("data/@objects_images_folder", fixture_folder + "/images",
               nelvo::brannoc::core::objects_images_folder);
    config.reload(nelvo::brannoc::core::contour_width);
    config.reload(nelvo::brannoc::core::contour_color);

    auto loader = std::make_shared<TestImageLoader>();
    // Every picture is a disc whose size comes from its name.
    loader->serve_any([](const std::string& path) -> ImagePtr {
        // Sizes run from 6 to 12, as the remainder is 0 to 6.
        const int size = 6 + int(path.size() % 7);
        return testing_support::make_image(size, size, [size](int x, int y) {
            // Doubled coordinates keep the centre whole for odd sizes. With size 6, (3, 3) gives 0
            // < 36 and is opaque, while (0, 0) gives 72 and is clear.
            const int dx = 2 * x - size, dy = 2 * y - size;
            return dx * dx + dy * dy < size * size ? 0xFF404040u : 0u;
        });
    });
    ObjsDataReader reader(loader);
    reader.read_all(false);
    std::vector<std::string> names;
    // The names are copied out before the worker starts, so neither thread walks the reader's map.
    for (const auto& entry : reader.data()->presentations)
        names.push_back(entry.first);
    ASSERT_GE(names.size(), 10u);

    // Sized in advance, and each thread fills its own vector, so the results need no lock.
    std::vector<ImagePtr> from_worker(names.size());
    std::thread worker([&] {
        for (std::size_t i = 0; i < names.size(); ++i)
            from_worker[i] = reader.presentation_image(names[i], ImageType::contour, false);
    });
    std::vector<ImagePtr> from_main(names.size());
    // Runs backwards while the worker runs forwards, so the two meet on the way. The test before
    // the decrement ends the loop after index 0 without wrapping the unsigned counter.
    for (std::size_t i = names.size(); i-- > 0;) {
        from_main[i] = reader.presentation_image(names[i], ImageType::contour, false);
        reader.load_obj_image(names[i], false);
        reader.load_shadow_image(names[i], true);
        loader->image_file("gui/other_" + names[i], false);
    }
    // Must come before from_worker is read, as the worker writes to it until it ends.
    worker.join();

    for (std::size_t i = 0; i < names.size(); ++i) {
        ASSERT_TRUE(from_worker[i]) << names[i];
        EXPECT_EQ(from_worker[i], from_main[i]) << names[i];
        EXPECT_EQ(reader.presentation_image(names[i], ImageType::contour, true), from_main[i])
            << names[i];
        // One object picture per name stays in the loader.
        EXPECT_EQ(reader.load_obj_image(names[i], false),
                  loader->image_file(fixture_folder + "/images/" + names[i], false));
    }
}

} // namespace obj_images_test
