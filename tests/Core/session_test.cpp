/*
 * Exercises SingleSession from choosing a profile to autosave files, best results and statistics,
 * then the save id and start key rules of CampaignPlayer. The fixture supplies a profile list and
 * level data, and each session borrows that list by pointer. Choosing a profile gives it a player,
 * whose save id names the folder that the autosave calls work in. The data folder, the user config
 * and the skin are shared by the whole program, so the fixture clears files and skin around its
 * tests. The data folder must be set before the engine is first asked for it, which the path
 * helpers take care of.
 */
#include "Core/session.h"

#include "Core/autosave_file_name.h"
#include "Core/campaign.h"
#include "Core/campaign_player.h"
#include "Core/game_stats.h"
#include "Core/objs_data_reader.h"
#include "Core/profiles.h"
#include "Core/results.h"
#include "engine/util/Folders.h"
#include "logic/game_action.h"
#include "nelvo/brisko/config.h"
#include "nelvo/brisko/skin.h"
#include "nelvo/io/membuf.h"
#include "nelvo/io/stream.h"
#include "platform/debug.h"
#include "support/config_guard.h"
#include "support/files.h"
#include "support/levels_folder.h"
#include "support/stream_bytes.h"
#include "support/temp_dir.h"
#include "support/test_profile_property.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace session_test {

