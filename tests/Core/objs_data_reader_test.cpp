/*
 * Checks how object descriptions, presentations, shadows and scalings are read from files into the
 * data of an ObjsDataReader and found again through an ObjsDataManager. Both work on the same
 * data, so a manager made before a read sees what the read brings. The folders come from two
 * settings, which a test points at the shared fixture or at a temporary folder before it reads.
 * Static, animated and compound lists are read from the objects folder and shadows from below the
 * images folder, while dynamic and further static objects come one at a time from a level's XML
 * paths.
 */
#include "Core/objs_data_reader.h"

#include "Core/settings.h"
#include "nelvo/brisko/xml_path_map.h"
#include "nelvo/io/fstream.h"
#include "support/config_guard.h"
#include "support/files.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace objs_data_reader_test {


using nelvo::brannoc::core::ObjsDataReader;
using nelvo::brannoc::logic::AnimatedObjData;
using nelvo::brannoc::logic::CompoundObjData;
using nelvo::brannoc::logic::DynamicObjData;
using nelvo::brannoc::logic::KeySet;
using nelvo::brannoc::logic::ObjData;
using nelvo::brannoc::logic::ObjsDataManager;
using nelvo::brannoc::logic::StaticObjData;
using nelvo::math::Vector2f;
using testing_support::TempDir;
using testing_support::write_bytes;

namespace {

using Names = std::vector<std::string>;

const std::string fixture_folder = std::string(BRANNOC_TEST_DATA) + "/objects";

// Builds the set from a plain list, so expected keys can be written in place; an empty list gives
// the empty set, which the key query takes as no condition.
KeySet keys(std::initializer_list<const char*> list)
{
    KeySet set;
    for (const char* key : list)
        set.add(key);
    return set;
}

// Keeps the order of the list, so a comparison with the result checks the sorting as well as the
// members.
Names names(const ObjsDataManager::ObjDataList& list)
{
    Names result;
    for (const auto& obj : list)
        result.push_back(obj->name);
    return result;
}

// Points both folder settings at the given folders until config goes.
void use_folders(testing_support::ConfigGuard& config, const std::string& objects, const std::string& images)
{
    config.set("data/@objects_folder", objects, nelvo::brannoc::core::objects_folder);
    config.set("data/@objects_images_folder", images, nelvo::brannoc::core::objects_images_folder);
}

// A description folder of the test's own; each file is an empty list unless
// the test gives it.
struct Folder {
    // The settings and the temporary folder live as long as this object, so it has to stay in
    // scope while the reader is used.
    testing_support::ConfigGuard config;
    TempDir dir;

    explicit Folder(const std::string& static_xml = "<objects/>",
                    const std::string& animated_xml = "<objects/>",
                    const std::string& compound_xml = "<objects/>",
                    const std::string& shadows_xml = "<objects/>")
    {
        // The shadow list is created too, because a full read fails without it. No scalings.dat is
        // written, as that file may be missing.
        std::filesystem::create_directories(dir / "images/shadows");
        write_bytes(dir / "Static.xml", static_xml);
        write_bytes(dir / "Animated.xml", animated_xml);
        write_bytes(dir / "Compound.xml", compound_xml);
        write_bytes(dir / "images/shadows/shadows.xml", shadows_xml);
        use_folders(config, dir.path(), dir / "images");
    }
};

// "scalings.dat": the stream header, a version byte, the count, then the pairs.
void write_scalings(const std::string& path,
                    const std::vector<std::pair<std::string, float>>& factors)
{
    nelvo::io::OFStream out(path.c_str());
    // The casts fix the types that go into the stream: one byte, then a 32-bit count, which tells
    // the reader how many pairs to expect.
    out << std::uint8_t(0) << static_cast<std::uint32_t>(factors.size());
    for (const auto& [name, factor] : factors)
        out << name << factor;
    out.close();
}

// Runs the action and returns the text of what it threw. The fixed text for no exception lets one
// comparison cover both outcomes; something not derived from std::exception passes through and
// fails the test.
std::string error_text(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(nothing thrown)";
}

// Reads the whole shared fixture before each test. The members depend on their order: descriptions
// is built from reader.data() and so must follow reader. It exists before SetUp reads anything and
// still sees the records, since the data is shared.
class FixtureDescriptions : public ::testing::Test {
protected:
    void SetUp() override
    {
        use_folders(config, fixture_folder, fixture_folder + "/images");
        reader.read_all(true);
    }

    testing_support::ConfigGuard config;
    ObjsDataReader reader;
    ObjsDataManager descriptions{reader.data()};
};

} // namespace

