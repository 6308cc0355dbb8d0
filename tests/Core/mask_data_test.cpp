/*
 * Exercises masks, alpha pictures cut out of a source picture, from painting to file and back. A
 * mask is attached to an ObjsDataReader, expanded to the whole source, painted in level
 * coordinates and shrunk again to the rectangle around its painted bits. Rectangle, bits and
 * picture have to stay in step with the presentation that the reader's data holds under the mask's
 * name. Painting needs the expanded state, while the file holds the shrunk one. The fixture
 * supplies a temporary current folder and a loader that serves pictures from memory.
 */
#include "Core/mask_data.h"

#include "Core/objs_data_reader.h"
#include "Core/settings.h"
#include "engine/images/MemoryImage.h"
#include "logic/settings.h"
#include "nelvo/io/factory.h"
#include "nelvo/io/fstream.h"
#include "nelvo/io/shared.h"
#include "support/config_guard.h"
#include "support/files.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "support/test_image_loader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace mask_data_test {

using nelvo::brannoc::core::MaskData;
using nelvo::brannoc::core::ObjsDataReader;
using nelvo::brannoc::logic::ObjsDataManager;
using nelvo::brannoc::logic::PresentationData;
using nelvo::math::Vector2f;
using testing::HasSubstr;
using testing_support::TempDir;
using testing_support::TestImageLoader;

namespace {

using Bytes = std::vector<std::uint8_t>;

const std::string mask_file = ObjsDataReader::mask_data_path;

// The source picture: 6 × 4, opaque, each pixel's colour telling where it is.
std::uint32_t vase_pixel(int x, int y)
{
    // Red is 16 × x and green 16 × y, so pixel (4, 3) is 0xFF403033 and a picture cut from the
    // wrong place shows it.
    return 0xFF000000u | (std::uint32_t(x * 16) << 16) | (std::uint32_t(y * 16) << 8) | 0x33u;
}

// Runs a test inside a fresh current folder that holds "data/logic/objects",
// with the object pictures served from memory below "pics".
class Masks : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(getcwd(m_previous, sizeof m_previous), nullptr);
        std::filesystem::create_directories(dir / "data/logic/objects");
        // The mask file's path is relative: from here on reading and writing it stays inside the
        // temporary folder. If the change fails, the assertion keeps the test body from running.
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        config.set("data/@objects_images_folder", "pics", nelvo::brannoc::core::objects_images_folder);
        loader->add("pics/vase.png", [] { return testing_support::make_image(6, 4, vase_pixel); });
    }
    void TearDown() override
    {
        // Goes back before the members are destroyed, so the temporary folder is no longer the
        // current one when dir goes away.
        ASSERT_EQ(chdir(m_previous), 0);
    }

    // A new mask of the vase whose source picture stands at (100.7, 200.2):
    // level point (100 + x, 200 + y) is pixel (x, y).
    std::shared_ptr<MaskData> new_mask(ObjsDataReader& reader)
    {
        auto mask = std::make_shared<MaskData>(reader.unique_mask_name("vase"), Vector2f(130, 250),
                                               "vase.png", Vector2f(100.7f, 200.2f));
        // After this and add_mask the mask knows its source's size and has a presentation in the
        // reader's data, but its bits stay empty until expand is called.
        mask->attach(reader);
        reader.add_mask(mask);
        return mask;
    }

    testing_support::ConfigGuard config;
    TempDir dir;
    std::shared_ptr<TestImageLoader> loader = std::make_shared<TestImageLoader>();

private:
    char m_previous[4096] = {};
};

