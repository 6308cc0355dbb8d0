/*
 * Drives LevelSoundsPlayer, which reads a level's list of background sounds from XML and plays
 * them on the game clock. In most tests a fake sound system writes starts and halts down as text,
 * and the fixture supplies a game whose clock moves in quarter-second steps. A test writes a list,
 * seeds the random draws, calls init, advances the clock and compares the events taken since the
 * last look. The seed must come before init, because init already draws the first waiting time of
 * a single sound. The last test runs a level through the game screen instead.
 */
#include "gui/scene/level_sounds_player.h"

#include "gui/game_screen_fixture.h"
#include "logic/Game.h"
#include "nelvo/brisko/sounds.h"
#include "nelvo/crt_random.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "support/test_game_creator.h"

#include "engine/sound/SoundManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace level_sounds_player_test {

using nelvo::brannoc::gui::LevelSoundsPlayer;

namespace {

// Records each start ("play" or "loop" and the name as the sound system
// looks it up) and each halt of a sound still playing. Loops sound until
// halted; single sounds end at once.
class AmbientSounds : public Vivra::SoundManager {
public:
    // Installs itself as the audio back end, so a player made afterwards reaches this object
    // without being handed it.
    AmbientSounds() { nelvo::brisko::set_audio_for_testing(this, nullptr); }
    ~AmbientSounds() override
    {
        // Sounds are stopped while the instances still exist and this object is still installed;
        // members are destroyed only after this body. The handle counter goes back to 1 so that
        // the next test numbers its sounds as if it ran alone.
        nelvo::brisko::stop_all_sounds();
        nelvo::brisko::set_next_sound_handle_for_testing(1);
        nelvo::brisko::set_audio_for_testing(nullptr, nullptr);
    }

    int32_t FindSoundBySource(const std::string& name) override
    {
        // A lookup never fails, and the same name asked for twice gets two ids. The id is the
        // index into m_names, which SpawnInstance uses to find the name again.
        m_names.push_back(name);
        return static_cast<int32_t>(m_names.size() - 1);
    }
    Vivra::SoundInstance* SpawnInstance(int32_t id) override
    {
        // Instances stay owned here until the fake goes. Holding them by unique_ptr keeps the
        // returned raw pointers valid when the vector grows. An id that no lookup gave out throws
        // from at().
        m_instances.push_back(std::make_unique<Instance>(*this, m_names.at(static_cast<std::size_t>(id))));
        return m_instances.back().get();
    }

    std::vector<std::string> take_events()
    {
        std::vector<std::string> taken;
        // Swapping empties the record, so each call answers only what happened since the one
        // before. A test that skips a call finds the earlier events in its next result.
        taken.swap(events);
        return taken;
    }

    std::vector<std::string> events;

private:
    struct Instance : Vivra::SoundInstance {
        Instance(AmbientSounds& owner, std::string name) : owner(owner), name(std::move(name)) {}
        bool Start(bool loop, bool) override
        {
            looping = loop;
            owner.events.push_back((loop ? "loop " : "play ") + name);
            return true;
        }
        void Halt() override
        {
            // Only the first halt of a running loop is recorded. Halting a single sound or halting
            // a loop twice leaves no event, so a "halt" line proves that a loop was cut off.
            if (looping && !halted)
                owner.events.push_back("halt " + name);
            halted = true;
        }
        bool IsSounding() override { return looping && !halted; }

        AmbientSounds& owner;
        std::string name;
        bool looping = false;
        bool halted = false;
    };
    std::vector<std::string> m_names;
    std::vector<std::unique_ptr<Instance>> m_instances;
};

// The name the sound system is asked for: "/" turned to "\", no extension.
std::string looked_up(const std::string& name)
{
    // Both slashes of each pair are turned, so the pairs stay doubled, while "wind/far.ogg" ends
    // in "wind\far" with a single one. A name without a dot would be kept whole, since rfind then
    // gives npos.
    std::string key = "data//sound//game//amb//" + name.substr(0, name.rfind('.'));
    for (char& c : key)
        if (c == '/')
            c = '\\';
    return key;
}

class LevelSoundsTest : public testing::Test {
protected:
    LevelSoundsTest() { game.init(creator, nullptr); }

    // A list file of the given entries ("<sound0 .../>" ...).
    std::string list(const std::string& entries)
    {
        const std::string file = folder / "level.xml";
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the path is returned. Each call overwrites the same level.xml, so a player has to
        // be initialised before the next list is written.
        std::ofstream(file) << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><sounds>" << entries
                            << "</sounds></root>\n";
        return file;
    }

    // Advances the game clock to t in steps of 0.25 s, updating the player
    // after each; answers the events.
    std::vector<std::string> run_to(LevelSoundsPlayer& player, float t)
    {
        // The half step of slack keeps rounding from adding a step: for t = 5 the loop goes on at
        // 4.75 (4.875 < 5) and stops at 5.0. It ends only if the clock moves, so it must not be
        // called while the game is paused.
        while (game.time() + 0.125f < t) {
            game.update(0.25f);
            player.update();
        }
        return sounds.take_events();
    }