TEST_F(FixtureDescriptions, QueriesListNamesInByteOrder)
{
    // A dynamic description, as a level adds it: never found by keys.
    TempDir dir;
    write_bytes(dir / "level.xml",
                "<level><dyn_obj0 id=\"d\" change_state_sound=\"creak\"><name value=\"door\"/>"
                "<randomable value=\"true\"/><state0><presentation file_name=\"door.png\"/></state0>"
                "</dyn_obj0></level>");
    nelvo::brisko::XmlPathMap level;
    ASSERT_TRUE(level.load(dir / "level.xml"));
    std::string name;
    // The call stores the description and gives its name back through the first argument. The
    // object's pictures are added one by one afterwards.
    reader.read_dyn_obj_data(name, level, "dyn_obj0");
    ASSERT_EQ(name, "door");
    // name is reused here and receives the picture's file name, which is why the object is named
    // by a literal.
    reader.add_presentation(name, "door", level, "dyn_obj0/state0/presentation");

    enum Query { by_keys, by_title, by_presentation };
    struct Case {
        Query query;
        KeySet keys;
        std::string text;
        // Filters (only_randomable, no_items): FF, TF, FT, TT.
        Names results[4];
    };
    // The filters differ on four of these fifteen. candle and key_small are items and not
    // randomable, match is a randomable item, and vase is neither an item nor randomable. door is
    // absent although it is in the data.
    const Names all = {"book", "candle", "candlestick", "clock", "cup_a", "cup_b", "feather",
                       "key_small", "lamp", "match", "plate", "rose", "spoon", "torch", "vase"};
    // With both filters on, the four special names drop out and eleven remain.
    const Names finds = {"book", "candlestick", "clock", "cup_a", "cup_b", "feather",
                         "lamp", "plate", "rose", "spoon", "torch"};
    // Only randomable objects: match comes back, as being an item does not matter here.
    const Names with_match = {"book", "candlestick", "clock", "cup_a", "cup_b", "feather",
                              "lamp", "match", "plate", "rose", "spoon", "torch"};
    // No items: vase comes back, as not being randomable does not matter here.
    const Names with_vase = {"book", "candlestick", "clock", "cup_a", "cup_b", "feather",
                             "lamp", "plate", "rose", "spoon", "torch", "vase"};
    const Names kitchen = {"clock", "cup_a", "cup_b", "plate", "spoon"};
    const Names kitchen_vase = {"clock", "cup_a", "cup_b", "plate", "spoon", "vase"};
    // key_small has the metal key too, but it fails both filters, so it shows up only in the
    // unfiltered result.
    const Names metal = {"cup_b", "lamp", "spoon"};
    const Names cups = {"cup_a", "cup_b"};
    // Several keys must be present together: kitchen and metal leave cup_b and spoon. A key that
    // nothing has gives an empty list, while no keys give the full one. A picture finds its object
    // only if it is the main one: clock_0.png finds the clock and clock_1.png does not, and the
    // candlestick is found by its lit picture, not by its base.
    const Case cases[] = {
        {by_keys, keys({}), "", {all, with_match, with_vase, finds}},
        {by_keys, keys({"kitchen"}), "", {kitchen_vase, kitchen, kitchen_vase, kitchen}},
        {by_keys, keys({"metal"}), "", {{"cup_b", "key_small", "lamp", "spoon"}, metal, metal, metal}},
        {by_keys, keys({"kitchen", "metal"}), "", {{"cup_b", "spoon"}, {"cup_b", "spoon"}, {"cup_b", "spoon"}, {"cup_b", "spoon"}}},
        {by_keys, keys({"fire"}), "", {{"match"}, {"match"}, {}, {}}},
        {by_keys, keys({"glass"}), "", {{}, {}, {}, {}}},
        {by_title, {}, "titles/cup", {cups, cups, cups, cups}},
        {by_title, {}, "titles/vase", {{"vase"}, {}, {"vase"}, {}}},
        {by_title, {}, "titles/key", {{"key_small"}, {}, {}, {}}},
        {by_title, {}, "titles/match", {{"match"}, {"match"}, {}, {}}},
        {by_title, {}, "titles/clock", {{"clock"}, {"clock"}, {"clock"}, {"clock"}}},
        {by_title, {}, "titles/candlestick", {{"candlestick"}, {"candlestick"}, {"candlestick"}, {"candlestick"}}},
        {by_presentation, {}, "cup_a.png", {{"cup_a"}, {"cup_a"}, {"cup_a"}, {"cup_a"}}},
        {by_presentation, {}, "vase.png", {{"vase"}, {}, {"vase"}, {}}},
        {by_presentation, {}, "candle.png", {{"candle"}, {}, {}, {}}},
        {by_presentation, {}, "clock_0.png", {{"clock"}, {"clock"}, {"clock"}, {"clock"}}},
        {by_presentation, {}, "clock_1.png", {{}, {}, {}, {}}},
        {by_presentation, {}, "candlestick_lit.png", {{"candlestick"}, {"candlestick"}, {"candlestick"}, {"candlestick"}}},
        {by_presentation, {}, "candlestick.png", {{}, {}, {}, {}}},
        {by_presentation, {}, "door.png", {{"door"}, {"door"}, {"door"}, {"door"}}},
    };
    const bool filters[4][2] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const Case& c : cases) {
        // Each query runs under the four filter pairs, in the same order as the results columns:
        // none, randomable, no items, both.
        for (int f = 0; f < 4; ++f) {
            const bool randomable = filters[f][0];
            const bool no_items = filters[f][1];
            ObjsDataManager::ObjDataList found;
            if (c.query == by_keys)
                found = descriptions.find_by_keys(c.keys, randomable, no_items);
            else if (c.query == by_title)
                found = descriptions.find_by_title(c.text, randomable, no_items);
            else
                found = descriptions.find_by_presentation(c.text, randomable, no_items);
            // Compares whole lists, so a wrong order fails too. In byte order, candle comes before
            // the longer candlestick.
            EXPECT_EQ(names(found), c.results[f])
                << "query " << c.query << " " << c.text << " keys " << c.keys.size()
                << " filters " << randomable << no_items;
        }
    }

    // The level gave door no group, so it is listed under the default, "Others". Queries by group
    // take no filters, so items and objects that are not randomable are listed as well.
    EXPECT_EQ(names(descriptions.find_by_group("Others")),
              (Names{"book", "candle", "candlestick", "cup_a", "cup_b", "door", "feather",
                     "key_small", "lamp", "match", "plate", "spoon", "torch", "vase"}));
    EXPECT_EQ(names(descriptions.find_by_group("flowers")), Names{"rose"});
    EXPECT_EQ(names(descriptions.find_by_group("clocks")), Names{"clock"});
    // The four kinds divide the data between them: 13 static, one dynamic, one animated and one
    // compound make the fifteen fixture objects and door.
    EXPECT_EQ(names(descriptions.find_by_kind(ObjData::kind_static)),
              (Names{"book", "candle", "cup_a", "cup_b", "feather", "key_small", "lamp", "match",
                     "plate", "rose", "spoon", "torch", "vase"}));
    EXPECT_EQ(names(descriptions.find_by_kind(ObjData::kind_dynamic)), Names{"door"});
    EXPECT_EQ(names(descriptions.find_by_kind(ObjData::kind_animated)), Names{"clock"});
    EXPECT_EQ(names(descriptions.find_by_kind(ObjData::kind_compound)), Names{"candlestick"});
    EXPECT_EQ(descriptions.groups(), (std::set<std::string>{"Others", "clocks", "flowers"}));
    EXPECT_EQ(descriptions.shadow_names(), (Names{"shadow_long.png", "shadow_round.png"}));
}

