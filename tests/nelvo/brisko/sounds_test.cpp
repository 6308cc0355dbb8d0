// Sounds by name over a recording sound manager: the source asked for, the
// handles and the registry, and the placeholder file of a missing sound.
#include "nelvo/brisko/sounds.h"

#include "engine/sound/SoundManager.h"
#include "nelvo/brisko/path_manager.h"
#include "support/env_guard.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace sounds_test {

namespace {

using nelvo::brisko::play_sound;
using nelvo::brisko::stop_sound;

// Records what is asked of it instead of playing anything, so that a test can read the flags
// afterwards. Halt clears only sounding while Recycle also sets recycled, which lets a test tell
// an instance that went quiet from one that was given back. A test may clear sounding by hand to
// stand for a sound that ran to its end.
struct FakeInstance : Vivra::SoundInstance {
    bool started = false;
    bool looping = false;
    bool sounding = false;
    bool recycled = false;
    bool Start(bool loop, bool release_when_done) override
    {
        // The player has to ask for instances that don't release themselves, because it recycles
        // ended ones on its own, at a later play_sound.
        EXPECT_FALSE(release_when_done);
        started = sounding = true;
        looping = loop;
        return true;
    }
    void Halt() override { sounding = false; }
    void Recycle() override { sounding = false, recycled = true; }
    bool IsSounding() override { return sounding; }
    bool IsRecycled() override { return recycled; }
};

// Knows the sources it was given; any other name is "not loadable".
struct FakeSoundManager : Vivra::SoundManager {
    std::vector<std::string> known;
    std::vector<std::string> asked;
    std::vector<std::unique_ptr<FakeInstance>> instances;
    // The index in known serves as the sound's id, and -1 means not loadable. The match is exact,
    // so "sound\\game\\click" is found only if play_sound has already turned slashes into
    // backslashes and dropped the extension.
    std::int32_t FindSoundBySource(const std::string& name) override
    {
        asked.push_back(name);
        for (std::size_t i = 0; i < known.size(); ++i)
            if (known[i] == name)
                return static_cast<std::int32_t>(i);
        return -1;
    }
    // The id is ignored, and instances[i] belongs to the i-th sound started. The vector holds
    // pointers, so an instance handed out keeps its address when the vector grows, and it can
    // still be inspected after being recycled.
    Vivra::SoundInstance* SpawnInstance(std::int32_t) override
    {
        instances.push_back(std::make_unique<FakeInstance>());
        return instances.back().get();
    }
};

// Reads in binary so that the bytes compare exactly. A file that can't be opened gives an empty
// string, which fails a comparison with expected content.
std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

class SoundsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The data home is redirected before the path manager is reset, so paths computed from
        // here on land in the temporary folder and not in the user's own.
        m_env.set("XDG_DATA_HOME", m_home.path());
        nelvo::brisko::PathManager::reset_for_testing(m_program.path() + "/game");
        m_sounds.known = {"sound\\game\\click"};
        nelvo::brisko::set_audio_for_testing(&m_sounds, nullptr);
    }
    void TearDown() override
    {
        // The sounds are stopped while the fake manager is still installed, since the registered
        // instances belong to it and die with the fixture. The handle counter outlives a test too
        // and goes back to 1.
        nelvo::brisko::stop_all_sounds();
        nelvo::brisko::set_next_sound_handle_for_testing(1);
        nelvo::brisko::set_audio_for_testing(nullptr, nullptr);
        nelvo::brisko::PathManager::reset_for_testing("");
    }
    FakeSoundManager m_sounds;
    testing_support::TempDir m_home;
    testing_support::TempDir m_program;
    testing_support::EnvGuard m_env;
};