    // Declared first, so the fake is installed before the game is set up and is destroyed after
    // it. The creator likewise precedes the game that is initialised with it.
    AmbientSounds sounds;
    testing_support::TestGameCreator creator;
    nelvo::brannoc::logic::Game game;
    testing_support::TempDir folder;
};

} // namespace

TEST_F(LevelSoundsTest, SingleSoundsComeBackAfterRandomIntervalsOnTheGameClock)
{
    LevelSoundsPlayer player(&game);
    nelvo::srand(1);  // draws 41, 18467, 6334
    player.init(list(R"(<sound0 fname="drip.ogg" looped="false" time_interval="5;10"/>)"));
    ASSERT_EQ(player.sounds().size(), 1u);
    // The draw is scaled onto the width of the interval: 41 * 5 / 32767 is about 0.006, so the
    // sound is due at 5.006. It is therefore silent at 5.0 and plays at the next step, 5.25.
    const float first = 5 + 41.0f * 5 / 32767;
    EXPECT_FLOAT_EQ(player.sounds()[0].next_time, first);
    EXPECT_EQ(player.sounds()[0].interval_max, 10.0f);

    EXPECT_TRUE(run_to(player, 5.0f).empty());
    EXPECT_EQ(run_to(player, 5.25f), std::vector<std::string>{"play " + looked_up("drip.ogg")});
    // Scheduled again from the clock at which it played.
    const float second = 5.25f + 5 + 18467.0f * 5 / 32767;
    EXPECT_FLOAT_EQ(player.sounds()[0].next_time, second);
    EXPECT_TRUE(run_to(player, 13.0f).empty());  // second is 13.068
    EXPECT_EQ(run_to(player, 13.25f).size(), 1u);

    // A pause of a minute: the clock stands still, nothing plays, and
    // afterwards only the sound that was due.
    const float due = player.sounds()[0].next_time;
    game.pause();
    // A counted loop, because run_to would wait forever on a clock that stands still; 240 steps of
    // 0.25 s make the minute.
    for (int i = 0; i < 240; ++i) {
        game.update(0.25f);
        player.update();
    }
    EXPECT_TRUE(sounds.take_events().empty());
    game.resume();
    EXPECT_TRUE(run_to(player, due - 0.25f).empty());
    EXPECT_EQ(run_to(player, due + 0.25f).size(), 1u);
}

TEST_F(LevelSoundsTest, LoopsPlayFromInitUntilThePlayerGoes)
{
    {
        // The inner block ends the player's life before the last check, which expects its loop to
        // be halted by then.
        LevelSoundsPlayer player(&game);
        nelvo::srand(1);
        player.init(list(R"(<sound0 fname="rain.ogg" looped="1" time_interval="0;0"/>)"
                         R"(<sound1 fname="wind/far.ogg" looped="false" time_interval="5"/>)"
                         R"(<sound3 fname="never.ogg" looped="true" time_interval="1;2"/>)"));
        // sound2 is missing, so sound3 is not read.
        ASSERT_EQ(player.sounds().size(), 2u);
        EXPECT_EQ(sounds.take_events(), std::vector<std::string>{"loop " + looked_up("rain.ogg")});
        EXPECT_NE(player.sounds()[0].instance, 0u);
        // One number is a fixed interval: every 5 s.
        EXPECT_EQ(player.sounds()[1].interval_min, 5.0f);
        EXPECT_EQ(player.sounds()[1].interval_max, 5.0f);
        EXPECT_FLOAT_EQ(player.sounds()[1].next_time, 5.0f);
        // A sound is due as soon as the clock reaches its time, not only once it has passed it: it
        // plays at exactly 5.0 and is then set to 10.0.
        EXPECT_EQ(run_to(player, 5.0f), std::vector<std::string>{"play " + looked_up("wind/far.ogg")});
        EXPECT_FLOAT_EQ(player.sounds()[1].next_time, 10.0f);
        EXPECT_TRUE(run_to(player, 9.75f).empty());
        EXPECT_EQ(run_to(player, 10.0f).size(), 1u);
    }
    EXPECT_EQ(sounds.take_events(), std::vector<std::string>{"halt " + looked_up("rain.ogg")});
}