TEST_F(FixtureDescriptions, RecordsHoldTheirAttributesOrDefaults)
{
    // cup_a stands for the plain record: the checks that follow cover the defaults, and the other
    // objects show the same fields with other values.
    auto cup = descriptions.obj_data("cup_a");
    ASSERT_NE(cup, nullptr);
    EXPECT_EQ(cup->kind, ObjData::kind_static);
    EXPECT_EQ(cup->group, "Others");
    EXPECT_FALSE(cup->item);
    EXPECT_TRUE(cup->randomable);
    EXPECT_FALSE(descriptions.obj_data("vase")->randomable);
    EXPECT_TRUE(descriptions.obj_data("candle")->item);

    auto cup_picture = descriptions.presentation_data("cup_a.png");
    ASSERT_NE(cup_picture, nullptr);
    EXPECT_EQ(cup_picture->file_name, "cup_a.png");
    EXPECT_EQ(cup_picture->title_key, "titles/cup");
    EXPECT_TRUE(cup_picture->takeable);
    EXPECT_FALSE(cup_picture->take_by_box);
    EXPECT_EQ(cup_picture->junction_point, Vector2f(10, 20));
    EXPECT_EQ(cup_picture->num_rows, 1u);
    EXPECT_FALSE(cup_picture->additive);
    EXPECT_EQ(cup_picture->play_time, 0.0f);
    EXPECT_TRUE(cup_picture->bounds.empty());
    EXPECT_EQ(cup_picture->keys, keys({"kitchen"}));
    // A presentation without a light source has a null pointer here, so code that uses the light
    // must test for it.
    EXPECT_EQ(cup_picture->light_source, nullptr);
    EXPECT_EQ(cup_picture->lighting_center, Vector2f(0, 0));

    EXPECT_TRUE(descriptions.presentation_data("book.png")->take_by_box);
    EXPECT_FALSE(descriptions.presentation_data("vase.png")->takeable);
    EXPECT_EQ(descriptions.presentation_data("rose.png")->num_rows, 2u);
    EXPECT_EQ(descriptions.presentation_data("rose.png")->play_time, 1.5f);
    EXPECT_TRUE(descriptions.presentation_data("feather.png")->additive);

    auto lamp = descriptions.presentation_data("lamp.png");
    // Asserted, not just expected, because the next lines go through the pointer.
    ASSERT_NE(lamp->light_source, nullptr);
    EXPECT_EQ(lamp->light_source->fire_presentation, "lamp_fire.png");
    EXPECT_EQ(lamp->light_source->fire_point, Vector2f(3, 4));
    EXPECT_EQ(lamp->light_source->lighting_image, "lamp_light.png");
    EXPECT_EQ(lamp->light_source->turn_on_obj_key, "fire");
    EXPECT_FALSE(lamp->light_source->turn_off_available);
    EXPECT_EQ(lamp->lighting_center, Vector2f(16, -4));

    auto torch = descriptions.presentation_data("torch.png");
    ASSERT_NE(torch->light_source, nullptr);
    // An empty turn_on_obj_key is kept as it is, so a light source can exist without naming a key
    // that lights it.
    EXPECT_EQ(torch->light_source->turn_on_obj_key, "");
    EXPECT_TRUE(torch->light_source->turn_off_available);
    EXPECT_EQ(torch->light_source->fire_presentation, "");

    // The manager returns the common base type. The cast gives null if the record is of another
    // kind, which the assertion catches before the states are read.
    auto clock = std::dynamic_pointer_cast<AnimatedObjData>(descriptions.obj_data("clock"));
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(clock->group, "clocks");
    const auto& states = clock->animation_states.states;
    ASSERT_EQ(states.size(), 2u);
    // For an animated object the main picture is that of its first state.
    EXPECT_EQ(clock->main_presentation(), "clock_0.png");
    EXPECT_EQ(states[0].animation, "clock_anim.png");
    EXPECT_EQ(states[0].animation_time, 2.0f);
    EXPECT_EQ(states[0].obj_new_name, "feather");
    EXPECT_EQ(states[0].obj_new_position_delta, Vector2f(10, 5));
    EXPECT_EQ(states[0].obj_new_limitation, 1u);
    EXPECT_EQ(states[1].presentation, "clock_1.png");
    EXPECT_EQ(states[1].animation, "");
    // The moving picture between states has a presentation record of its own, with its own number
    // of rows.
    EXPECT_EQ(descriptions.presentation_data("clock_anim.png")->num_rows, 4u);
    // The second state's picture is in the data, though a search for objects by that picture does
    // not find the clock.
    EXPECT_TRUE(descriptions.presentation_exist("clock_1.png"));

    auto stand = std::dynamic_pointer_cast<CompoundObjData>(descriptions.obj_data("candlestick"));
    ASSERT_NE(stand, nullptr);
    // The base picture is stored apart from the states. A state names the item it takes and the
    // picture shown with it: candle leads to candlestick_lit.png.
    EXPECT_EQ(stand->presentation, "candlestick.png");
    ASSERT_EQ(stand->states.size(), 1u);
    EXPECT_EQ(stand->states[0].item_obj_name, "candle");
    EXPECT_EQ(stand->states[0].presentation, "candlestick_lit.png");
    auto lit = descriptions.presentation_data("candlestick_lit.png");
    ASSERT_NE(lit->light_source, nullptr);
    EXPECT_EQ(lit->light_source->turn_on_obj_key, "fire");
    EXPECT_TRUE(lit->light_source->turn_off_available);
    EXPECT_EQ(lit->light_source->fire_point, Vector2f(5, -30));

    // Pictures of static, animated and compound objects share this one map, keyed by file name, so
    // its size differs from the number of objects. Shadows are looked up separately.
    EXPECT_EQ(reader.data()->presentations.size(), 18u);
    auto round = descriptions.shadow_data("shadow_round.png");
    ASSERT_NE(round, nullptr);
    EXPECT_EQ(round->file_name, "shadow_round.png");
    EXPECT_EQ(round->junction_point, Vector2f(12, 6));
    EXPECT_EQ(round->num_rows, 1u);
    EXPECT_EQ(descriptions.shadow_data("shadow_long.png")->num_rows, 2u);
    // The reader answers for the pictures: a contour can always be made.
    EXPECT_TRUE(descriptions.image_exists("cup_a.png", nelvo::brannoc::logic::ImageType::contour));
}