struct Rect {
    std::int32_t x, y;
    std::uint32_t w, h;
    bool operator==(const Rect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

Rect rect_of(const MaskData& mask)
{
    return {mask.rect_x(), mask.rect_y(), mask.rect_width(), mask.rect_height()};
}

// Stands in the same namespace as Rect so that GoogleTest finds it and prints the numbers of a
// failed comparison.
std::ostream& operator<<(std::ostream& out, const Rect& r)
{
    return out << "(" << r.x << ", " << r.y << ", " << r.w << " x " << r.h << ")";
}

// Returns a copy, so a caller can hold the bounds while later painting changes them. A name
// without a presentation makes at throw.
PresentationData::Bounds bounds_of(ObjsDataReader& reader, const std::string& name)
{
    return reader.data()->presentations.at(name)->bounds;
}

} // namespace

TEST_F(Masks, AnEditorMaskRoundTripsThroughTheFile)
{
    {
        ObjsDataReader reader(loader);
        auto mask = new_mask(reader);
        ASSERT_EQ(mask->name(), "mask_vase_0");
        EXPECT_EQ(mask->source_width(), 6u);
        EXPECT_EQ(mask->source_height(), 4u);
        mask->expand();
        ObjsDataManager descriptions(reader.data());
        // Painting drops the fraction of the source's position: level (102, 201) less (100, 200)
        // is pixel (2, 1), and (104, 203) is (4, 3). The junction point checked below keeps the
        // fraction.
        mask->paint(descriptions, {102, 201}, 200, MaskData::raise);
        mask->paint(descriptions, {104, 203}, 90, MaskData::raise);
        reader.write_mask_data();
    }

    ObjsDataReader reader(loader);
    reader.read_mask_data();
    const auto mask = reader.find_mask("mask_vase_0");
    ASSERT_TRUE(mask);
    // The two painted pixels span columns 2 to 4 and rows 1 to 3. Bits run row by row, so (4, 3)
    // is at (4 − 2) + (3 − 1) × 3 = 8.
    EXPECT_EQ(rect_of(*mask), (Rect{2, 1, 3, 3}));
    EXPECT_EQ(mask->bits(), (Bytes{200, 0, 0, 0, 0, 0, 0, 0, 90}));
    EXPECT_EQ(mask->junction_point(), Vector2f(130, 250));
    // The presentation's junction point is the mask's less the rectangle's
    // corner in the level: 130 − (100.7 + 2), 250 − (200.2 + 1).
    ObjsDataManager descriptions(reader.data());
    const auto presentation = descriptions.presentation_data("mask_vase_0");
    ASSERT_TRUE(presentation);
    EXPECT_FLOAT_EQ(presentation->junction_point.x, 27.3f);
    EXPECT_FLOAT_EQ(presentation->junction_point.y, 48.8f);
    const auto obj = descriptions.obj_data("mask_vase_0");
    ASSERT_TRUE(obj);
    EXPECT_EQ(obj->kind, nelvo::brannoc::logic::ObjData::kind_static);
    EXPECT_EQ(obj->main_presentation(), "mask_vase_0");

    // The picture: the rectangle of the source with the bits as alpha, and
    // it is what the object picture of the mask's name is.
    const auto image = mask->image();
    ASSERT_TRUE(image);
    ASSERT_EQ(image->Width(), 3);
    ASSERT_EQ(image->Height(), 3);
    EXPECT_EQ(image->Pixels()[0] >> 24, 200u);
    EXPECT_EQ(image->Pixels()[8] >> 24, 90u);
    EXPECT_EQ(image->Pixels()[4] >> 24, 0u);
    // Drawn from source pixel (4, 3) (the blit may round a channel down by one).
    for (int shift : {0, 8, 16}) {
        const int got = int(image->Pixels()[8] >> shift & 0xFF);
        const int want = int(vase_pixel(4, 3) >> shift & 0xFF);
        EXPECT_NEAR(got, want, 1) << shift;
    }
    // The mask's own picture is handed out as the same object, and the count of 0 shows that the
    // loader was not even asked for a file of that name.
    EXPECT_EQ(reader.load_obj_image("mask_vase_0", false), std::shared_ptr<Vivra::Image>(image));
    EXPECT_EQ(loader->loads("pics/mask_vase_0"), 0);
    // The source was loaded without the loader keeping it.
    EXPECT_FALSE(loader->cached("pics/vase.png"));
}

TEST_F(Masks, ShrinkingAnUnpaintedMaskLeavesTheEmptyRectangleAtTheFarCorner)
{
    ObjsDataReader reader(loader);
    auto mask = new_mask(reader);
    mask->expand();
    EXPECT_EQ(rect_of(*mask), (Rect{0, 0, 6, 4}));
    EXPECT_EQ(mask->bits(), Bytes(24, 0));
    mask->shrink();
    // With no bit set the corner ends up at the source's size, (6, 4), and width and height are 0.
    // The picture still exists, with width 0.
    EXPECT_EQ(rect_of(*mask), (Rect{6, 4, 0, 0}));
    EXPECT_TRUE(mask->bits().empty());
    ASSERT_TRUE(mask->image());
    EXPECT_EQ(mask->image()->Width(), 0);
    const Vector2f junction = reader.data()->presentations.at(mask->name())->junction_point;
    // The junction point follows the corner even for an empty rectangle: 130 − 106.7 = 23.3 and
    // 250 − 204.2 = 45.8.
    EXPECT_FLOAT_EQ(junction.x, 130 - (100.7f + 6));
    EXPECT_FLOAT_EQ(junction.y, 250 - (200.2f + 4));
}

TEST_F(Masks, ExpandingThenShrinkingGivesTheSameMaskBack)
{
    ObjsDataReader reader(loader);
    auto mask = new_mask(reader);
    ObjsDataManager descriptions(reader.data());
    mask->expand();
    mask->paint(descriptions, {101, 202}, 7, MaskData::raise);
    mask->paint(descriptions, {103, 201}, 255, MaskData::raise);
    mask->paint(descriptions, {103, 202}, 1, MaskData::raise);
    mask->shrink();
    const Rect rect = rect_of(*mask);
    const Bytes bits = mask->bits();
    EXPECT_EQ(rect, (Rect{1, 1, 3, 2}));
    EXPECT_EQ(bits, (Bytes{0, 0, 255, 7, 0, 1}));
    mask->expand();
    mask->shrink();
    EXPECT_EQ(rect_of(*mask), rect);
    EXPECT_EQ(mask->bits(), bits);
}

TEST_F(Masks, PaintingChangesOnlyWhatItMayAndGrowsTheBounds)
{
    ObjsDataReader reader(loader);
    auto mask = new_mask(reader);
    ObjsDataManager descriptions(reader.data());
    const std::string name = mask->name();
    EXPECT_TRUE(bounds_of(reader, name).empty());

    // Not expanded: the picture is smaller than the source, nothing is painted.
    mask->paint(descriptions, {102, 201}, 50, MaskData::raise);
    EXPECT_TRUE(mask->bits().empty());
    EXPECT_TRUE(bounds_of(reader, name).empty());

    mask->expand();
    mask->paint(descriptions, {102, 201}, 200, MaskData::raise);
    PresentationData::Bounds first = bounds_of(reader, name);
    // Right and bottom are one past the last painted pixel: pixel (2, 1) alone gives 2, 1, 3, 2.
    EXPECT_EQ(std::vector<int>({first.left, first.top, first.right, first.bottom}),
              std::vector<int>({2, 1, 3, 2}));

    struct Case {
        const char* what;
        nelvo::math::Vector2<int> point;
        std::uint8_t value;
        int mode;
    };
    // The source covers level columns 100 to 105 and rows 200 to 203, and the first four points
    // lie one step outside. Raise writes only a greater value and lower only a smaller one; pixel
    // (2, 1) holds 200 throughout.
    const Case unchanged[] = {
        {"left of the source", {99, 201}, 255, MaskData::raise},
        {"right of the source", {106, 201}, 255, MaskData::raise},
        {"above the source", {102, 199}, 255, MaskData::raise},
        {"below the source", {102, 204}, 255, MaskData::raise},
        {"raise to a lower value", {102, 201}, 150, MaskData::raise},
        {"raise to the same value", {102, 201}, 200, MaskData::raise},
        {"lower to a higher value", {102, 201}, 250, MaskData::lower},
        {"lower to the same value", {102, 201}, 200, MaskData::lower},
        {"lower an unpainted pixel", {103, 201}, 0, MaskData::lower},
        {"an unknown mode", {103, 202}, 90, 2},
    };
    const Bytes before = mask->bits();
    for (const Case& c : unchanged) {
        mask->paint(descriptions, c.point, c.value, c.mode);
        EXPECT_EQ(mask->bits(), before) << c.what;
        const PresentationData::Bounds now = bounds_of(reader, name);
        EXPECT_EQ(std::vector<int>({now.left, now.top, now.right, now.bottom}),
                  std::vector<int>({2, 1, 3, 2}))
            << c.what;
    }

    // Lowering changes both the bit and the picture's alpha. Index 2 + 1 × 6 = 8 counts with the
    // full source width, as the mask is still expanded.
    mask->paint(descriptions, {102, 201}, 60, MaskData::lower);
    EXPECT_EQ(mask->bits()[2 + 1 * 6], 60);
    EXPECT_EQ(mask->image()->Pixels()[2 + 1 * 6] >> 24, 60u);
    // (105, 203) is pixel (5, 3). The bounds widen to hold both pixels: right becomes 5 + 1 = 6
    // and bottom 3 + 1 = 4, while left and top stay.
    mask->paint(descriptions, {105, 203}, 9, MaskData::raise);
    const PresentationData::Bounds grown = bounds_of(reader, name);
    EXPECT_EQ(std::vector<int>({grown.left, grown.top, grown.right, grown.bottom}),
              std::vector<int>({2, 1, 6, 4}));
}

TEST_F(Masks, UniqueNamesSkipObjectsAndPresentations)
{
    ObjsDataReader reader(loader);
    // One name is taken by an object and the other by a presentation alone, so a search that
    // looked in just one of the maps would return a name in use.
    reader.data()->objects["mask_vase_0"] = std::make_shared<nelvo::brannoc::logic::StaticObjData>();
    reader.data()->presentations["mask_vase_1"] = std::make_shared<PresentationData>();
    EXPECT_EQ(reader.unique_mask_name("vase"), "mask_vase_2");
    EXPECT_EQ(reader.unique_mask_name("cup"), "mask_cup_0");
}

TEST_F(Masks, AMaskIsKeptUnderItsOwnNameNotTheKeyBeforeIt)
{
    EXPECT_NE(nelvo::find_factory(MaskData::type_name), nullptr);
    {
        nelvo::io::OFStream out(mask_file.c_str());
        auto mask = std::make_shared<MaskData>("mask_a", Vector2f(1, 2), "vase.png", Vector2f(0, 0));
        // Writes the file by hand: a zero byte, the count of 1, then a key and its mask. The key
        // differs from the mask's name, and the name has to win.
        out << std::uint8_t(0) << std::uint32_t(1) << std::string("another_key") << mask;
        out.close();
    }
    ObjsDataReader reader(loader);
    reader.data()->objects["stale"] = std::make_shared<nelvo::brannoc::logic::StaticObjData>();
    reader.add_mask(std::make_shared<MaskData>("stale", Vector2f(), "vase.png", Vector2f()));
    reader.read_mask_data();
    EXPECT_TRUE(reader.find_mask("mask_a"));
    EXPECT_FALSE(reader.find_mask("another_key"));
    EXPECT_FALSE(reader.find_mask("stale"));  // reading replaces every mask
    EXPECT_EQ(reader.masks().size(), 1u);
    EXPECT_EQ(reader.find_mask("mask_a")->reader(), &reader);
    reader.remove_mask("mask_a");
    EXPECT_TRUE(reader.masks().empty());

    // Without the file the map empties.
    reader.add_mask(std::make_shared<MaskData>("mask_b", Vector2f(), "vase.png", Vector2f()));
    std::filesystem::remove(dir / mask_file);
    reader.read_mask_data();
    EXPECT_TRUE(reader.masks().empty());
}

TEST_F(Masks, ADamagedFileFailsWithAStreamErrorThatNamesIt)
{
    {
        ObjsDataReader reader(loader);
        auto mask = new_mask(reader);
        mask->expand();
        ObjsDataManager descriptions(reader.data());
        mask->paint(descriptions, {102, 201}, 5, MaskData::raise);
        mask->paint(descriptions, {103, 201}, 6, MaskData::raise);
        reader.write_mask_data();
    }
    const std::string good = testing_support::read_bytes(dir / mask_file);

    // Each call puts the bytes in the file's place and reads them with a new reader. Only
    // nelvo::io::Failure is caught, so an error of another kind makes the test fail.
    auto failure_of = [&](const std::string& bytes) -> std::string {
        testing_support::write_bytes(dir / mask_file, bytes);
        ObjsDataReader reader(loader);
        try {
            reader.read_mask_data();
        } catch (const nelvo::io::Failure& error) {
            return error.what();
        }
        return "(nothing thrown)";
    };
    EXPECT_EQ(failure_of(good.substr(0, good.size() - 5)),
              "i/o error ('data/logic/objects/mask_data.dat')");

    // The bits 5, 6 of the 2 × 1 rectangle, then its corner and size: a
    // width of 3 leaves the rectangle one byte short.
    const std::string bits("\x02\0\0\0\x05\x06", 6);
    const std::size_t at = good.find(bits);
    ASSERT_NE(at, std::string::npos);
    std::string wide = good;
    // Past the 6 bytes of count and bits come x and y with 4 bytes each, so the low byte of the
    // width is at offset 14. The assertion stops the test if the layout has moved.
    ASSERT_EQ(wide[at + 6 + 8], '\x02');
    wide[at + 6 + 8] = '\x03';
    testing_support::LogCapture log(dir / "log.txt");
    EXPECT_THAT(failure_of(wide), HasSubstr("mask_data.dat"));
    EXPECT_THAT(log.text(), HasSubstr("2 bits for a 3 x 1 rectangle"));
    EXPECT_EQ(failure_of(good), "(nothing thrown)");
}

TEST_F(Masks, AMaskWhoseSourceIsGoneIsStillAnObjectAndIsWrittenBackUnchanged)
{
    {
        ObjsDataReader reader(loader);
        auto mask = new_mask(reader);
        mask->expand();
        ObjsDataManager descriptions(reader.data());
        mask->paint(descriptions, {104, 202}, 77, MaskData::raise);
        reader.write_mask_data();
    }
    const std::string written = testing_support::read_bytes(dir / mask_file);

    testing_support::LogCapture log(dir / "log.txt");
    auto empty_loader = std::make_shared<TestImageLoader>();
    {
        ObjsDataReader reader(empty_loader);
        reader.read_mask_data();
        const auto mask = reader.find_mask("mask_vase_0");
        ASSERT_TRUE(mask);
        EXPECT_TRUE(reader.data()->objects.count("mask_vase_0"));
        EXPECT_TRUE(reader.data()->presentations.count("mask_vase_0"));
        EXPECT_EQ(rect_of(*mask), (Rect{4, 2, 1, 1}));
        EXPECT_EQ(mask->bits(), Bytes{77});
        EXPECT_FALSE(mask->image());
        EXPECT_FALSE(reader.load_obj_image("mask_vase_0", false));
        // There is no source picture to grow to, so the rectangle and its bits stay and the
        // painted pixel is not lost.
        reader.expand_masks();
        EXPECT_EQ(rect_of(*mask), (Rect{4, 2, 1, 1}));
        // Removing the file first makes sure that the comparison at the end sees newly written
        // bytes and not the old file.
        std::filesystem::remove(dir / mask_file);
        reader.write_mask_data();
    }
    EXPECT_THAT(log.text(), HasSubstr("Mask 'mask_vase_0': its source picture 'vase.png'"));
    EXPECT_EQ(testing_support::read_bytes(dir / mask_file), written);
}

TEST_F(Masks, TheReaderWritesTheMasksAtItsEndOnlyWhenCheating)
{
    {
        ObjsDataReader reader(loader);
        // Cheating is not set yet, so the end of this reader leaves the folder without a mask
        // file.
        new_mask(reader);
    }
    EXPECT_FALSE(testing_support::path_exists(dir / mask_file));

    config.set("debug/@cheating", true, nelvo::brannoc::logic::cheating);
    {
        ObjsDataReader reader(loader);
        new_mask(reader);
    }
    EXPECT_TRUE(testing_support::path_exists(dir / mask_file));

    // A file that cannot be written is logged; the program goes on.
    std::filesystem::remove_all(dir / "data");
    // With the data folder gone the file cannot be created. The attempt comes at the end of the
    // reader's life, so the error has to stop in the log there instead of leaving as an exception.
    // The log lies outside data and is opened after the removal.
    testing_support::LogCapture log(dir / "log.txt");
    {
        ObjsDataReader reader(loader);
        new_mask(reader);
    }
    EXPECT_THAT(log.text(), HasSubstr("The masks were not saved"));
    EXPECT_FALSE(testing_support::path_exists(dir / mask_file));
}

} // namespace mask_data_test