TEST_F(LevelSoundsTest, ADamagedEntryEndsTheListWithAWarningAndTheLevelGoesOn)
{
    struct Case {
        const char* what;
        std::string entry;
        const char* logged;
    };
    // Each bad entry stands between two good ones. One remaining sound means that reading stopped
    // there, not that the entry was skipped. The null text marks the case that ends the list
    // without a warning, just as a missing entry does.
    const Case cases[] = {
        {"looped is no bool", R"(<sound1 fname="b.ogg" looped="yes" time_interval="1;2"/>)", "looped = 'yes'"},
        {"a name climbing out", R"(<sound1 fname="../x.ogg" looped="false" time_interval="1;2"/>)", "'../x.ogg'"},
        {"an absolute name", R"(<sound1 fname="/etc/x" looped="false" time_interval="1;2"/>)", "'/etc/x'"},
        {"a missing key", R"(<sound1 fname="b.ogg" time_interval="1;2"/>)", nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A log file of its own for each case, so a warning from an earlier case cannot satisfy
        // the search.
        testing_support::LogCapture log(folder / ("log" + std::to_string(++n) + ".txt"));
        LevelSoundsPlayer player(&game);
        const std::string file =
            list(R"(<sound0 fname="a.ogg" looped="false" time_interval="1;2"/>)" + c.entry +
                 R"(<sound2 fname="c.ogg" looped="false" time_interval="1;2"/>)");
        EXPECT_NO_THROW(player.init(file));
        ASSERT_EQ(player.sounds().size(), 1u);
        EXPECT_EQ(player.sounds()[0].file_name, "a.ogg");
        if (c.logged) {
            EXPECT_NE(log.text().find("[Brannoc.LevelSounds] warning: " + file + ": sounds/sound1"),
                      std::string::npos)
                << log.text();
            EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
        } else {
            EXPECT_EQ(log.text().find("LevelSounds"), std::string::npos) << log.text();
        }
    }

    LevelSoundsPlayer none(&game);
    // A list file that does not exist gives an empty list and no exception.
    none.init(folder / "missing.xml");
    EXPECT_TRUE(none.sounds().empty());
}

// A single sound without a positive wait would play at every frame and take
// every sound slot: it is left out, and the sounds after it still play.
TEST_F(LevelSoundsTest, ASingleSoundWithoutAPositiveIntervalIsLeftOutWithAWarning)
{
    testing_support::LogCapture log(folder / "log.txt");
    LevelSoundsPlayer player(&game);
    nelvo::srand(1);
    const std::string file = list(R"(<sound0 fname="a.ogg" looped="false" time_interval="0"/>)"
                                  R"(<sound1 fname="b.ogg" looped="false" time_interval="-5;2"/>)"
                                  R"(<sound2 fname="c.ogg" looped="false" time_interval="5;-1"/>)"
                                  R"(<sound3 fname="d.ogg" looped="false" time_interval="nan;2"/>)"
                                  R"(<sound4 fname="e.ogg" looped="false" time_interval="none"/>)"
                                  R"(<sound5 fname="rain.ogg" looped="true" time_interval="0"/>)"
                                  R"(<sound6 fname="drip.ogg" looped="false" time_interval="5;10"/>)");
    player.init(file);
    ASSERT_EQ(player.sounds().size(), 2u);
    // The loop is kept although its interval is 0, since it starts once and needs no waiting time.
    // Left-out entries leave no gap: sound5 and sound6 become elements 0 and 1.
    EXPECT_EQ(player.sounds()[0].file_name, "rain.ogg");
    EXPECT_EQ(player.sounds()[1].file_name, "drip.ogg");
    for (const char* entry : {"sound0: time_interval = '0'", "sound1: time_interval = '-5;2'",
                              "sound2: time_interval = '5;-1'", "sound3: time_interval = 'nan;2'",
                              "sound4: time_interval = 'none'"})
        EXPECT_EQ(log.count("[Brannoc.LevelSounds] warning: " + file + ": sounds/" + entry +
                            " is no positive time; the sound is left out\n"),
                  1u)
            << entry << "\n"
            << log.text();
    // Nothing plays at every frame: the loop once, the drip when due.
    EXPECT_EQ(run_to(player, 4.0f), std::vector<std::string>{"loop " + looked_up("rain.ogg")});
}

namespace {

class LevelSoundsThreads : public testing_support::GameScreenFixture {};

} // namespace

// The demo level's list: the wind loops from the start, and the chime comes
// first between 6 and 12 s of game time.
TEST_F(LevelSoundsThreads, TheDemoLevelLoopsItsWindAndRingsItsChimeOnTheGameClock)
{
    play(nelvo::brannoc::core::LevelID(0, 0, 0));
    ASSERT_EQ(desktop()->game().level_marking().ambient_file(), "data/sound/game/amb/by_title_1.xml");
    // Stays negative if the chime never rings within the 400 steps, and the lower bound below then
    // fails.
    float first = -1.0f;
    for (int i = 0; i < 400 && first < 0.0f; ++i) {
        step();
        for (const std::string& name : sounds->take_played())
            if (name == testing_support::played("data//sound//game//amb//clock_chime"))
                first = desktop()->game_time();
    }
    EXPECT_GE(first, 6.0f);
    // The chime starts at the first frame at or after its due time, so it may come slightly later
    // than 12 s.
    EXPECT_LE(first, 12.0f + 0.034f);
}

} // namespace level_sounds_player_test