TEST(ObjsDataReader, ScalingsApplyToPresentationsAndASecondReadUpdatesInPlace)
{
    TempDir dir;
    // Only the three object lists are copied; the images folder stays the fixture's, so the shadow
    // list is read from there.
    for (const char* file : {"Static.xml", "Animated.xml", "Compound.xml"})
        std::filesystem::copy_file(fixture_folder + "/" + file, dir / file);
    // The factors are keyed by picture file. The shadow's entry is there on purpose, to show that
    // a factor under a shadow's name changes nothing.
    write_scalings(dir / "scalings.dat", {{"cup_a.png", 0.5f}, {"shadow_round.png", 2.0f}});
    testing_support::ConfigGuard config;
    use_folders(config, dir.path(), fixture_folder + "/images");

    ObjsDataReader reader;
    ObjsDataManager descriptions(reader.data());
    reader.read_all(true);
    EXPECT_EQ(reader.scalings().size(), 2u);
    // These pointers are held across the second read, to show that it fills the same records
    // instead of replacing them.
    const auto cup = descriptions.obj_data("cup_a");
    const auto cup_picture = descriptions.presentation_data("cup_a.png");
    // The file says 10;20, and the factor 0.5 makes it 5, 10. cup_b.png has no factor and keeps 7,
    // 3.
    EXPECT_EQ(cup_picture->junction_point, Vector2f(5, 10));
    EXPECT_EQ(descriptions.presentation_data("cup_b.png")->junction_point, Vector2f(7, 3));
    // Shadows are never scaled.
    EXPECT_EQ(descriptions.shadow_data("shadow_round.png")->junction_point, Vector2f(12, 6));

    // Without the file the map empties and the same records take the new values.
    std::filesystem::remove(dir / "scalings.dat");
    reader.read_all(true);
    EXPECT_TRUE(reader.scalings().empty());
    EXPECT_EQ(descriptions.obj_data("cup_a"), cup);
    EXPECT_EQ(descriptions.presentation_data("cup_a.png"), cup_picture);
    // The point is worked out from the file again, not from the scaled value of the first read, so
    // repeated reads do not add up their factors.
    EXPECT_EQ(cup_picture->junction_point, Vector2f(10, 20));
    // Still fifteen: names that were already known did not make second records.
    EXPECT_EQ(reader.data()->objects.size(), 15u);
}

