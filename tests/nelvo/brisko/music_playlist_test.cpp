// The playlist over a recording music interface: track order per mode, what
// stop and update do with fading tracks, and reading list files.
#include "nelvo/brisko/music_playlist.h"

#include "engine/sound/MusicInterface.h"
#include "nelvo/brisko/sounds.h"
#include "nelvo/crt_random.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <vector>

namespace music_playlist_test {

namespace {

using nelvo::brisko::MusicPlaylist;

// Tracks play until the test ends them; fading out marks them as fading but
// they keep sounding until ended. A file named in bad does not load, and its
// id is then unknown, as to the real back ends.
struct FakeMusic : Vivra::MusicInterface {
    std::set<std::string> bad;
    std::vector<std::string> tried;
    std::map<int32_t, std::string> loaded;
    std::vector<std::string> started;
    std::set<int32_t> playing;
    std::set<int32_t> faded_out;
    std::vector<int32_t> unloaded;
    bool LoadTrack(int32_t id, const std::string& file) override
    {
        tried.push_back(file);
        if (bad.count(file) != 0)
            return false;
        loaded[id] = file;
        return true;
    }
    void FadeTrackIn(int32_t id, int32_t offset, double, bool no_loop) override
    {
        if (loaded.count(id) == 0)
            return;
        EXPECT_EQ(offset, 0);
        EXPECT_TRUE(no_loop);
        started.push_back(loaded[id]);
        playing.insert(id);
    }
    void FadeTrackOut(int32_t id, bool stop_when_faded, double) override
    {
        EXPECT_TRUE(stop_when_faded);
        faded_out.insert(id);
    }
    bool IsTrackPlaying(int32_t id) override { return playing.count(id) != 0; }
    void UnloadTrack(int32_t id) override { unloaded.push_back(id); }
    // Ends every track that is not fading out, as if it had reached its end.
    void end_current()
    {
        for (auto it = playing.begin(); it != playing.end();)
            it = faded_out.count(*it) ? std::next(it) : playing.erase(it);
    }
};

class MusicPlaylistTest : public ::testing::Test {
protected:
    void SetUp() override { nelvo::brisko::set_audio_for_testing(nullptr, &m_music); }
    void TearDown() override { nelvo::brisko::set_audio_for_testing(nullptr, nullptr); }

    void load(const std::string& text)
    {
        const std::string file = m_folder / "list.txt";
        std::ofstream(file, std::ios::binary) << text;
        ASSERT_TRUE(m_playlist.load(file));
    }
    void advance()
    {
        m_music.end_current();
        m_playlist.update();
    }

