// The chain game's description: keys, the element types' list, and the
// descriptions the reader refuses.
#include "wobbin/chain_fixture.h"

#include <stdexcept>

namespace wobbin_settings_test {

namespace {

using chain_testing::ChainGame;

using ChainSettings = ChainGame;

TEST_F(ChainSettings, ReadsEveryKeyAndFiveTypesInIndexOrder)
{
    // With no id under element5 the list of types stops after element4, so the count of five
    // checked below does not depend on what else the fixture's keys hold.
    keys.erase("element5/@id");
    const auto s = read_settings();
    EXPECT_EQ(s->board_pos, (nelvo::math::Point2<int>{100, 50}));
    EXPECT_EQ(s->rows, 6);
    EXPECT_EQ(s->columns, 6);
    EXPECT_EQ(s->cells_images_dir, "cells");
    EXPECT_EQ(s->consume_num, 3);
    EXPECT_EQ(s->num_consume_for_complete, 12);
    EXPECT_EQ(s->dist_start, 15);
    EXPECT_EQ(s->dist_finish, 25);
    EXPECT_FLOAT_EQ(s->initial_speed, 100.0f);
    EXPECT_FLOAT_EQ(s->acceleration, 2000.0f);
    EXPECT_FLOAT_EQ(s->speed_max, 1000.0f);
    EXPECT_FLOAT_EQ(s->back_accel_path, 50.0f);
    EXPECT_FLOAT_EQ(s->normal1_time_min, 2.5f);
    EXPECT_FLOAT_EQ(s->normal1_time_max, 6.0f);
    ASSERT_EQ(s->element_types.size(), 5u);
    for (int n = 0; n < 5; ++n) {
        EXPECT_EQ(s->element_types[std::size_t(n)].id, "t" + std::to_string(n));
        EXPECT_EQ(s->element_types[std::size_t(n)].states[nelvo::wobbin::state_hint].rows_in_animation, 4);
        EXPECT_FLOAT_EQ(s->element_types[std::size_t(n)].states[nelvo::wobbin::state_disappear].animation_time, 0.4f);
    }
    // The rows and columns come in that order.
    keys["board/@rows_cols"] = "4;7";
    // Unequal sides are needed to prove the order: with the 6 by 6 board above, swapped rows and
    // columns would pass unnoticed. Each read takes the keys as they stand now, while s keeps the
    // values of the first read.
    EXPECT_EQ(read_settings()->rows, 4);
    EXPECT_EQ(read_settings()->columns, 7);
    // The callbacks are the constructor's.
    mouse = {7, 9};
    // The mouse moved after s was read, so the callback must fetch the position when it is called;
    // a position stored while reading would fail here.
    EXPECT_EQ(s->position_callback(), (nelvo::math::Point2<int>{7, 9}));
    s->event_callback();
    EXPECT_EQ(events, 1);
}

TEST_F(ChainSettings, IdleWaitsLieInTheNormal1Interval)
{
    // The first draws after seed 0 are 38 and 7719; k = 3.0518509e-05.
    const auto s = read_settings();
    // Seeded after the settings are read and right before the draws, so that nothing else can take
    // a number from the sequence.
    nelvo::srand(0);
    // The wait is draw * (max - min) * k + min, with 6.0 - 2.5 = 3.5: draw 38 gives about 2.504
    // seconds and draw 7719 about 3.325.
    EXPECT_FLOAT_EQ(nelvo::wobbin::WobbinElement::draw_idle_time(s.get()), 38 * 3.5f * 3.0518509e-05f + 2.5f);
    EXPECT_FLOAT_EQ(nelvo::wobbin::WobbinElement::draw_idle_time(s.get()), 7719 * 3.5f * 3.0518509e-05f + 2.5f);
    // Both start beyond the opposite end of the interval, so the first wait replaces them.
    float low = 10, high = 0;
    for (int i = 0; i < 5000; ++i) {
        const float wait = nelvo::wobbin::WobbinElement::draw_idle_time(s.get());
        low = std::min(low, wait);
        high = std::max(high, wait);
    }
    EXPECT_GE(low, 2.5f);
    // A wait under 2.51 takes a draw of 93 or less, since 93 * 3.5 * k is just under 0.01. The
    // loop carries on the sequence of seed 0, so these bounds meet the same 5000 waits on every
    // run.
    EXPECT_LT(low, 2.51f);
    EXPECT_LE(high, 6.0f);
    EXPECT_GT(high, 5.99f);
}

// Descriptions the game cannot run on: each raises the settings error
// naming the key.
TEST_F(ChainSettings, RefusesDescriptionsOutsideTheGamesLimits)
{
    struct Case {
        const char* what;
        std::map<std::string, std::string> change;  // "" removes the key
        const char* message;
    };
    // The expected message ends with the value as the description spells it, such as 1e12;0, and
    // with nothing after the equals sign when the key is absent. Runs of 7 are reported against
    // the board size, although that case changes only the consume number. Eleven rows is the first
    // size refused: the board test gets ten past the reader.
    const Case cases[] = {
            {"types 0, 1 and 3: the list ends at the missing 2",
             {{"element2/@id", ""}, {"element4/@id", ""}},
             "Invalid mini-game settings: chain/element2/@id = "},
            {"a consume number below 2", {{"consume/@num", "1"}}, "Invalid mini-game settings: chain/consume/@num = 1"},
            {"no consume number", {{"consume/@num", ""}}, "Invalid mini-game settings: chain/consume/@num = "},
            {"a strip of no frames",
             {{"element3/states/active/@rows_in_animation", "0"}},
             "Invalid mini-game settings: chain/element3/states/active/@rows_in_animation = 0"},
            {"no braking path", {{"line/@back_accel_path", "0"}},
             "Invalid mini-game settings: chain/line/@back_accel_path = 0"},
            {"a negative braking path", {{"line/@back_accel_path", "-5"}},
             "Invalid mini-game settings: chain/line/@back_accel_path = -5"},
            {"one row: no run can form", {{"board/@rows_cols", "1;6"}},
             "Invalid mini-game settings: chain/board/@rows_cols = 1;6"},
            {"runs longer than both sides", {{"consume/@num", "7"}},
             "Invalid mini-game settings: chain/board/@rows_cols = 6;6"},
            {"no board size", {{"board/@rows_cols", ""}}, "Invalid mini-game settings: chain/board/@rows_cols = "},
            {"a side past the limit", {{"board/@rows_cols", "11;6"}},
             "Invalid mini-game settings: chain/board/@rows_cols = 11;6"},
            {"a board far off the screen", {{"board/@pos", "1e12;0"}},
             "Invalid mini-game settings: chain/board/@pos = 1e12;0"},
            {"an images folder that climbs", {{"@cells_images_dir", "../cells"}},
             "Invalid mini-game settings: chain/@cells_images_dir = ../cells"},
            {"a type id that names another folder", {{"element1/@id", "x/y"}},
             "Invalid mini-game settings: chain/element1/@id = x/y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Start again from the full description; otherwise an earlier case's bad key would remain
        // and could raise its own error first.
        keys = chain_testing::default_keys();
        for (const auto& [key, value] : c.change)
            if (value.empty())
                keys.erase(key);
            else
                keys[key] = value;
        try {
            read_settings();
            // This failure is not fatal, so the remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST_F(ChainSettings, AcceptsTheNarrowestBoardsThatAllowRuns)
{
    // Two rows of six: only horizontal runs, by sliding a column.
    keys["board/@rows_cols"] = "2;6";
    // Starting the game, rather than only reading its settings, also covers the search for a first
    // board, which throws when it finds none with a move.
    EXPECT_NO_THROW(start());
    // Three rows of two columns with runs of 3: only vertical runs.
    keys["board/@rows_cols"] = "3;2";
    EXPECT_NO_THROW(start());
    // Here a run fills a whole column. For example, a column of types 1, 1, 2 is completed by
    // sliding the third row one cell if its other element is a 1.
    EXPECT_FALSE(game->is_stuck());
}

} // namespace

} // namespace wobbin_settings_test