TEST(ObjsDataReader, ADamagedScalingsFileThrowsTheStreamFailure)
{
    Folder folder;
    {
        nelvo::io::OFStream out((folder.dir / "scalings.dat").c_str());
        // The count promises two pairs and one follows, so the reader meets the end of the file
        // while looking for the second name.
        out << std::uint8_t(0) << std::uint32_t(2) << std::string("a.png") << 0.5f;
        out.close();
    }
    ObjsDataReader reader;
    // The stream's own exception type has to reach the caller, unlike a missing file, which just
    // leaves the map empty.
    EXPECT_THROW(reader.read_scalings(), nelvo::io::Failure);
}

TEST(ObjsDataReader, ListsEndAtTheFirstGap)
{
    // Numbered entries are read from 0 until a number is missing. The objects have 0, 1 and 3, so
    // "d" is not reached; the same goes for key3, for s3.png and for the second shadow. In the
    // compound object, state1 has no item_obj_name, and that ends its states although state2 is
    // complete. The root element may have any name: these files use o, the defaults use objects.
    Folder folder(
        "<o><obj0><name value=\"a\"/><presentation file_name=\"a.png\" key0=\"x\" key1=\"y\" key3=\"z\"/></obj0>"
        "<obj1><name value=\"b\"/></obj1>"
        "<obj3><name value=\"d\"/></obj3></o>",
        "<o><obj0><name value=\"clock\"/><AnimatedObj>"
        "<state0><presentation file_name=\"s0.png\"/></state0>"
        "<state1><presentation file_name=\"s1.png\"/></state1>"
        "<state3><presentation file_name=\"s3.png\"/></state3>"
        "</AnimatedObj></obj0></o>",
        "<o><obj0><name value=\"stand\"/><CompoundObj><presentation file_name=\"base.png\"/>"
        "<state0 item_obj_name=\"candle\"><presentation file_name=\"one.png\"/></state0>"
        "<state1><presentation file_name=\"two.png\"/></state1>"
        "<state2 item_obj_name=\"wick\"><presentation file_name=\"three.png\"/></state2>"
        "</CompoundObj></obj0></o>",
        "<o><obj0 file_name=\"s.png\" junction_point=\"10\"/><obj2 file_name=\"t.png\"/></o>");
    ObjsDataReader reader;
    ObjsDataManager descriptions(reader.data());
    reader.read_all(true);

    EXPECT_EQ(names(descriptions.find_by_kind(ObjData::kind_static)), (Names{"a", "b"}));
    EXPECT_EQ(descriptions.presentation_data("a.png")->keys, keys({"x", "y"}));
    EXPECT_EQ(descriptions.obj_data("clock")->presentations(), (Names{"s0.png", "s1.png"}));
    EXPECT_EQ(descriptions.obj_data("clock")->main_presentation(), "s0.png");
    EXPECT_FALSE(descriptions.presentation_exist("s3.png"));
    // The base picture comes first, then those of the states that were read, so two.png and
    // three.png are left out.
    EXPECT_EQ(descriptions.obj_data("stand")->presentations(), (Names{"base.png", "one.png"}));
    EXPECT_EQ(descriptions.shadow_names(), Names{"s.png"});
    // The text "10" has no second number, so y becomes 0.
    EXPECT_EQ(descriptions.shadow_data("s.png")->junction_point, Vector2f(10, 0));
    // A record without a presentation still makes the empty one.
    EXPECT_TRUE(descriptions.presentation_exist(""));
}

