/*
 * Checks how a game's XML node becomes settings: points are parsed from text, numbered entries are
 * read until the first gap, absent keys become zero or empty, and values no game could run with
 * are refused by name. Most tests assemble a node from text pieces, write it to a temporary file
 * and construct the settings from that file, so the whole reading path runs each time. Errors are
 * compared as full messages, because they tell an author which attribute is wrong.
 */
#include "gears/GearsSettings.h"
#include "gears/settings_text.h"

#include "support/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <clocale>
#include <stdexcept>

namespace gears_settings_test {

using nelvo::brannoc::parse_point;
using nelvo::gears::GearsSettings;
using nelvo::math::Point2;

namespace {

// A full node for the game "g1" inside the list's wrapper root; body adds or
// replaces what a case is about.
std::string gears_list(const std::string& body, const std::string& attributes = "")
{
    return "<mini_games>\n<g1 gears_images_dir=\"data/gears\" game_field_border=\"border\" " + attributes +
           ">\n"
           "  <gear_attach distance=\"20\" initial_speed=\"0.5\" speed_max=\"2\" acceleration=\"4\""
           " back_acceleration=\"8\"/>\n"
           "  <gear_shadow_shift free=\"6;8\" attached=\"2; 3\"/>\n"
           "  <game_field min=\"10.9;20.9\" max=\"700;580\"/>\n" +
           body + "\n</g1>\n</mini_games>\n";
}

// gears_list with another game field.
std::string with_field(const std::string& field_attributes)
{
    std::string list = gears_list("");
    // Must match the text in gears_list character for character. If it doesn't, find returns npos
    // and replace throws std::out_of_range.
    const std::string old = "min=\"10.9;20.9\" max=\"700;580\"";
    return list.replace(list.find(old), old.size(), field_attributes);
}

const std::string standard_gears =
    "<gears alpha_min=\"80\"><tooth h=\"5\" l0=\"8\" l1=\"4\" d=\"8\"/>"
    "<gear0 image=\"small\" n=\"12\" num=\"2\"/><gear1 image=\"big\" n=\"24\" num=\"1\"/></gears>"
    "<points point0=\"120; 45\" point1=\"200;45\"/>"
    "<ends><start point=\"0\" gear=\"1\" speed=\"1.5\"/><finish point=\"1\" gear=\"0\"/></ends>";

// Keeps the temporary folder alive as long as the file is needed. dir has to be declared before
// path, since members are initialised in that order and path is built from dir.
struct SettingsFile {
    testing_support::TempDir dir;
    std::string path = dir / "mini_games.xml";
    explicit SettingsFile(const std::string& text) { testing_support::write_bytes(path, text); }
    GearsSettings read() const { return GearsSettings(path, "g1", nullptr, nullptr); }
};

// Returns a fixed text when nothing is thrown, so a wrongly accepted file shows up as a plain
// mismatch in the caller.
std::string error_of(const SettingsFile& file)
{
    try {
        file.read();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "no error";
}

} // namespace

TEST(ParsePoint, ReadsTwoNumbersAroundTheFirstSemicolon)
{
    struct Case { const char* text; float x, y; };
    // Each half is read as far as it forms a number, and what follows is ignored: "4x" gives 4,
    // "abc" gives 0. A missing half is 0 too. In "1e2 ; 2;3" the second number ends at the next
    // semicolon, so y is 2.
    const Case cases[] = {
        {"120;45", 120.0f, 45.0f},
        {"120; 45", 120.0f, 45.0f},
        {"12.9;-3.7", 12.9f, -3.7f},
        {"7", 7.0f, 0.0f},
        {"", 0.0f, 0.0f},
        {"abc;4x", 0.0f, 4.0f},
        {"  1e2 ; 2;3", 100.0f, 2.0f},
    };
    for (const Case& c : cases) {
        const Point2<float> p = parse_point(c.text);
        EXPECT_EQ(p.x, c.x) << c.text;
        EXPECT_EQ(p.y, c.y) << c.text;
    }
}

TEST(ParsePoint, ReadsDecimalPointsWhateverTheProcessLocale)
{
    // A locale writing decimal commas, when the machine has one.
    const std::string old = std::setlocale(LC_NUMERIC, nullptr);
    // The second locale is tried only if the first isn't installed. When both fail the locale
    // hasn't changed, so skipping here leaves nothing to restore.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with decimal commas installed";
    const Point2<float> p = parse_point("12.5;0.25");
    // Restored before the checks, so that later tests run in the old locale whatever these find. A
    // reader that followed the locale would have stopped at the point and returned 12 and 0.
    std::setlocale(LC_NUMERIC, old.c_str());
    EXPECT_EQ(p.x, 12.5f);
    EXPECT_EQ(p.y, 0.25f);
}

// Nearly every value in the node is different, so a field filled from the wrong attribute is
// noticed.
TEST(GearsSettings, ReadsEveryFieldOfTheGamesNode)
{
    SettingsFile file(gears_list(standard_gears));
    const GearsSettings s = file.read();
    EXPECT_EQ(s.m_images_dir, "data/gears");
    EXPECT_EQ(s.m_border_image, "border");
    EXPECT_EQ(s.m_attach_distance, 20.0f);
    EXPECT_EQ(s.m_initial_speed, 0.5f);
    EXPECT_EQ(s.m_speed_max, 2.0f);
    EXPECT_EQ(s.m_acceleration, 4.0f);
    EXPECT_EQ(s.m_back_acceleration, 8.0f);
    EXPECT_EQ(s.m_shadow_shift_free, (Point2<float>(6.0f, 8.0f)));
    EXPECT_EQ(s.m_shadow_shift_attached, (Point2<float>(2.0f, 3.0f)));
    EXPECT_EQ(s.m_alpha_min, 80.0f);
    // Field corners are truncated: 10.9;20.9 gives (10, 20).
    EXPECT_EQ(s.m_field_min, (Point2<int>(10, 20)));
    EXPECT_EQ(s.m_field_max, (Point2<int>(700, 580)));
    EXPECT_EQ(s.m_tooth_h, 5.0f);
    EXPECT_EQ(s.m_tooth_l0, 8.0f);
    EXPECT_EQ(s.m_tooth_l1, 4.0f);
    EXPECT_EQ(s.m_gap_d, 8.0f);
    ASSERT_EQ(s.m_types.size(), 2u);
    EXPECT_EQ(s.m_types[0].image, "small");
    EXPECT_EQ(s.m_types[0].teeth, 12u);
    EXPECT_EQ(s.m_types[1].image, "big");
    EXPECT_EQ(s.m_types[1].teeth, 24u);
    // Counts are kept in a list of their own, in step with the types: entry 0 is the "num" of
    // gear0.
    EXPECT_EQ(s.m_counts, (std::vector<std::uint32_t>{2, 1}));
    ASSERT_EQ(s.m_points.size(), 2u);
    EXPECT_EQ(s.m_points[0], (Point2<float>(120.0f, 45.0f)));
    EXPECT_EQ(s.m_points[1], (Point2<float>(200.0f, 45.0f)));
    EXPECT_EQ(s.m_start_point, 0);
    EXPECT_EQ(s.m_start_gear, 1);
    EXPECT_EQ(s.m_start_speed, 1.5f);
    EXPECT_EQ(s.m_finish_point, 1);
    EXPECT_EQ(s.m_finish_gear, 0);
    EXPECT_EQ(s.m_file_name, file.path);
    EXPECT_EQ(s.m_id, "g1");
}

TEST(GearsSettings, RadiiFollowTheToothFormula)
{
    SettingsFile file(gears_list(standard_gears));
    const GearsSettings s = file.read();
    // 12 teeth with l0 = d = 8: r = 12 × 16 × 0.15915494 (about 30.558), R = r + h.
    const float r = 12.0f * 16.0f * 0.15915494f;
    // The expected value repeats the formula in the same order with float operands, which allows
    // an exact comparison. Doubling the teeth doubles the root radius, so type 1 gets 61.115.
    EXPECT_EQ(s.root_radius(0), r);
    EXPECT_EQ(s.tip_radius(0), r + 5.0f);
    EXPECT_NEAR(s.root_radius(1), 61.115f, 1e-3f);
}

// Entries are looked up as 0, 1, 2 and so on until one is missing, and whatever comes after the
// gap is dropped without an error. A gear lacking one of its attributes counts as missing, so even
// a complete gear2 behind it isn't read.
TEST(GearsSettings, AGapInTheNumberingEndsTheLists)
{
    // gear0, gear1, gear3: two types. point0..point4 without point2: two points.
    SettingsFile gaps(gears_list(
        "<gears><tooth h=\"5\" l0=\"8\" d=\"8\"/><gear0 image=\"a\" n=\"12\" num=\"1\"/>"
        "<gear1 image=\"b\" n=\"16\" num=\"2\"/><gear3 image=\"d\" n=\"24\" num=\"3\"/></gears>"
        "<points point0=\"1;1\" point1=\"2;2\" point3=\"3;3\" point4=\"4;4\"/>"));
    const GearsSettings s = gaps.read();
    EXPECT_EQ(s.m_types.size(), 2u);
    EXPECT_EQ(s.m_counts.size(), 2u);
    EXPECT_EQ(s.m_points.size(), 2u);

    // A type missing only its "num" ends the list there.
    SettingsFile no_num(gears_list(
        "<gears><tooth h=\"5\" l0=\"8\" d=\"8\"/><gear0 image=\"a\" n=\"12\" num=\"1\"/>"
        "<gear1 image=\"b\" n=\"16\"/><gear2 image=\"c\" n=\"24\" num=\"3\"/></gears>"));
    const GearsSettings t = no_num.read();
    ASSERT_EQ(t.m_types.size(), 1u);
    EXPECT_EQ(t.m_types[0].image, "a");
}

TEST(GearsSettings, MissingKeysReadAsZeroAndEmpty)
{
    // The back acceleration is the one key that has to be present, so the smallest readable node
    // still carries it.
    SettingsFile file("<mini_games><g1><gear_attach back_acceleration=\"1\"/></g1></mini_games>");
    const GearsSettings s = file.read();
    EXPECT_EQ(s.m_images_dir, "");
    EXPECT_TRUE(s.m_types.empty());
    EXPECT_TRUE(s.m_points.empty());
    EXPECT_EQ(s.m_start_speed, 0.0f);
    EXPECT_EQ(s.m_field_max, (Point2<int>(0, 0)));
}

TEST(GearsSettings, AFileThatCannotBeLoadedNamesItself)
{
    // The folder exists and is empty, so only the file itself is missing.
    testing_support::TempDir dir;
    const std::string missing = dir / "none.xml";
    try {
        GearsSettings(missing, "g1", nullptr, nullptr);
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "Coldnot load: " + missing);
    }
}

// The message gives the path of the attribute and its text as written, so "3e9;0" appears
// unchanged and not as a converted number. An absent back acceleration is reported with nothing
// after the equals sign.
TEST(GearsSettings, ValuesNoGameCanPlayWithAreInvalidSettings)
{
    struct Case { std::string list, error; };
    const std::string tooth = "<tooth h=\"5\" l0=\"8\" d=\"8\"/>";
    // The tooth pitch is l0 + d, so -8 and 8 cancel out to 0 and every radius would be 0. For the
    // field corners, 3e9 is above the largest 32-bit int, 2147483647, and infinity and NaN have no
    // int value at all; converting such floats is undefined in C++. The length 10 in the folder
    // case is that of "data/gears", whose first occurrence is the images attribute.
    const Case cases[] = {
        // No teeth: no radius, no angles.
        {gears_list("<gears>" + tooth + "<gear0 image=\"a\" n=\"0\" num=\"1\"/></gears>"),
         "g1/gears/gear0/@n = 0"},
        // No tooth pitch.
        {gears_list("<gears><tooth h=\"5\" l0=\"-8\" d=\"8\"/><gear0 image=\"a\" n=\"12\" num=\"1\"/></gears>"),
         "g1/gears/tooth/@l0 = -8"},
        // A back acceleration of 0 would divide the attach move by zero.
        {"<mini_games><g1><gear_attach back_acceleration=\"0\"/></g1></mini_games>",
         "g1/gear_attach/@back_acceleration = 0"},
        {"<mini_games><g1/></mini_games>", "g1/gear_attach/@back_acceleration = "},
        // Numbers that are no numbers.
        {gears_list("<ends><start speed=\"fast\"/></ends>"), "g1/ends/start/@speed = fast"},
        // Content names never leave the data folder.
        {gears_list("", "x=\"1\"").replace(gears_list("", "x=\"1\"").find("data/gears"), 10, "../secret"),
         "g1/@gears_images_dir = ../secret"},
        {gears_list("<gears>" + tooth + "<gear0 image=\"/etc/passwd\" n=\"12\" num=\"1\"/></gears>"),
         "g1/gears/gear0/@image = /etc/passwd"},
        // Field corners that no int holds.
        {with_field("min=\"3e9;0\" max=\"700;580\""), "g1/game_field/@min = 3e9;0"},
        {with_field("min=\"0;0\" max=\"700;-inf\""), "g1/game_field/@max = 700;-inf"},
        {with_field("min=\"nan;0\" max=\"700;580\""), "g1/game_field/@min = nan;0"},
    };
    for (const Case& c : cases) {
        SettingsFile file(c.list);
        // The list is printed with a mismatch, because the cases have no names of their own.
        EXPECT_EQ(error_of(file), "Invalid mini-game settings: " + c.error) << c.list;
    }
}

} // namespace gears_settings_test