    FakeMusic m_music;
    MusicPlaylist m_playlist;
    testing_support::TempDir m_folder;
};

TEST_F(MusicPlaylistTest, ModeZeroPlaysInOrderAndStartsOverAfterStop)
{
    load("a\nb\nc\n");
    EXPECT_EQ(m_playlist.mode(), 0);
    m_playlist.play();
    advance();
    advance();
    advance();
    EXPECT_EQ(m_music.started, (std::vector<std::string>{"a", "b", "c", "a"}));
    m_playlist.stop();
    m_playlist.play();
    EXPECT_EQ(m_music.started.back(), "a");
}

TEST_F(MusicPlaylistTest, UpdateAfterStopDoesNothing)
{
    load("a\nb\n");
    m_playlist.play();
    m_playlist.stop();
    ASSERT_EQ(m_music.faded_out.size(), 1u);
    // The fading track still sounds; after it ends, update still leaves it.
    m_playlist.update();
    m_music.playing.clear();
    m_playlist.update();
    EXPECT_TRUE(m_music.unloaded.empty());
    EXPECT_EQ(m_music.started.size(), 1u);
    // After play, the silent fading track is unloaded.
    m_playlist.play();
    m_playlist.update();
    EXPECT_EQ(m_music.unloaded.size(), 1u);
}

TEST_F(MusicPlaylistTest, ModeOneDrawsFromTheGenerator)
{
    load("a\nb\nc\n");
    m_playlist.set_mode(1);
    nelvo::srand(1);
    m_playlist.play();
    advance();
    advance();
    // Seed 1: x = 1 * 214013 + 2531011 = 2745024, (x >> 16) & 0x7FFF = 41,
    // 41 % 3 = 2; the next draws are 18467 (% 3 = 2) and 6334 (% 3 = 1).
    EXPECT_EQ(m_music.started, (std::vector<std::string>{"c", "c", "b"}));
    nelvo::srand(1);
}

TEST_F(MusicPlaylistTest, OtherModesAndEmptyListsPlayNothing)
{
    m_playlist.play();
    load("a\n");
    m_playlist.set_mode(2);
    m_playlist.play();
    EXPECT_TRUE(m_music.started.empty());
}

// A list none of whose files loads is tried once through, not again at every
// update: each try opens and probes a file, which a large damaged one makes
// slower than a frame. Play starts another pass.
TEST_F(MusicPlaylistTest, ListOfBadFilesIsTriedOncePerPlay)
{
    m_music.bad = {"a", "b", "c"};
    load("a\nb\nc\n");
    m_playlist.play();
    for (int i = 0; i < 10; ++i)
        m_playlist.update();
    EXPECT_EQ(m_music.tried, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(m_music.started.empty());

    m_playlist.stop();
    m_playlist.play();
    m_playlist.update();
    m_playlist.update();
    m_playlist.update();
    EXPECT_EQ(m_music.tried.size(), 6u);

    // Loading a list starts over too, and a file that mends is played.
    m_music.bad.erase("b");
    load("a\nb\nc\n");
    m_playlist.play();
    m_playlist.update();
    EXPECT_EQ(m_music.started, (std::vector<std::string>{"b"}));
}

// Bad files among good ones are skipped each time round; the good ones keep
// playing, in order and at random.
TEST_F(MusicPlaylistTest, BadFilesAmongGoodOnesAreSkipped)
{
    m_music.bad = {"a", "c"};
    load("a\nb\nc\n");
    m_playlist.play();
    // a fails at play; then b, c fails, a fails, b, c fails, a fails, b.
    for (int i = 0; i < 7; ++i)
        advance();
    EXPECT_EQ(m_music.started, (std::vector<std::string>{"b", "b", "b"}));
    EXPECT_EQ(m_music.tried.size(), 8u);

    m_playlist.set_mode(1);
    m_music.started.clear();
    nelvo::srand(1);
    for (int i = 0; i < 40; ++i)
        advance();
    EXPECT_GE(m_music.started.size(), 5u);
    EXPECT_EQ(std::set<std::string>(m_music.started.begin(), m_music.started.end()), std::set<std::string>{"b"});
    nelvo::srand(1);
}

TEST_F(MusicPlaylistTest, ReadingListFiles)
{
    ASSERT_TRUE(m_playlist.load(std::string(BRANNOC_TEST_DATA) + "/skin/playlist_crlf.txt"));
    m_playlist.play();
    for (int i = 0; i < 3; ++i)
        advance();
    EXPECT_EQ(m_music.started, (std::vector<std::string>{"music/one.ogg", "music/two.ogg", "", "music/four.ogg"}));

    // A line of 1024 characters ends the list there; a last line without a
    // line break counts, a final line break adds nothing.
    load("a\n" + std::string(1023, 'x') + "\nb");
    EXPECT_EQ(m_playlist.list_file(), m_folder / "list.txt");
    m_playlist.stop();
    m_music.started.clear();
    m_playlist.play();
    advance();
    advance();
    advance();
    EXPECT_EQ(m_music.started, (std::vector<std::string>{"a", std::string(1023, 'x'), "b", "a"}));

    load("a\n" + std::string(1024, 'x') + "\nb\n");
    m_playlist.stop();
    m_music.started.clear();
    m_playlist.play();
    advance();
    EXPECT_EQ(m_music.started, (std::vector<std::string>{"a", "a"}));

    EXPECT_FALSE(m_playlist.load(m_folder / "missing.txt"));
    EXPECT_EQ(m_playlist.list_file(), m_folder / "list.txt");
}

} // namespace

} // namespace music_playlist_test