TEST(ObjsDataReader, ASharedPresentationTakesTheLastRecord)
{
    // Two objects show the same file, and the second gives fewer attributes than the first. The
    // checks separate what a later record resets from what it leaves alone.
    Folder folder(
        "<o><obj0><name value=\"first\"/><presentation file_name=\"shared.png\" takeable=\"false\""
        " take_by_box=\"true\" junction_point=\"1;2\" num_rows=\"3\" key0=\"a\">"
        "<light_source fire_point=\"2;3\"/></presentation></obj0>"
        "<obj1><name value=\"second\"/><presentation file_name=\"shared.png\" junction_point=\"10\""
        " key0=\"b\"/></obj1></o>");
    ObjsDataReader reader;
    ObjsDataManager descriptions(reader.data());
    reader.read_static_objs();

    // Presentations are keyed by file name, so both objects end up with this one record.
    ASSERT_EQ(reader.data()->presentations.size(), 1u);
    auto shared = descriptions.presentation_data("shared.png");
    // Missing from the second record, takeable and take_by_box return to their defaults of true
    // and false instead of keeping the first record's values.
    EXPECT_TRUE(shared->takeable);
    EXPECT_FALSE(shared->take_by_box);
    EXPECT_EQ(shared->junction_point, Vector2f(10, 0));
    // The keys are replaced, not merged: "a" from the first record is gone.
    EXPECT_EQ(shared->keys, keys({"b"}));
    // What the last record leaves out stays as the first one set it.
    EXPECT_EQ(shared->num_rows, 3u);
    // The second record has no light_source element, and that does not remove the light which the
    // first one set.
    ASSERT_NE(shared->light_source, nullptr);
    EXPECT_EQ(shared->light_source->fire_point, Vector2f(2, 3));
    // Attributes the light_source element leaves out become empty texts and false.
    EXPECT_EQ(shared->light_source->fire_presentation, "");
    EXPECT_EQ(shared->light_source->turn_on_obj_key, "");
    EXPECT_FALSE(shared->light_source->turn_off_available);
}

