// The pipe game's description read from small lists: what absent keys give,
// where the numbered lists end, the "row;column" order of the pair texts, and
// the descriptions that are refused with the key that holds the fault.
#include "pipe/pipe_settings.h"

#include "tests/pipe/pipe_fixture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace pipe_settings_test {

namespace {

using nelvo::pipe::PipeSettings;
using pipe_testing::list_of;

// The least that is accepted for the shared part: a size with both numbers above zero and one
// type. It holds no board node, so a test can put its own in front.
const std::string one_type = "<pipe><elements size=\"20;30\"><element0 id=\"I\" connection0=\"UD\"/></elements></pipe>\n";

// Reads body as the game "g", so its board is looked up under g/board. The two callbacks are null,
// which is enough for tests that only look at the parsed values.
PipeSettings read(const std::string& body)
{
    return PipeSettings(list_of(body), "g", nullptr, nullptr);
}

TEST(PipeSettings, ReadsTheBoardTheSharedElementsAndTheTimings)
{
    // The texts are uneven on purpose: a space after a semicolon, a fraction, an unknown type id,
    // a cell without an id, and a type without strip values, so that one read covers the lenient
    // cases.
    const PipeSettings s = read(
        "<g><board pos=\"120;45\" rows_cols=\"3;5\" cells_images_dir=\"data/pipe\">\n"
        "  <need_connect0 cell0=\"2;4\" cell1=\"0;1\"/>\n"
        "  <need_connect1 cell0=\"1; 0\" cell1=\"7.9;3\"/>\n"
        "  <cell_0_1 element_id=\"L\" situation=\"2\"/>\n"
        "  <cell_1_0 element_id=\"nothing\"/>\n"
        "  <cell_2_4 situation=\"0\"/>\n"
        "</board></g>\n"
        "<pipe><elements size=\"20;30\" time_up=\"0.25\" time_down=\"0.5\" time_activation=\"1.5\">\n"
        "  <element0 id=\"I\" rows_in_animations=\"8\" animation_time=\"0.6\" connection0=\"UD\"/>\n"
        "  <element1 id=\"L\" connection0=\"UR\" connection1=\"D\" connection2=\"LRU\"/>\n"
        "</elements></pipe>\n");

    EXPECT_EQ(s.board_position(), (nelvo::math::Point2<std::int32_t>(120, 45)));
    EXPECT_EQ(s.rows(), 3);
    EXPECT_EQ(s.columns(), 5);
    EXPECT_EQ(s.cells_images_dir(), "data/pipe");
    // Size is width before height, unlike rows_cols, where the rows come first.
    EXPECT_EQ(s.element_size(), (nelvo::math::Dimensions2<std::int32_t>(20, 30)));
    EXPECT_EQ(s.time_up(), 0.25f);
    EXPECT_EQ(s.time_down(), 0.5f);
    EXPECT_EQ(s.time_activation(), 1.5f);

    // "2;4" is row 2, column 4: x 4, y 2.
    ASSERT_EQ(s.need_connect().size(), 2u);
    EXPECT_EQ(s.need_connect()[0].first, (nelvo::math::Point2<std::int32_t>(4, 2)));
    EXPECT_EQ(s.need_connect()[0].second, (nelvo::math::Point2<std::int32_t>(1, 0)));
    EXPECT_EQ(s.need_connect()[1].first, (nelvo::math::Point2<std::int32_t>(0, 1)));
    // From "7.9;3" the fraction is cut off, giving row 7. That row is not on this board of 3 rows,
    // yet the second cell of a pair is accepted there; the first cell must lie on the board.
    EXPECT_EQ(s.need_connect()[1].second, (nelvo::math::Point2<std::int32_t>(3, 7)));

    ASSERT_EQ(s.element_types().size(), 2u);
    const PipeSettings::ElementType& straight = s.element_types()[0];
    EXPECT_EQ(straight.id, "I");
    EXPECT_EQ(straight.rows_in_animations, 8);
    EXPECT_EQ(straight.animation_time, 0.6f);
    // The sides are numbered 0 to 3 from up, clockwise, so "UD" becomes 0 and 2.
    EXPECT_EQ(straight.pairs, (std::vector<std::pair<int, int>>{{0, 2}}));
    EXPECT_TRUE(straight.ends.empty());
    // One letter is an end; from a longer text the first two letters pair.
    const PipeSettings::ElementType& corner = s.element_types()[1];
    // Absent strip values read as zero and are not refused, unlike an absent element size.
    EXPECT_EQ(corner.rows_in_animations, 0);
    EXPECT_EQ(corner.animation_time, 0.0f);
    // "UR" gives 0 and 1. "LRU" gives 3 and 1, in the order of its letters, and its U is dropped.
    // The "D" between them goes to the ends, so the pairs close up and their index is not the
    // connection number.
    EXPECT_EQ(corner.pairs, (std::vector<std::pair<int, int>>{{0, 1}, {3, 1}}));
    EXPECT_EQ(corner.ends, std::vector<int>{2});

    // Every place of the 3 × 5 board has an entry, also the twelve that no cell node mentions.
    ASSERT_EQ(s.cells().size(), 15u);
    // The arguments are column, then row, so the node cell_0_1 is read back as cell(1, 0). Its "L"
    // is the second type, index 1.
    EXPECT_EQ(s.cell(1, 0).element_type, 1);
    EXPECT_EQ(s.cell(1, 0).situation, 2);
    // An unknown id and a missing one take the first type; no situation is
    // a turnable cell, situation 0 a fixed unturned one.
    EXPECT_EQ(s.cell(0, 1).element_type, 0);
    EXPECT_EQ(s.cell(0, 1).situation, -1);
    EXPECT_EQ(s.cell(4, 2).element_type, 0);
    EXPECT_EQ(s.cell(4, 2).situation, 0);
    // No node exists for this place at all, and it comes out turnable just like a node without a
    // situation; −1 stands for turnable.
    EXPECT_EQ(s.cell(2, 2).situation, -1);
}

TEST(PipeSettings, NumberedListsEndAtTheFirstGap)
{
    // The name appears only in the failure trace; pairs and types are the list lengths expected
    // after reading body.
    struct Case {
        const char* name;
        std::string body;
        std::size_t pairs;
        std::size_t types;
    };
    // element2 is complete, but reading stops where element1 is missing, so it is never reached.
    const std::string types_0_and_2 = "<pipe><elements size=\"20;20\"><element0 id=\"I\" connection0=\"UD\"/>"
                                      "<element2 id=\"L\" connection0=\"UR\"/></elements></pipe>\n";
    // A pair counts only with both of its cells. A half-written one ends the list like a missing
    // one, and whole pairs after it are not read: in the third case need_connect2 is complete, yet
    // only pair 0 remains.
    const Case cases[] = {
        {"no need_connect: no pairs", "<g><board rows_cols=\"2;2\"/></g>\n" + one_type, 0, 1},
        {"pair 0 without cell1 ends the list",
         "<g><board rows_cols=\"2;2\"><need_connect0 cell0=\"0;0\"/><need_connect1 cell0=\"0;0\" cell1=\"1;1\"/>"
         "</board></g>\n" + one_type,
         0, 1},
        {"pair 1 without cell0 ends it after pair 0",
         "<g><board rows_cols=\"2;2\"><need_connect0 cell0=\"0;0\" cell1=\"1;1\"/><need_connect1 cell1=\"1;1\"/>"
         "<need_connect2 cell0=\"0;0\" cell1=\"1;1\"/></board></g>\n" + one_type,
         1, 1},
        {"types 0 and 2 without 1 give one type", "<g><board rows_cols=\"1;1\"/></g>\n" + types_0_and_2, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PipeSettings s = read(c.body);
        EXPECT_EQ(s.need_connect().size(), c.pairs);
        EXPECT_EQ(s.element_types().size(), c.types);
    }
}

TEST(PipeSettings, AbsentKeysGiveAnEmptyBoardAndZeroTimes)
{
    // There is no "g" node here. A missing board is read as 0 × 0 with no cells and is not an
    // error, so a wrong game id gives an empty board rather than an exception.
    const PipeSettings s = read(one_type);
    EXPECT_EQ(s.board_position(), (nelvo::math::Point2<std::int32_t>(0, 0)));
    EXPECT_EQ(s.rows(), 0);
    EXPECT_EQ(s.columns(), 0);
    EXPECT_TRUE(s.cells().empty());
    EXPECT_TRUE(s.need_connect().empty());
    EXPECT_EQ(s.cells_images_dir(), "");
    EXPECT_EQ(s.time_up(), 0.0f);
    EXPECT_EQ(s.time_activation(), 0.0f);
}

TEST(PipeSettings, TheSameIdLaterSelectsTheLaterType)
{
    const PipeSettings s = read("<g><board rows_cols=\"1;1\"><cell_0_0 element_id=\"I\"/></board></g>\n"
                                "<pipe><elements size=\"20;20\"><element0 id=\"I\" connection0=\"UD\"/>"
                                "<element1 id=\"I\" connection0=\"LR\"/></elements></pipe>\n");
    // Both types stay in the list; only the lookup by id goes to the later one.
    EXPECT_EQ(s.element_types().size(), 2u);
    // Index 1 proves that the id was found, since an id that is not found falls back to index 0.
    EXPECT_EQ(s.cell(0, 0).element_type, 1);
}

TEST(PipeSettings, KeepsTheScreensCallbacks)
{
    int events = 0;
    // Built directly because read passes null callbacks. The second lambda holds events by
    // reference, so the counter is declared first and outlives the settings.
    const PipeSettings s(
        list_of(one_type), "g", [] { return nelvo::math::Point2<int>(7, 8); }, [&] { ++events; });
    EXPECT_EQ(s.position_callback()(), (nelvo::math::Point2<int>(7, 8)));
    s.event_callback()();
    // Exactly one also shows that constructing the settings did not call the event itself.
    EXPECT_EQ(events, 1);
}

TEST(PipeSettings, InvalidDescriptionsNameTheirKey)
{
    // message is the whole text of the exception, compared in full, so a change of wording or key
    // path shows up here.
    struct Case {
        const char* name;
        std::string body;
        std::string message;
    };
    // A valid board for the cases whose fault is in the elements, so that the reported key can
    // only come from there.
    const std::string board = "<g><board rows_cols=\"2;3\"/></g>\n";
    const std::string prefix = "Invalid mini-game settings: ";
    // Each message is the path of the node, "/@", the attribute and the text as written, so "-2;3"
    // comes back unparsed and an absent attribute leaves nothing after the "= ". Limits are tried
    // just past the edge where there is one: on a board of 2 rows the last row is 1, so a pair
    // starting at "2;0" is refused. A size of "20" lacks its height and is refused like a zero.
    const Case cases[] = {
        {"element width 0", board + "<pipe><elements size=\"0;20\"><element0 id=\"I\"/></elements></pipe>",
         prefix + "pipe/elements/@size = 0;20"},
        {"element height 0", board + "<pipe><elements size=\"20\"><element0 id=\"I\"/></elements></pipe>",
         prefix + "pipe/elements/@size = 20"},
        {"no element size", board + "<pipe><elements><element0 id=\"I\"/></elements></pipe>",
         prefix + "pipe/elements/@size = "},
        {"no element types", board + "<pipe><elements size=\"20;20\"/></pipe>",
         prefix + "pipe/elements/element0/@id = "},
        {"a pair starting below the board",
         "<g><board rows_cols=\"2;3\"><need_connect0 cell0=\"2;0\" cell1=\"0;0\"/></board></g>" + one_type,
         prefix + "g/board/need_connect0/@cell0 = 2;0"},
        {"a pair starting left of the board",
         "<g><board rows_cols=\"2;3\"><need_connect0 cell0=\"0;-1\" cell1=\"0;0\"/></board></g>" + one_type,
         prefix + "g/board/need_connect0/@cell0 = 0;-1"},
        {"a pair text without ';'",
         "<g><board rows_cols=\"2;3\"><need_connect0 cell0=\"0;0\" cell1=\"12\"/></board></g>" + one_type,
         prefix + "g/board/need_connect0/@cell1 = 12"},
        {"an unknown side letter", board + "<pipe><elements size=\"20;20\"><element0 id=\"I\" connection0=\"UX\"/>"
                                           "</elements></pipe>",
         prefix + "pipe/elements/element0/@connection0 = UX"},
        {"a lower-case end", board + "<pipe><elements size=\"20;20\"><element0 id=\"I\" connection0=\"UD\" "
                                     "connection1=\"u\"/></elements></pipe>",
         prefix + "pipe/elements/element0/@connection1 = u"},
        {"an empty connection", board + "<pipe><elements size=\"20;20\"><element0 id=\"I\" connection0=\"\"/>"
                                        "</elements></pipe>",
         prefix + "pipe/elements/element0/@connection0 = "},
        {"a negative board", "<g><board rows_cols=\"-2;3\"/></g>" + one_type, prefix + "g/board/@rows_cols = -2;3"},
        {"a board too large to allocate", "<g><board rows_cols=\"100000;100000\"/></g>" + one_type,
         prefix + "g/board/@rows_cols = 100000;100000"},
        {"a board far off the screen", "<g><board pos=\"0;-2000000\" rows_cols=\"1;1\"/></g>" + one_type,
         prefix + "g/board/@pos = 0;-2000000"},
        {"elements too large to place", board + "<pipe><elements size=\"20;99999\"><element0 id=\"I\"/>"
                                                "</elements></pipe>",
         prefix + "pipe/elements/@size = 20;99999"},
        {"an images folder outside the content",
         "<g><board rows_cols=\"1;1\" cells_images_dir=\"../secret\"/></g>" + one_type,
         prefix + "g/board/@cells_images_dir = ../secret"},
        {"a situation that is no number",
         "<g><board rows_cols=\"1;1\"><cell_0_0 situation=\"up\"/></board></g>" + one_type,
         prefix + "g/board/cell_0_0/@situation = up"},
        {"a type id that climbs", board + "<pipe><elements size=\"20;20\"><element0 id=\"../../x\"/></elements></pipe>",
         prefix + "pipe/elements/element0/@id = ../../x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // The result is dropped on purpose; the constructor alone must throw.
            read(c.body);
            // Records a failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            // The message is a std::string, so the comparison is of the characters and not of two
            // pointers. An error from list_of would be caught here too, but its different text
            // would fail the case.
            EXPECT_EQ(error.what(), c.message);
        }
    }
}

TEST(PipeSettings, SidesAreReadFromTheirLetters)
{
    // Clockwise numbering lets a quarter turn be an addition of 1, as the elements rely on when
    // they turn their sides.
    EXPECT_EQ(nelvo::pipe::direction_from_letter('U'), 0);
    EXPECT_EQ(nelvo::pipe::direction_from_letter('R'), 1);
    EXPECT_EQ(nelvo::pipe::direction_from_letter('D'), 2);
    EXPECT_EQ(nelvo::pipe::direction_from_letter('L'), 3);
    // Only the four capitals count; anything else gives −1. This is the same strictness that
    // refuses the connection "u" among the invalid descriptions.
    EXPECT_EQ(nelvo::pipe::direction_from_letter('l'), -1);
    EXPECT_EQ(nelvo::pipe::direction_from_letter('\0'), -1);
}

} // namespace

} // namespace pipe_settings_test
