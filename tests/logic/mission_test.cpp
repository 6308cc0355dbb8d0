/*
 * Checks how a mission moves from playing to complete or failed, and how it is stored. The state
 * is decided in update(), from the fouls left in the game and the auto completion setting, so the
 * tests set both before the game is initialised and then run the update by hand. The record holds
 * the state but not the game, which has to be set again after reading.
 */
#include "logic/mission.h"

#include "record_bytes.h"
#include "logic/Game.h"
#include "logic/settings.h"
#include "nelvo/io/factory.h"
#include "nelvo/io/membuf.h"
#include "nelvo/io/shared.h"
#include "nelvo/io/stream.h"
#include "support/config_guard.h"
#include "support/test_game_creator.h"

#include <gtest/gtest.h>

#include <memory>

namespace mission_test {

using logic_tests::Bytes;
using nelvo::brannoc::logic::Game;
using nelvo::brannoc::logic::Mission;
using nelvo::io::IStream;
using nelvo::io::MemBuf;
using nelvo::io::OStream;
using testing_support::TestGameCreator;

namespace {

// The setting is given as text, as it would stand in the configuration.
void set_auto_complete(testing_support::ConfigGuard& config, const char* value)
{
    config.set("game/@auto_mission_complete", value, nelvo::brannoc::logic::auto_mission_complete);
}

} // namespace

TEST(Mission, FailsOnceNoFoulIsLeft)
{
    testing_support::ConfigGuard config;
    set_auto_complete(config, "true");
    struct Case {
        int fouls;
        bool auto_complete;
        int state;
    };
    // In the first row both rules apply, as the empty level is also done, and running out of fouls
    // wins. The last row has no foul left either, but without auto completion update() changes
    // nothing.
    const Case cases[] = {
        {0, true, Mission::state_failed},
        // The empty level has nothing to find: done at once.
        {2, true, Mission::state_complete},
        {0, false, Mission::state_playing},
    };
    for (const Case& c : cases) {
        set_auto_complete(config, c.auto_complete ? "true" : "false");
        TestGameCreator creator;
        creator.start_state.fouls = c.fouls;
        Game game;
        game.init(creator, nullptr);
        ASSERT_NE(game.mission(), nullptr);
        EXPECT_EQ(game.mission()->game(), &game);
        EXPECT_EQ(game.mission()->state(), Mission::state_playing);
        game.mission()->update();
        EXPECT_EQ(game.mission()->state(), c.state) << c.fouls << " " << c.auto_complete;
    }
}

TEST(Mission, ACompleteMissionStillFailsOnTheLastFoul)
{
    testing_support::ConfigGuard config;
    set_auto_complete(config, "true");
    TestGameCreator creator;
    Game game;
    game.init(creator, nullptr);
    // Sets the state directly, without waiting for an update. The next update still looks at the
    // fouls, so complete is not final.
    game.mission()->complete();
    EXPECT_EQ(game.mission()->state(), Mission::state_complete);
    game.mission()->update();
    EXPECT_EQ(game.mission()->state(), Mission::state_failed);

    // A mission outside any game has nothing to watch.
    Mission alone;
    alone.update();
    EXPECT_EQ(alone.state(), Mission::state_playing);
}

TEST(Mission, RecordRoundTripsWithoutItsGame)
{
    Game game;
    auto mission = std::make_shared<Mission>();
    mission->set_game(&game);
    mission->complete();

    MemBuf record;
    {
        OStream out(&record, nullptr);
        mission->write(out);
    }
    // One byte for the base part, then the state as a 32-bit number, 2 for complete.
    EXPECT_EQ(record.str(), Bytes().u8(0).u32(2).data());

    // As a shared object: written once, made again through its factory.
    MemBuf buffer;
    {
        OStream out(&buffer, nullptr);
        out << mission << mission;
    }
    std::shared_ptr<Mission> first, second;
    {
        IStream in(&buffer, nullptr);
        in >> first >> second;
        EXPECT_EQ(in.state(), 0u);
    }
    ASSERT_NE(first, nullptr);
    // Both reads give the same new object, so sharing survives the stream.
    EXPECT_EQ(first, second);
    EXPECT_NE(first, mission);
    EXPECT_EQ(first->state(), Mission::state_complete);
    EXPECT_EQ(first->game(), nullptr);

    // A record cut before the state keeps the state it had.
    MemBuf cut;
    // The first byte completes the base part; the second is only one of the four bytes of the
    // state.
    cut.sputn("\0\1", 2);
    IStream in(&cut, nullptr);
    in.set_exceptions(0);
    Mission failed;
    failed.fail();
    failed.set_game(&game);
    failed.read(in);
    EXPECT_NE(in.state() & nelvo::io::Stream::fail, 0u);
    EXPECT_EQ(failed.state(), Mission::state_failed);
    // The game is cleared even though the read failed, while the state is kept.
    EXPECT_EQ(failed.game(), nullptr);
}

TEST(Mission, FactoryIsRegisteredUnderItsTypeName)
{
    nelvo::AbstractFactory* factory = nelvo::find_factory("class nelvo::brannoc::logic::Mission");
    ASSERT_NE(factory, nullptr);
    void* made = factory->create();
    ASSERT_NE(made, nullptr);
    // The factory returns a void pointer, which dynamic_cast does not accept, so it is first
    // turned back into the base Object.
    auto* mission = dynamic_cast<Mission*>(static_cast<nelvo::io::Object*>(made));
    ASSERT_NE(mission, nullptr);
    EXPECT_EQ(mission->state(), Mission::state_playing);
    // What the factory made goes back to the factory, not to delete.
    factory->destroy(made);
}

} // namespace mission_test