TEST(ObjsDataReader, FailuresCarryExactTexts)
{
    {
        TempDir dir;
        testing_support::ConfigGuard config;
        // None of the lists exist in this folder, so the name in the message also shows that
        // Static.xml is the first one opened.
        use_folders(config, dir / "missing", dir.path());
        ObjsDataReader reader;
        EXPECT_EQ(error_text([&] { reader.read_all(true); }),
                  "Cannot open" + dir.path() + "/missing/Static.xml");
    }
    {
        Folder folder;
        std::filesystem::remove(folder.dir / "images/shadows/shadows.xml");
        ObjsDataReader reader;
        // The text runs straight from "open" into the path, with no blank between them, and the
        // comparison is exact.
        EXPECT_EQ(error_text([&] { reader.read_all(true); }),
                  "Cannot open" + folder.dir.path() + "/images/shadows/shadows.xml");
        // The single readers open just their own list, so the missing shadow file does not disturb
        // this one.
        EXPECT_EQ(error_text([&] { reader.read_animated_objs(); }), "(nothing thrown)");
    }
    {
        // An unknown obj_new_limitation stops the read, and the message repeats the text that was
        // not understood.
        Folder folder("<o/>",
                      "<o><obj0><name value=\"clock\"/><AnimatedObj><state0 obj_new_limitation="
                      "\"Disable_parent\"><presentation file_name=\"c.png\"/></state0>"
                      "</AnimatedObj></obj0></o>");
        ObjsDataReader reader;
        EXPECT_EQ(error_text([&] { reader.read_animated_objs(); }),
                  "Wrong limitation: Disable_parent");
    }
    {
        // The first record is complete and the second has a value that is not a bool. Elsewhere
        // "true" and "1" are accepted; "yes" is not.
        Folder folder("<o><obj0><name value=\"a\"/><presentation file_name=\"a.png\"/></obj0>"
                      "<obj1><name value=\"b\"/><randomable value=\"yes\"/></obj1></o>");
        ObjsDataReader reader;
        EXPECT_EQ(error_text([&] { reader.read_static_objs(); }), "Cannot convert value to bool");
        // Nothing is rolled back.
        EXPECT_TRUE(ObjsDataManager(reader.data()).obj_exist("a"));
    }
}

TEST(ObjsDataReader, DataPathsResolveWindowsSpellings)
{
    TempDir dir;
    std::filesystem::create_directories(dir / "data/logic/objects");
    std::filesystem::create_directories(dir / "data/gui/objects/shadows");
    // The files and folders on disk are in lower case, while the reader asks for Static.xml and
    // the like, so the file name needs the same matching as the folders.
    write_bytes(dir / "data/logic/objects/static.xml",
                "<o><obj0><name value=\"a\"/><presentation file_name=\"a.png\"/></obj0></o>");
    write_bytes(dir / "data/logic/objects/animated.xml", "<o/>");
    write_bytes(dir / "data/logic/objects/compound.xml", "<o/>");
    write_bytes(dir / "data/gui/objects/shadows/shadows.xml", "<o/>");
    testing_support::ConfigGuard config;
    // The settings use backslashes and capitals, as in "\data\Logic\Objects", and must still lead
    // to data/logic/objects on a file system that tells the cases apart.
    use_folders(config, dir.path() + "\\data\\Logic\\Objects", dir.path() + "\\data\\Gui\\Objects");
    ObjsDataReader reader;
    reader.read_all(true);
    EXPECT_TRUE(ObjsDataManager(reader.data()).obj_exist("a"));
}

TEST(ObjsDataReader, ANameBelongsToOneKind)
{
    // Both lists describe "clock". The static list is read first, so the animated record is the
    // one turned down.
    Folder folder("<o><obj0><name value=\"clock\"/><presentation file_name=\"c.png\"/></obj0></o>",
                  "<o><obj0><name value=\"clock\"/><AnimatedObj><state0>"
                  "<presentation file_name=\"c0.png\"/></state0></AnimatedObj></obj0></o>");
    ObjsDataReader reader;
    EXPECT_EQ(error_text([&] { reader.read_all(true); }),
              "Object described twice with different kinds: clock");
    // The record that was there first must be left unchanged by the failed one: same kind, same
    // picture.
    auto clock = ObjsDataManager(reader.data()).obj_data("clock");
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(clock->kind, ObjData::kind_static);
    EXPECT_EQ(clock->main_presentation(), "c.png");

    // The level readers keep the same rule.
    TempDir dir;
    write_bytes(dir / "level.xml", "<level><obj0><name value=\"clock\"/></obj0></level>");
    nelvo::brisko::XmlPathMap level;
    ASSERT_TRUE(level.load(dir / "level.xml"));
    std::string name;
    // This time the clash comes from a level: reading the name as a dynamic object fails against
    // the static record.
    EXPECT_EQ(error_text([&] { reader.read_dyn_obj_data(name, level, "obj0"); }),
              "Object described twice with different kinds: clock");
}