TEST_F(SoundsTest, HandlesAndInstances)
{
    // Both spellings, slashes with .ogg here and backslashes with .wav below, must lead to the one
    // known source.
    const std::uint32_t first = play_sound("sound/game/click.ogg", false);
    EXPECT_EQ(m_sounds.asked, std::vector<std::string>{"sound\\game\\click"});
    const std::uint32_t second = play_sound("sound\\game\\click.wav", true);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_NE(first, second);
    ASSERT_EQ(m_sounds.instances.size(), 2u);
    EXPECT_FALSE(m_sounds.instances[0]->looping);
    EXPECT_TRUE(m_sounds.instances[1]->looping);

    // Stopping recycles the instance and drops its handle: of two registered sounds one is left,
    // and the looping one plays on.
    stop_sound(first);
    EXPECT_TRUE(m_sounds.instances[0]->recycled);
    EXPECT_TRUE(m_sounds.instances[1]->sounding);
    EXPECT_EQ(nelvo::brisko::registered_sound_count(), 1u);
    stop_sound(first);  // unknown now: nothing

    // An ended instance stays registered until the next play_sound.
    m_sounds.instances[1]->sounding = false;
    EXPECT_EQ(nelvo::brisko::registered_sound_count(), 1u);
    // This play first clears out the ended instance and then registers its own, so the count stays
    // 1 - 1 + 1 = 1.
    play_sound("sound/game/click", false);
    EXPECT_TRUE(m_sounds.instances[1]->recycled);
    EXPECT_EQ(nelvo::brisko::registered_sound_count(), 1u);
}

TEST_F(SoundsTest, TheHandleCounterWrapsPastZero)
{
    // After the largest 32-bit value the counter would come to 0, which play_sound returns for a
    // sound it couldn't play. The next handle is therefore 1.
    nelvo::brisko::set_next_sound_handle_for_testing(0xFFFFFFFFu);
    EXPECT_EQ(play_sound("sound/game/click", false), 0xFFFFFFFFu);
    EXPECT_EQ(play_sound("sound/game/click", false), 1u);
    EXPECT_EQ(play_sound("sound/game/click", false), 2u);
}

TEST_F(SoundsTest, AMissingSoundLeavesASilentFileBelowTheProductFolder)
{
    // Without a product folder nothing is written anywhere.
    EXPECT_EQ(play_sound("sound/game/none.ogg", false), 0u);
    EXPECT_TRUE(std::filesystem::is_empty(m_program.path()));

    // The paths are computed once; computed again with the postfix.
    nelvo::brisko::PathManager::reset_for_testing(m_program.path() + "/game");
    nelvo::brisko::PathManager::set_postfix("p");
    EXPECT_EQ(play_sound("sound/game/none.ogg", false), 0u);
    // The file goes below the data home and the postfix, under the name asked for, with .wav in
    // place of .ogg.
    const std::string file = m_home / "p/sound/game/none.wav";
    const unsigned char expected[50] = {'R', 'I', 'F', 'F', 42, 0,   0,   0,   'W', 'A', 'V', 'E', 'f',
                                        'm', 't', ' ', 18,  0,   0,   0,   1,   0,   1,   0,   0x22, 0x56,
                                        0,   0,   0x44, 0xAC, 0,  0,   2,   0,   16,  0,   0,   0,   'd',
                                        'a', 't', 'a', 4,   0,   0,   0,   0,   0,   0,   0};
    // The length of 50 is given explicitly because the array holds zero bytes, at which a plain C
    // string would end.
    EXPECT_EQ(read_file(file), std::string(reinterpret_cast<const char*>(expected), 50));

    // A second call leaves the file as it is.
    std::ofstream(file, std::ios::binary) << "mine";
    // The result is still 0 although the file now exists: the fake manager knows only its own
    // list.
    EXPECT_EQ(play_sound("sound/game/none.ogg", false), 0u);
    EXPECT_EQ(read_file(file), "mine");

    // Names that would leave the folder write nothing.
    EXPECT_EQ(play_sound("../escape.ogg", false), 0u);
    // This one enters a folder first, but goes one level down and two up, so checking only the
    // start of a name would miss it.
    EXPECT_EQ(play_sound("sound/../../escape.ogg", false), 0u);
    EXPECT_EQ(play_sound("/tmp/escape.ogg", false), 0u);
    // One level above the postfix folder is where the two relative names would end up. The next
    // check covers a name cut down to its last part inside the folder.
    EXPECT_FALSE(std::filesystem::exists(m_home / "escape.wav"));
    EXPECT_FALSE(std::filesystem::exists(m_home / "p/escape.wav"));
    EXPECT_EQ(nelvo::brisko::registered_sound_count(), 0u);
}

} // namespace

} // namespace sounds_test