namespace {

using nelvo::brannoc::core::CampaignPlayer;
using nelvo::brannoc::core::Profile;
using nelvo::brannoc::core::ProfilesList;
using nelvo::brannoc::core::SingleSession;
using testing_support::path_exists;
using testing_support::read_bytes;
using testing_support::TempDir;
using testing_support::write_bytes;

// The per-user data folder of this test program: a private folder, fixed at
// its first use (the engine never changes it afterwards).
const std::string& data_home()
{
    // Declared before home because the lambda below reads it. Both are static, so the lambda runs
    // once and all tests of the program share one folder.
    static TempDir dir;
    static const std::string home = [] {
        // The last argument, 1, replaces a value inherited from the user's environment; with 0 the
        // tests could end up working in the real data folder.
        setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
        Vivra::SetAppDataSubfolder("\\Varnholt\\Brannoc\\");
        return dir.path();
    }();
    return home;
}

// Gives the autosave root without a trailing slash, so callers add "/" themselves.
std::string autosave_root()
{
    // Called for its side effect: the environment variable and subfolder have to be in place
    // before the engine works out the path.
    data_home();
    return nelvo::brannoc::gui::autosave_file_name();
}

// Whether path is ".../saves/autosave/" + a 32-character save id + "/level"
// + level.
bool is_autosave_file(const std::string& path, const std::string& level)
{
    const std::string tail = "/level" + level;
    const std::string head = "/saves/autosave/";
    // The length test must come first: the offsets below are unsigned subtractions that would wrap
    // on a short path. For level "12" the tail has 8 characters and the head 16, so a path needs
    // at least 56.
    if (path.size() < head.size() + 32 + tail.size() ||
        path.compare(path.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    const std::string id = path.substr(path.size() - tail.size() - 32, 32);
    // The id is counted back from the tail, so the head has to end exactly 32 characters before
    // it. A single mode folder, id plus "S", shifts everything by one and is refused here.
    const std::size_t head_at = path.size() - tail.size() - 32 - head.size();
    return path.compare(head_at, head.size(), head) == 0 && CampaignPlayer::is_valid_save_id_text(id);
}

// Creates the missing parent folders first, so a test can place a file in a player's folder that
// does not exist yet.
void make_file(const std::string& path)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    write_bytes(path, "save");
}

// The session's results file, in the data folder of this test program.
std::string results_path()
{
    data_home();
    // The name is appended with no separator, so this relies on the folder string ending in one.
    return Vivra::AppDataFolder() + "saves/results.bin";
}

struct SessionTest : ::testing::Test {
    void SetUp() override
    {
        root = autosave_root();
        // All tests use the same results file. A leftover would show up in the next session's best
        // results, and some tests start by expecting none.
        std::filesystem::remove(results_path());
        // Sessions write this user config entry whenever a profile is chosen, so it is handed to
        // the guard before a test builds one.
        user_config.keep("profiles/@last_logged");
        profiles.open(dir / "saves/profiles.dat");
    }
    void TearDown() override
    {
        // remove_all deletes a symbolic link itself and not what it points to, which matters after
        // the test that puts a link under this root. A root that was never created is no error.
        std::filesystem::remove_all(root);
        std::filesystem::remove(results_path());
        // The skin is program-wide, and the default results test begins by expecting that there is
        // none.
        nelvo::brisko::destroy_skin();
    }

    // Members are built before the test body runs and destroyed after it, so the profile list and
    // level data outlive each session a test creates.
    testing_support::ConfigGuard user_config{nelvo::brisko::user_config()};
    TempDir dir;
    std::string root;
    testing_support::LevelsFolder levels{testing_support::LevelsFolder::fixture()};
    ProfilesList profiles;
};

TEST(AutosaveFileName, IsTheDataFolderWithSavesAutosave)
{
    // The subfolder was given with backslashes; the path comes back with forward slashes and no
    // slash at the end.
    EXPECT_EQ(autosave_root(), data_home() + "/Varnholt/Brannoc/saves/autosave");
}

TEST_F(SessionTest, NewProfileGetsOneCampaignPlayerAndTheFileIsWritten)
{
    SingleSession session(&profiles);
    EXPECT_EQ(&session.profiles(), &profiles);
    EXPECT_FALSE(session.has_current_profile());

    auto ann = std::make_shared<Profile>("Ann");
    profiles.add_profile(ann);
    // First choice of a profile without progress: one call adds the player with its start key,
    // stores the name as last logged and writes the profiles file. The checks below take these one
    // by one.
    session.set_current_profile(ann);
    EXPECT_TRUE(session.has_current_profile());
    EXPECT_EQ(session.current_profile(), ann);
    EXPECT_EQ(nelvo::brisko::user_config().get("profiles/@last_logged", ""), "Ann");
    EXPECT_EQ(session.last_logged_profile(), "Ann");

    ASSERT_EQ(ann->properties().size(), 1u);
    std::shared_ptr<CampaignPlayer> player = ann->campaign_player();
    ASSERT_TRUE(player);
    ASSERT_EQ(player->group_state.keys.size(), 1u);
    EXPECT_EQ(player->group_state.keys[0].name, "torch");
    EXPECT_EQ(player->group_state.keys[0].count, 1);

    const std::string path = dir / "saves/profiles.dat";
    {
        // A second list reads the file from disk, so the check does not depend on what the first
        // list holds in memory.
        ProfilesList written;
        written.open(path);
        ASSERT_EQ(written.size(), 1u);
        EXPECT_TRUE(written.profile(0)->campaign_player());
    }
    // Now the profile has its progress: choosing it again writes nothing.
    std::filesystem::remove(path);
    session.set_current_profile(ann);
    EXPECT_FALSE(path_exists(path));
    EXPECT_EQ(ann->campaign_player(), player);
    // add_start_keys appends without looking for an existing key, so a second entry here would
    // mean that choosing the profile again had repeated the setup.
    EXPECT_EQ(player->group_state.keys.size(), 1u);
}

TEST_F(SessionTest, TheLastLoggedNameKeepsEveryByteOfTheName)
{
    // No box types a NUL, but the profiles file may hold one: cut there, the
    // name would choose Ann at the next start.
    SingleSession session(&profiles);
    // The explicit length 5 is needed: built from the literal alone, the string would end at the
    // NUL and equal "Ann".
    const std::string odd("Ann\0x", 5);
    profiles.add_profile(std::make_shared<Profile>("Ann"));
    profiles.add_profile(std::make_shared<Profile>(odd));
    session.set_current_profile(profiles.profile_by_name(odd));
    EXPECT_EQ(session.last_logged_profile(), odd);
    EXPECT_EQ(profiles.profile_by_name(session.last_logged_profile()), profiles.profile(1));
}

TEST_F(SessionTest, EmptyProfileClearsTheCurrentOneAndKeepsTheLastLogged)
{
    SingleSession session(&profiles);
    auto bob = std::make_shared<Profile>("Bob");
    session.set_current_profile(bob);
    ASSERT_EQ(session.last_logged_profile(), "Bob");
    // A null profile is accepted and means that no one is chosen. The stored name stays, so the
    // next start can still offer the last player.
    session.set_current_profile(nullptr);
    EXPECT_FALSE(session.has_current_profile());
    EXPECT_EQ(session.current_profile(), nullptr);
    EXPECT_EQ(session.last_logged_profile(), "Bob");

    session.set_current_profile(bob);
    session.reset_current_profile();
    EXPECT_FALSE(session.has_current_profile());
}

TEST_F(SessionTest, AutosavePathsNameThePlayersFolderAndLevel)
{
    SingleSession session(&profiles);
    session.set_current_profile(std::make_shared<Profile>("Ann"));
    const std::string id = session.current_profile()->campaign_player()->save_id();
    ASSERT_TRUE(CampaignPlayer::is_valid_save_id_text(id));

    EXPECT_EQ(session.autosave_path(0), root + "/" + id + "/level0");
    EXPECT_EQ(session.autosave_path(12), root + "/" + id + "/level12");
    EXPECT_TRUE(is_autosave_file(session.autosave_path(12), "12"));

    // The path is worked out on each call from the player's current mode, so changing the mode
    // moves later autosaves to a separate folder, the same id followed by "S".
    session.current_profile()->campaign_player()->game_mode = CampaignPlayer::single_mode;
    EXPECT_EQ(session.autosave_path(3), root + "/" + id + "S/level3");
}

TEST_F(SessionTest, AutosaveFilesAreFoundAndRemoved)
{
    SingleSession session(&profiles);
    session.set_current_profile(std::make_shared<Profile>("Ann"));
    EXPECT_FALSE(session.autosave_exists(1));
    session.remove_autosave(1);  // nothing there: nothing happens
    session.remove_autosaves();

    make_file(session.autosave_path(1));
    make_file(session.autosave_path(2));
    EXPECT_TRUE(session.autosave_exists(1));
    session.remove_autosave(1);
    EXPECT_FALSE(session.autosave_exists(1));
    EXPECT_TRUE(session.autosave_exists(2));

    const std::string folder = std::filesystem::path(session.autosave_path(2)).parent_path();
    // A nested file makes the removal prove that it is recursive; deleting only the level files
    // would leave the folder behind.
    make_file(folder + "/sub/extra");
    session.remove_autosaves();
    EXPECT_FALSE(path_exists(folder));
    EXPECT_TRUE(path_exists(root));
}

TEST_F(SessionTest, ARemovedPlayersAutosavesGoAndNoOneElses)
{
    SingleSession session(&profiles);
    auto ann = std::make_shared<Profile>("Ann");
    auto bob = std::make_shared<Profile>("Bob");
    profiles.add_profile(ann);
    profiles.add_profile(bob);
    session.set_current_profile(bob);
    make_file(session.autosave_path(1));
    const std::string bobs = session.autosave_path(1);
    session.set_current_profile(ann);
    make_file(session.autosave_path(1));
    const std::string anns = session.autosave_path(1);
    // Ann now has files in two folders, her id and her id plus "S". Removing her autosaves has to
    // clear both, whichever mode is current.
    ann->campaign_player()->game_mode = CampaignPlayer::single_mode;
    make_file(session.autosave_path(2));
    const std::string anns_single = session.autosave_path(2);

    session.remove_autosaves_of(*ann);
    EXPECT_FALSE(path_exists(std::filesystem::path(anns).parent_path()));
    EXPECT_FALSE(path_exists(std::filesystem::path(anns_single).parent_path()));
    EXPECT_TRUE(path_exists(bobs));

    // A copy of Bob's progress under another name shares his folder: it stays.
    auto copy = std::make_shared<Profile>("Bob's copy");
    auto copied = std::make_shared<CampaignPlayer>();
    // Same save id as Bob, hence the same folder. Bob is still in the profile list, so the removal
    // must look at the ids of the other profiles and not only at the one passed in.
    copied->set_save_id_text(bob->campaign_player()->save_id_text());
    copy->set_property(Profile::campaign_player_key, copied);
    profiles.add_profile(copy);
    session.remove_autosaves_of(*copy);
    EXPECT_TRUE(path_exists(bobs));

    // No save id yet, or one of another form: nothing is touched.
    auto fresh = std::make_shared<Profile>("Cy");
    fresh->set_property(Profile::campaign_player_key, std::make_shared<CampaignPlayer>());
    session.remove_autosaves_of(*fresh);
    auto odd = std::make_shared<Profile>("Dee");
    auto odd_player = std::make_shared<CampaignPlayer>();
    odd_player->set_save_id_text("..");
    odd->set_property(Profile::campaign_player_key, odd_player);
    session.remove_autosaves_of(*odd);
    // This profile has no progress entry at all, unlike the two before it, which have a player but
    // no usable id.
    session.remove_autosaves_of(Profile("Eve"));
    EXPECT_TRUE(path_exists(bobs));
    EXPECT_TRUE(path_exists(root));
}

TEST_F(SessionTest, WithoutPlayerOrProgressThereIsNoAutosave)
{
    SingleSession session(&profiles);
    // Sits directly in the root: if an empty path or id were joined to the root and removed, this
    // file would go with it.
    make_file(root + "/keep");
    auto check_nothing = [&] {
        EXPECT_EQ(session.autosave_path(0), "");
        EXPECT_FALSE(session.autosave_exists(0));
        session.remove_autosave(0);
        session.remove_autosaves();
        EXPECT_TRUE(path_exists(root + "/keep"));
    };
    check_nothing();

    // A current profile whose progress entry is of another class.
    auto ann = std::make_shared<Profile>("Ann");
    session.set_current_profile(ann);
    // Replaced only after the profile was chosen, because choosing is what gives a new profile its
    // player. The entry exists but is no CampaignPlayer, and must count as no progress.
    ann->set_property(Profile::campaign_player_key, std::make_shared<testing_support::TestProperty>());
    check_nothing();
}

// Save ids come from the user-writable profiles file: none of them may make
// the removal leave the autosave root.
TEST_F(SessionTest, UnsafeSaveIdsAreNeverUsed)
{
    TempDir outside;
    const std::string data = std::filesystem::path(root).parent_path().parent_path();
    const std::string absolute = outside / "victim";
    struct Case {
        std::string id;
        std::string sentinel;
    };
    // Each sentinel lies where its id would lead if simply joined to the root: "../../victim"
    // climbs out of saves/autosave into the data folder. The fifth id has the right length, 31
    // digits and a slash, but a wrong character; the last differs from a valid one only by its
    // lowercase letters.
    const std::vector<Case> cases = {
        {"..", root + "/../sentinel"},
        {"../../victim", data + "/victim/sentinel"},
        {absolute, absolute + "/sentinel"},
        {root, root + "/" + root + "/sentinel"},
        {"0123456789ABCDEF0123456789ABCDE/", root + "/0123456789ABCDEF0123456789ABCDE/sentinel"},
        {"0123456789abcdef0123456789abcdef", root + "/0123456789abcdef0123456789abcdef/sentinel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        make_file(c.sentinel);
        auto player = std::make_shared<CampaignPlayer>();
        player->set_save_id_text(c.id);
        auto profile = std::make_shared<Profile>("Eve");
        profile->set_property(Profile::campaign_player_key, player);

        SingleSession session(&profiles);
        session.set_current_profile(profile);
        // A refused id reads as no id at all, and choosing the profile does not make a new one
        // yet.
        EXPECT_EQ(player->save_id_text(), "");
        session.remove_autosaves();
        EXPECT_TRUE(path_exists(c.sentinel));

        // Asking for the path makes the player a fresh id, so a profile with a refused id can
        // still autosave, in a new folder inside the root.
        const std::string path = session.autosave_path(1);
        EXPECT_TRUE(is_autosave_file(path, "1")) << path;
        // rfind with position 0 can match only at the start, so this checks that the path begins
        // with the root.
        EXPECT_EQ(path.rfind(root + "/", 0), 0u);
        EXPECT_NE(player->save_id(), c.id);
    }
}

TEST_F(SessionTest, ALinkPlantedAsThePlayersFolderIsNotFollowed)
{
    TempDir outside;
    make_file(outside / "sentinel");
    SingleSession session(&profiles);
    session.set_current_profile(std::make_shared<Profile>("Ann"));
    const std::filesystem::path autosave(session.autosave_path(0));
    const std::string folder = autosave.parent_path();
    // Gives the linked folder a file with the very name the session would remove, so following the
    // link would visibly delete it.
    make_file(outside / autosave.filename().string());
    std::filesystem::create_directories(root);
    // The first argument is the target, the second the link. symlink fails if the name exists, so
    // success also shows that asking for the autosave path created no folder.
    ASSERT_EQ(symlink(outside.path().c_str(), folder.c_str()), 0);

    session.remove_autosave(0);
    session.remove_autosaves();
    EXPECT_TRUE(path_exists(outside / "sentinel"));
    EXPECT_TRUE(path_exists(outside / autosave.filename().string()));
    EXPECT_TRUE(path_exists(folder));
}

TEST_F(SessionTest, ListenersAndDescriptionsBelongToTheSession)
{
    SingleSession session(&profiles);
    int calls = 0;
    session.action_listeners().subscribe(3, [&](const nelvo::brannoc::logic::GameAction&) { ++calls; });
    EXPECT_EQ(session.action_listeners().size(3), 1u);
    EXPECT_TRUE(session.objs_data().data());
    EXPECT_EQ(calls, 0);
}

using nelvo::brannoc::core::PlayResult;
using nelvo::brannoc::core::ResultEntry;

// Turns entries into "name:value" text so that a whole list, order included, is compared at once.
// Every entry must have a result, since the pointer is followed unchecked.
std::vector<std::string> rows_of(const std::vector<ResultEntry>& entries)
{
    std::vector<std::string> rows;
    for (const ResultEntry& entry : entries)
        rows.push_back(entry.name + ":" + std::to_string(entry.result->value()));
    return rows;
}

TEST_F(SessionTest, TheCampaignIsReadWhenTheSessionIsBuilt)
{
    SingleSession session(&profiles);
    ASSERT_EQ(session.campaign().num_chapters(), 2u);
    EXPECT_EQ(session.campaign().chapter(1).group(0).choices.size(), 2u);
}

TEST_F(SessionTest, BestResultsAreKeptBestFirstInTheResultsFile)
{
    {
        SingleSession session(&profiles);
        EXPECT_TRUE(session.best_results(10).empty());
        // The return value is the place reached, counted from 1, and lower values rank higher: 300
        // is first in an empty list, 120 then takes first place, and 200 lands second between
        // them.
        EXPECT_EQ(session.add_best_result(ResultEntry("Ann", std::make_shared<PlayResult>(300))), 1u);
        EXPECT_EQ(session.add_best_result(ResultEntry("Bob", std::make_shared<PlayResult>(120))), 1u);
        EXPECT_EQ(session.add_best_result(ResultEntry("Cy", std::make_shared<PlayResult>(200))), 2u);
        EXPECT_EQ(rows_of(session.best_results(10)), (std::vector<std::string>{"Bob:120", "Cy:200", "Ann:300"}));
        EXPECT_EQ(rows_of(session.best_results(1)), std::vector<std::string>{"Bob:120"});
    }
    // The next session reads them back.
    SingleSession session(&profiles);
    EXPECT_EQ(rows_of(session.best_results(10)), (std::vector<std::string>{"Bob:120", "Cy:200", "Ann:300"}));
    session.clear_best_results();
    EXPECT_TRUE(session.best_results(10).empty());
    // Clearing leaves a results file on disk, without entries, instead of deleting it.
    EXPECT_EQ(read_bytes(results_path()).size(), 29u);
}

TEST_F(SessionTest, DefaultBestResultsComeFromTheSkin)
{
    SingleSession session(&profiles);
    // No skin: nothing.
    session.add_default_best_results();
    EXPECT_TRUE(session.best_results(10).empty());

    nelvo::brisko::Skin& skin = nelvo::brisko::create_skin();
    const std::string base = "menu/best-results/default/player";
    skin.set_value(base + "1/@time", u"300");
    // The fraction is cut off, giving 120. Number 2 gets no text, so its key stands in as the
    // name. Number 3 has no time, and number 4 does not appear in the results although its 50
    // would rank first.
    skin.set_value(base + "2/@time", u"120.9");
    skin.set_value(base + "4/@time", u"50");
    skin.set_text(base + "1", u"Ann");
    skin.set_text(base + "4", u"Dee");
    session.add_default_best_results();
    const std::vector<std::string> expected = {base + "2:120", "Ann:300"};
    EXPECT_EQ(rows_of(session.best_results(10)), expected);

    // The session is still alive, so finding the rows here shows that they were written when added
    // and not when the session ends.
    nelvo::brannoc::core::ResultsManager written(results_path(), 10);
    EXPECT_EQ(rows_of(written.top(nelvo::brannoc::core::best_results_key, 10)), expected);
}

TEST_F(SessionTest, StatisticsPassThroughUnchanged)
{
    using nelvo::brannoc::core::GameStats;
    testing_support::StreamBytes bytes;
    const std::string zero(266, '\0');
    // The byte 0, the record, then a map whose count claims three entries
    // of which two are complete.
    std::string record = zero;
    record[1] = 1;  // changed
    bytes.u8(0).bytes(record).u32(3).text("a").bytes(zero).text("b").bytes(zero).text("c").bytes(zero.substr(0, 9));

    SingleSession session(&profiles);
    nelvo::io::MemBuf in_buffer;
    in_buffer.sputn(bytes.data().data(), static_cast<std::streamsize>(bytes.size()));
    nelvo::io::IStream in(&in_buffer, nullptr);
    // The third entry breaks off after 9 of its 266 bytes, so loading throws, yet what was read
    // before stays in the session: the record and the entries "a" and "b".
    EXPECT_THROW(session.load_stats(in), nelvo::io::Failure);

    nelvo::io::MemBuf out_buffer;
    {
        // The inner scope ends the stream before the buffer is compared, so no bytes can still be
        // held back in it.
        nelvo::io::OStream out(&out_buffer, nullptr);
        session.save_stats(out);
    }
    testing_support::StreamBytes expected;
    // The count is written from the entries really held, 2, and not copied from the 3 that was
    // read; the incomplete "c" leaves no trace.
    expected.u8(0).bytes(record).u32(2).text("a").bytes(zero).text("b").bytes(zero);
    EXPECT_EQ(out_buffer.str(), expected.data());

    // Written and read back: the same bytes again.
    SingleSession other(&profiles);
    nelvo::io::MemBuf again;
    again.sputn(expected.data().data(), static_cast<std::streamsize>(expected.size()));
    nelvo::io::IStream in_again(&again, nullptr);
    other.load_stats(in_again);
    EXPECT_EQ(in_again.state(), 0u);
    nelvo::io::MemBuf rewritten;
    {
        nelvo::io::OStream out(&rewritten, nullptr);
        other.save_stats(out);
    }
    EXPECT_EQ(rewritten.str(), expected.data());
}

TEST(CampaignPlayer, SaveIdTextFromTheGuidBytes)
{
    unsigned char bytes[16];
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<unsigned char>(i);
    // Words 0x03020100, 0x07060504, 0x0B0A0908, 0x0F0E0D0C, each from its
    // lowest 4 bits up; n gives "1234567890ABCDEF"[n].
    EXPECT_EQ(CampaignPlayer::save_id_text_of(bytes), "11213141516171819101A1B1C1D1E1F1");

    // The word is 0x12345678, read from its lowest 4 bits as 8, 7, 6 down to 1. Index 8 gives "9"
    // and index 1 gives "2", hence "98765432". The other bytes are zero and are not compared.
    const unsigned char word[16] = {0x78, 0x56, 0x34, 0x12};
    EXPECT_EQ(CampaignPlayer::save_id_text_of(word).substr(0, 8), "98765432");
}

TEST(CampaignPlayer, SaveIdIsMadeOnceFromANewGuid)
{
    // The fixed bytes F0 to FF make the new id predictable. The source is global, so the previous
    // one is put back as soon as the id exists, before a check on it can fail.
    platform::RandomSource previous =
        platform::SetGuidSourceForTesting([](void* buffer, std::size_t size) {
            unsigned char* bytes = static_cast<unsigned char*>(buffer);
            for (std::size_t i = 0; i < size; ++i)
                bytes[i] = static_cast<unsigned char>(0xF0 + i % 16);
            return true;
        });
    CampaignPlayer player;
    EXPECT_EQ(player.save_id_text(), "");
    // 0xF3F2F1F0: 0, F, 1, F, 2, F, 3, F → "1F2F3F4F".
    const std::string id = player.save_id();
    platform::SetGuidSourceForTesting(previous);
    EXPECT_EQ(id, "1F2F3F4F5F6F7F8F9F0FAFBFCFDFEFFF");
    EXPECT_EQ(player.save_id(), id);
    EXPECT_EQ(player.save_id_text(), id);
    player.game_mode = CampaignPlayer::single_mode;
    // The "S" is added only to the returned value; the stored text keeps its 32 characters, so
    // switching modes never changes the id itself.
    EXPECT_EQ(player.save_id(), id + "S");
    EXPECT_EQ(player.save_id_text(), id);

    // The last two miss the length by one, 31 and 33 characters. The "S" form is refused as stored
    // text even though save_id can return it. In each case save_id makes a new id instead.
    for (const char* bad : {"..", "/tmp/x", "1F2F3F4F5F6F7F8F9F0FAFBFCFDFEFF", "1F2F3F4F5F6F7F8F9F0FAFBFCFDFEFFFS"}) {
        CampaignPlayer other;
        other.set_save_id_text(bad);
        EXPECT_TRUE(CampaignPlayer::is_valid_save_id_text(other.save_id())) << bad;
    }
}

TEST(CampaignPlayer, StartKeysAreAppendedEveryTime)
{
    CampaignPlayer player;
    EXPECT_EQ(player.game_mode, CampaignPlayer::campaign_mode);
    EXPECT_TRUE(player.group_state.keys.empty());
    player.add_start_keys();
    player.add_start_keys();
    // Two entries of count 1, not one entry of count 2: keys of the same name are not merged, so a
    // caller must make sure to add the start keys only once per player.
    ASSERT_EQ(player.group_state.keys.size(), 2u);
    EXPECT_EQ(player.group_state.keys[0], (nelvo::brannoc::logic::KeyCounter{"torch", 1}));
    EXPECT_EQ(player.group_state.keys[1], (nelvo::brannoc::logic::KeyCounter{"torch", 1}));
}

} // namespace

} // namespace session_test