TEST(ObjsDataReader, LevelFilesAddDescriptionsAndPresentations)
{
    Folder folder;
    ObjsDataReader reader;
    ObjsDataManager descriptions(reader.data());
    TempDir dir;
    // door has two states and gets its pictures through separate calls. rug has its picture inside
    // its own element. obj1 has an id but no name, for the empty case at the end.
    write_bytes(dir / "level.xml",
                "<level>"
                "<dyn_obj0 change_state_sound=\"creak\"><name value=\"door\"/><group value=\"doors\"/>"
                "<state0><presentation file_name=\"closed.png\" key0=\"wood\"/></state0>"
                "<state1><presentation file_name=\"open.png\" takeable=\"false\"/></state1></dyn_obj0>"
                "<obj0><name value=\"rug\"/><randomable value=\"1\"/>"
                "<presentation file_name=\"rug.png\" title_key=\"titles/rug\"/></obj0>"
                "<obj1 id=\"nameless\"/>"
                "</level>");
    nelvo::brisko::XmlPathMap level;
    ASSERT_TRUE(level.load(dir / "level.xml"));

    // Starts with a leftover value to show that the call overwrites it.
    std::string name = "old";
    reader.read_dyn_obj_data(name, level, "dyn_obj0");
    EXPECT_EQ(name, "door");
    reader.add_presentation(name, "door", level, "dyn_obj0/state0/presentation");
    EXPECT_EQ(name, "closed.png");
    // Each call adds one picture to the object's list and returns its file name through name, so
    // the calls must follow the order of the states.
    reader.add_presentation(name, "door", level, "dyn_obj0/state1/presentation");
    EXPECT_EQ(name, "open.png");
    auto door = std::dynamic_pointer_cast<DynamicObjData>(descriptions.obj_data("door"));
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->group, "doors");
    EXPECT_EQ(door->change_state_sound, "creak");
    EXPECT_EQ(door->presentations(), (Names{"closed.png", "open.png"}));
    // The main picture of a dynamic object is here the one added last, unlike the animated object,
    // which uses its first state.
    EXPECT_EQ(door->main_presentation(), "open.png");
    EXPECT_FALSE(descriptions.presentation_data("open.png")->takeable);

    // A static object needs a single call: it brings the description and the picture together, so
    // rug.png is known without add_presentation.
    reader.read_static_obj_data(name, level, "obj0");
    EXPECT_EQ(name, "rug");
    auto rug = std::dynamic_pointer_cast<StaticObjData>(descriptions.obj_data("rug"));
    ASSERT_NE(rug, nullptr);
    // "1" counts as true.
    EXPECT_TRUE(rug->randomable);
    EXPECT_EQ(rug->presentation, "rug.png");
    EXPECT_EQ(descriptions.presentation_data("rug.png")->title_key, "titles/rug");

    // An element without a name gives an empty name and stores nothing. The missing path obj9
    // below is treated the same way, so a caller can tell from the empty name that there was no
    // object.
    reader.read_static_obj_data(name, level, "obj1");
    EXPECT_EQ(name, "");
    reader.read_dyn_obj_data(name, level, "obj9");
    EXPECT_EQ(name, "");
    // Only door and rug were stored; the two nameless reads left no record behind.
    EXPECT_EQ(reader.data()->objects.size(), 2u);
}

TEST(ObjsDataReader, APresentationForAMissingDynamicDescriptionIsReadAndReported)
{
    Folder folder;
    ObjsDataReader reader;
    ObjsDataManager descriptions(reader.data());
    TempDir dir;
    write_bytes(dir / "level.xml",
                "<level><dyn_obj0><state0><presentation file_name=\"gate.png\"/></state0>"
                "</dyn_obj0><obj0><name value=\"rug\"/></obj0></level>");
    nelvo::brisko::XmlPathMap level;
    ASSERT_TRUE(level.load(dir / "level.xml"));
    std::string name;
    // Read before the log is captured, so that rug exists as a static object when a dynamic
    // object's picture is offered for it.
    reader.read_static_obj_data(name, level, "obj0");

    testing_support::LogCapture log(dir / "warnings.log");
    // Two ways to have no dynamic description: gate is unknown, and rug exists but is of another
    // kind. Both are reported by name, and the caller still gets the file name.
    for (const char* obj : {"gate", "rug"}) {
        reader.add_presentation(name, obj, level, "dyn_obj0/state0/presentation");
        EXPECT_EQ(name, "gate.png");
        EXPECT_NE(log.text().find(std::string("'") + obj + "'"), std::string::npos) << log.text();
    }
    // The picture's own record is stored although there is no object to attach it to.
    EXPECT_TRUE(descriptions.presentation_exist("gate.png"));
    EXPECT_FALSE(descriptions.obj_exist("gate"));
    // The list holds the one empty name that rug got for having no presentation element; gate.png
    // was not added to it.
    EXPECT_EQ(descriptions.obj_data("rug")->presentations(), Names{""});
}

} // namespace objs_data_reader_test
