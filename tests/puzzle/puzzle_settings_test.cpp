/*
 * Checks how PuzzleSettings turns the attributes below one id of a mini-game list into typed
 * values. Each test builds its list from XML text through list_of, constructs the settings with or
 * without the two callbacks, and then queries them. A missing key gives an empty or zero value,
 * while a name leading out of the data folder or a word in place of a number makes the constructor
 * throw.
 */
#include "puzzle/puzzle_settings.h"

#include "nelvo/brisko/xml_path_map.h"
#include "support/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace puzzle_settings_test {

namespace {

using nelvo::math::Point2;
using nelvo::puzzle::PuzzleSettings;

nelvo::brisko::XmlPathMap list_of(const std::string& xml)
{
    // The folder is a local and ends with this call, so the tests depend on list holding its
    // contents in memory once load has returned.
    testing_support::TempDir folder;
    testing_support::write_bytes(folder / "mini_games.xml", xml);
    nelvo::brisko::XmlPathMap list;
    EXPECT_TRUE(list.load(folder / "mini_games.xml"));
    return list;
}

TEST(PuzzleSettings, ReadsEveryKeyBelowTheId)
{
    // The second element has an image_fname of its own, so a lookup that ignored the id could pick
    // up "x". The shadow shift has a blank after its semicolon, which must not spoil the 5.
    const auto list = list_of(
        "<root><jig image_fname=\"data/a/picture\" mask_fname=\"data/a/mask\" back_fname=\"data/a/back\" "
        "screen_size=\"800;600\" image_pos=\"12.9;-3.7\"><piece><shadow shift=\"4; 5\" alpha=\"96\"/>"
        "<attach distance=\"20\" initial_speed=\"2.5\" acceleration=\"0.5\"/></piece></jig>"
        "<other image_fname=\"x\"/></root>");
    PuzzleSettings settings(list, "jig", nullptr, nullptr);
    EXPECT_EQ(settings.image_file(), "data/a/picture");
    EXPECT_EQ(settings.mask_file(), "data/a/mask");
    EXPECT_EQ(settings.back_file(), "data/a/back");
    EXPECT_EQ(settings.screen_size(), (Point2<int>(800, 600)));
    // Truncated toward zero.
    EXPECT_EQ(settings.image_pos(), (Point2<int>(12, -3)));
    EXPECT_EQ(settings.shadow_shift(), (Point2<int>(4, 5)));
    EXPECT_EQ(settings.shadow_alpha(), 96);
    EXPECT_EQ(settings.attach_distance(), 20);
    EXPECT_EQ(settings.initial_speed(), 2.5f);
    EXPECT_EQ(settings.acceleration(), 0.5f);
}

TEST(PuzzleSettings, MissingKeysReadAsEmptyOrZero)
{
    // A point with a single number and no semicolon keeps it as x and gets 0 for y.
    const auto list = list_of("<root><jig screen_size=\"7\"/></root>");
    PuzzleSettings settings(list, "jig", nullptr, nullptr);
    EXPECT_EQ(settings.image_file(), "");
    EXPECT_EQ(settings.back_file(), "");
    EXPECT_EQ(settings.screen_size(), (Point2<int>(7, 0)));
    EXPECT_EQ(settings.image_pos(), (Point2<int>(0, 0)));
    EXPECT_EQ(settings.shadow_alpha(), 0);
    EXPECT_EQ(settings.attach_distance(), 0);
    EXPECT_EQ(settings.initial_speed(), 0.0f);
    // Without callbacks the pointer is at the corner and nobody is told.
    EXPECT_EQ(settings.mouse_position(), (Point2<int>(0, 0)));
    settings.notify_attached();
}

TEST(PuzzleSettings, PointsBeyondTheIntRangeAreHeldToIt)
{
    const auto list = list_of("<root><jig screen_size=\"1e20;-1e20\" image_pos=\"nan;2147483647.9\"/></root>");
    PuzzleSettings settings(list, "jig", nullptr, nullptr);
    // The lowest int is spelled as a subtraction because 2147483648 does not fit an int before the
    // minus is applied.
    EXPECT_EQ(settings.screen_size(), (Point2<int>(2147483647, -2147483647 - 1)));
    // Only y is compared: for the "nan" in x the test asks no more than that construction does not
    // throw.
    EXPECT_EQ(settings.image_pos().y, 2147483647);
}

TEST(PuzzleSettings, CallbacksAreTheScreens)
{
    const auto list = list_of("<root><jig/></root>");
    int told = 0;
    PuzzleSettings settings(list, "jig", [] { return Point2<int>(31, 41); }, [&] { ++told; });
    EXPECT_EQ(settings.mouse_position(), (Point2<int>(31, 41)));
    settings.notify_attached();
    settings.notify_attached();
    EXPECT_EQ(told, 2);
}

TEST(PuzzleSettings, NamesOutsideTheDataAndNumbersThatAreNoneAreSettingsErrors)
{
    struct Case {
        const char* node;  // the id's element
        const char* error;
    };
    // The message holds the path from the id to the attribute, then the value as written. The
    // third name starts inside data but climbs two levels, so checking only its beginning would
    // let it through.
    const Case cases[] = {
        {"<jig image_fname=\"../secret\"/>", "jig/@image_fname = ../secret"},
        {"<jig mask_fname=\"/etc/passwd\"/>", "jig/@mask_fname = /etc/passwd"},
        {"<jig back_fname=\"data/../../x\"/>", "jig/@back_fname = data/../../x"},
        {"<jig><piece><attach distance=\"near\"/></piece></jig>", "jig/piece/attach/@distance = near"},
        {"<jig><piece><shadow alpha=\"half\"/></piece></jig>", "jig/piece/shadow/@alpha = half"},
    };
    for (const Case& c : cases) {
        const auto list = list_of(std::string("<root>") + c.node + "</root>");
        try {
            PuzzleSettings settings(list, "jig", nullptr, nullptr);
            // Reached only if the constructor did not throw; the failure is recorded and the
            // remaining cases still run.
            ADD_FAILURE() << c.node << " was taken";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), std::string("Invalid mini-game settings: ") + c.error);
        }
    }
}

} // namespace

} // namespace puzzle_settings_test
