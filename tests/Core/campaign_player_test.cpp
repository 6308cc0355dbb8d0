/*
 * Checks how a campaign player is stored as a binary record and how its progress operations change
 * it. The storage tests build records with the helpers of campaign_record.h, pass them through
 * read_into, look at the fields and compare what bytes_of gives back, so a change of layout or
 * order shows as a byte mismatch. The operation tests change a player directly, and some use its
 * bytes as a picture of its whole state. start_group and restart_group repeat the steps of a
 * group's start and restart.
 */
#include "Core/campaign_player.h"

#include "Core/campaign.h"
#include "Core/results.h"
#include "campaign_record.h"
#include "logic/Game.h"
#include "nelvo/io/membuf.h"
#include "nelvo/io/shared.h"
#include "nelvo/io/stream.h"
#include "platform/debug.h"
#include "support/levels_folder.h"
#include "support/test_game_creator.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace campaign_player_test {

namespace {

using namespace core_tests;
using nelvo::brannoc::core::Campaign;
using nelvo::brannoc::core::CampaignPlayer;
using nelvo::brannoc::core::GroupState;
using nelvo::brannoc::core::LevelID;
using nelvo::brannoc::core::PlayResult;
using nelvo::brannoc::core::ScoreLevelResult;
using nelvo::brannoc::logic::KeyCounter;
using Keys = std::vector<KeyCounter>;

// Each call writes through a stream of its own, so the numbering of classes and objects starts
// afresh and equal players give equal strings. The inner block destroys the stream before the
// buffer is read.
std::string bytes_of(const CampaignPlayer& player)
{
    nelvo::io::MemBuf buffer;
    {
        nelvo::io::OStream out(&buffer, nullptr);
        player.write(out);
    }
    return buffer.str();
}

// Reads bytes into player with no exception asked for; answers the state.
std::uint32_t read_into(CampaignPlayer& player, const std::string& bytes)
{
    nelvo::io::MemBuf buffer;
    buffer.sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    nelvo::io::IStream in(&buffer, nullptr);
    // A record that is cut short then shows in the returned state bits, and the caller can still
    // look at what the player kept.
    in.set_exceptions(0);
    player.read(in);
    return in.state();
}

// An empty pointer answers -999, which no record here holds, so a missing result fails the
// comparison instead of being dereferenced.
std::int32_t value_of(const CampaignPlayer::ResultPtr& result)
{
    return result ? result->value() : -999;
}

// A player with action indices, lessons and names, to be read over.
CampaignPlayer busy_player()
{
    // On a new player these calls leave the indices {0, 0, 9}, seven lesson entries with the last
    // one set, and one name. The records read over it hold other values, so anything that read
    // leaves behind shows.
    CampaignPlayer player;
    player.set_level_action_index(LevelID(4, 4, 2), 9);
    player.set_lesson_taught(6);
    player.add_named_flag("old");
    return player;
}

TEST(CampaignPlayer, ANewPlayersRecordIsItsLayout)
{
    CampaignPlayer player;
    player.add_start_keys();
    const std::string expected = new_player_record();
    // The size pins the builder as well as the player. An empty text takes 4 bytes for its length,
    // so an all-zero statistics record takes 2 + 11 * 21 + 21 + 12 = 266 bytes; three of them give
    // 798, the 24 level ids 288 and everything else 279.
    ASSERT_EQ(expected.size(), 1365u);
    EXPECT_EQ(bytes_of(player), expected);

    // Read back into a player, the bytes come back the same.
    CampaignPlayer back;
    EXPECT_EQ(read_into(back, expected), 0u);
    EXPECT_EQ(bytes_of(back), expected);
    EXPECT_EQ(back.group_state.keys, (Keys{{"torch", 1}}));
}

TEST(CampaignPlayer, TheFullRecordRoundTripsByteForByte)
{
    const std::string record = full_campaign_record_bytes();
    CampaignPlayer player;
    // The player already holds a torch when the record is read. The list expected below has one
    // torch and not two, so read must replace the keys and not append to them.
    player.add_start_keys();
    ASSERT_EQ(read_into(player, record), 0u);

    // Every field in its place.
    const auto& results = player.best_results();
    ASSERT_EQ(results.size(), 2u);
    ASSERT_EQ(results[0].size(), 1u);
    ASSERT_EQ(results[0][0].size(), 3u);
    EXPECT_EQ(value_of(results[0][0][0]), 30);
    EXPECT_FALSE(results[0][0][1]);
    EXPECT_EQ(results[0][0][2], results[0][0][0]);  // one object, shared
    ASSERT_EQ(results[1].size(), 2u);
    EXPECT_TRUE(results[1][0].empty());
    ASSERT_EQ(results[1][1].size(), 1u);
    // The record names the class of each result, and read must create that very class: a plain
    // PlayResult would make the cast null and stop the test.
    auto score = std::dynamic_pointer_cast<ScoreLevelResult>(results[1][1][0]);
    ASSERT_TRUE(score);
    EXPECT_EQ(score->value(), 500);
    EXPECT_EQ(score->level(), LevelID(1, 1, 0));
    EXPECT_EQ(player.record_flag(), 7);
    EXPECT_EQ(player.save_id_text(), full_save_id);
    // The expected numbers follow from the seeds in full_campaign_record: 1 and 2 fill the two
    // modes, 3 the extra statistics, 4 and 5 alpha and beta. A game value is ten times its seed,
    // and reserved is 0xA000 plus the seed, so beta gives 0xA005.
    EXPECT_EQ(player.mode_stats[0].game_value, 10u);
    EXPECT_EQ(player.mode_stats[1].entries[10].name, "s2e10");
    EXPECT_EQ(player.extra_stats().play_time.name, "time3");
    ASSERT_EQ(player.stats_by_name().size(), 2u);
    EXPECT_EQ(player.stats_by_name().at("beta").reserved, 0xA005u);
    EXPECT_EQ(player.game_mode, CampaignPlayer::single_mode);
    EXPECT_EQ(player.single_mode_open, 1);
    EXPECT_EQ(player.reserved_levels()[23], LevelID(23, 123, 223));
    // The record holds the second counter before the first: its order is 11, 10, 12, and the array
    // must read {10, 11, 12}.
    EXPECT_EQ(player.mode_records[0].counters, (std::array<std::uint32_t, 3>{10, 11, 12}));
    EXPECT_EQ(player.mode_records[0].flags, (std::array<std::uint8_t, 2>{0, 1}));
    EXPECT_EQ(player.mode_records[0].values, (std::vector<std::uint32_t>{13, 14}));
    EXPECT_EQ(player.mode_records[1].counters, (std::array<std::uint32_t, 3>{20, 21, 22}));
    EXPECT_EQ(player.reserved_values()[5], 1005u);
    EXPECT_EQ(player.reserved_value(), 0xDEADBEEFu);
    EXPECT_EQ(player.reserved_triple(), (std::array<std::uint32_t, 3>{7, 8, 9}));
    ASSERT_EQ(player.level_states().size(), 1u);
    ASSERT_EQ(player.level_states()[0].size(), 2u);
    ASSERT_EQ(player.level_states()[0][0].size(), 2u);
    EXPECT_EQ(player.level_states()[0][0][0].passed, 1);
    EXPECT_EQ(player.level_states()[0][0][1].time, 3.25f);
    EXPECT_EQ(player.group_state.time, 100.5f);
    EXPECT_EQ(player.group_state.keys, (Keys{{"torch", 1}, {"key_red", 2}}));
    EXPECT_EQ(player.group_state.level, LevelID(0, 1, no_level));
    EXPECT_EQ(player.group_start_state.num_fouls, 5u);
    EXPECT_EQ(player.action_group(), LevelID(0, 1, 0));
    EXPECT_EQ(player.action_indices(), (std::vector<std::int32_t>{2, -1, 7}));
    EXPECT_EQ(player.taught_lessons(), (std::vector<bool>{false, true, false, false, true}));
    EXPECT_EQ(player.named_flags(), (std::set<std::string>{"key_red", "lantern"}));
    EXPECT_FALSE(player.has_carry_over());  // single mode
    EXPECT_EQ(player.carried_values(), std::make_pair(4u, 1234u));

    // Saved, loaded and saved again: the same bytes, the shared result once.
    EXPECT_EQ(bytes_of(player), record);
    CampaignPlayer again;
    ASSERT_EQ(read_into(again, bytes_of(player)), 0u);
    EXPECT_EQ(bytes_of(again), record);
    // The pointers must be equal, not just the values: the record stores the object once and
    // refers to it from the third slot. Two separate objects would be written as two and change
    // the bytes.
    EXPECT_EQ(again.best_results()[0][0][2], again.best_results()[0][0][0]);
    EXPECT_EQ(again.save_id(), full_save_id + "S");
    EXPECT_EQ(again.save_id_text(), full_save_id);

    // A copy shares the results and writes the same record.
    CampaignPlayer copy(again);
    EXPECT_EQ(copy.best_results()[1][1][0], again.best_results()[1][1][0]);
    EXPECT_EQ(bytes_of(copy), record);
}

// Each version up to 3 adds fields at the record's end: 1 the action group and indices, 2 the
// lessons, 3 the names. A field that an older record lacks must come out empty, or zero for the
// group, and not keep what the player held; hence busy_player as the target.
TEST(CampaignPlayer, OlderAndNewerVersions)
{
    struct Case {
        std::uint8_t version;
        LevelID action_group;
        std::vector<std::int32_t> indices;
        std::vector<bool> lessons;
        std::set<std::string> names;
    };
    const std::vector<bool> lessons{false, true, false, false, true};
    const std::vector<Case> cases = {
        {0, LevelID(0, 0, 0), {}, {}, {}},
        {1, LevelID(0, 1, 0), {2, -1, 7}, {}, {}},
        {2, LevelID(0, 1, 0), {2, -1, 7}, lessons, {}},
        {4, LevelID(0, 1, 0), {2, -1, 7}, lessons, {"key_red", "lantern"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.version));
        RecordOptions options;
        options.version = c.version;
        CampaignPlayer player = busy_player();
        ASSERT_EQ(read_into(player, full_campaign_record_bytes(options)), 0u);
        EXPECT_EQ(player.action_group(), c.action_group);
        EXPECT_EQ(player.action_indices(), c.indices);
        EXPECT_EQ(player.taught_lessons(), c.lessons);
        EXPECT_EQ(player.named_flags(), c.names);
        // The fields every version holds.
        EXPECT_EQ(player.group_start_state.time, 90.25f);
        EXPECT_EQ(player.reserved_triple(), (std::array<std::uint32_t, 3>{7, 8, 9}));
    }
    // A later version reads as version 3 and is written back as version 3.
    RecordOptions four;
    four.version = 4;
    CampaignPlayer player;
    // Versions 3 and 4 differ only in the first byte here, so equal output means that the writer
    // puts 3 and not the number it read.
    read_into(player, full_campaign_record_bytes(four));
    EXPECT_EQ(bytes_of(player), full_campaign_record_bytes());
}

TEST(CampaignPlayer, EscapedAndPlainCounts)
{
    // Every count that takes the escape, escaped: the same player.
    RecordOptions escaped;
    escaped.escaped = true;
    CampaignPlayer player;
    ASSERT_EQ(read_into(player, full_campaign_record_bytes(escaped)), 0u);
    EXPECT_EQ(bytes_of(player), full_campaign_record_bytes());
    EXPECT_EQ(player.level_states()[0][0].size(), 2u);

    // The statistics map and the names take the first word as the count:
    // 0xFFFFFFFE is read as a count, entries come until the data ends, and
    // nothing is made room for in advance.
    const std::string full = full_campaign_record_bytes();
    // The names are the record's last field, so their length tells where to cut: 4 bytes for the
    // count and 4 + 7 for each of the two texts, 26 in all.
    StreamBytes names_tail;
    names_tail.u32(2).text("key_red").text("lantern");
    const std::string before_names = full.substr(0, full.size() - names_tail.size());
    StreamBytes escaped_names;
    escaped_names.bytes(before_names).u32(escape).text("b").text("a");
    CampaignPlayer named = busy_player();
    std::uint32_t state = read_into(named, escaped_names.data());
    // The data ends far short of 4294967294 entries, so the fail bit must be set. The names
    // already read stay, the old one from busy_player is gone, and the fields before the names
    // keep their values.
    EXPECT_NE(state & nelvo::io::Stream::fail, 0u);
    EXPECT_EQ(named.named_flags(), (std::set<std::string>{"a", "b"}));
    EXPECT_EQ(named.action_indices(), (std::vector<std::int32_t>{2, -1, 7}));

    StreamBytes map_head;
    map_head.u32(2).text("alpha");
    const std::size_t map_at = full.find(map_head.data());
    ASSERT_NE(map_at, std::string::npos);
    StreamBytes escaped_map;
    escaped_map.bytes(full.substr(0, map_at)).u32(escape).text("alpha");
    // One whole entry follows the count and then nothing. It is kept, with 10 * 4 = 40 as its game
    // value, while the next entry, which fails at once, must not add a name to the map.
    stats_record(escaped_map, 4);
    CampaignPlayer mapped;
    state = read_into(mapped, escaped_map.data());
    EXPECT_NE(state & nelvo::io::Stream::fail, 0u);
    ASSERT_EQ(mapped.stats_by_name().size(), 1u);
    EXPECT_EQ(mapped.stats_by_name().at("alpha").game_value, 40u);
}

TEST(CampaignPlayer, DamagedRecordsKeepWhatWasReadCompletely)
{
    const std::string full = full_campaign_record_bytes();
    // Cut inside the first result: the chapter being read is not kept.
    StreamBytes head;
    // The version and the counts of chapters, groups and levels take 1 + 3 * 4 = 13 bytes. The 20
    // bytes after them end before the class name of the first result is complete, as that name
    // alone has 38 characters.
    head.u8(3).u32(2).u32(1).u32(3);
    CampaignPlayer player;
    std::uint32_t state = read_into(player, full.substr(0, head.size() + 20));
    EXPECT_NE(state & nelvo::io::Stream::fail, 0u);
    EXPECT_TRUE(player.best_results().empty());

    // Cut inside the second group state's keys: the first one is whole.
    const std::size_t keys_at = full.find(StreamBytes().u8(0).f32(90.25f).data());
    ASSERT_NE(keys_at, std::string::npos);
    CampaignPlayer cut;
    state = read_into(cut, full.substr(0, keys_at + 20));
    EXPECT_NE(state & nelvo::io::Stream::fail, 0u);
    EXPECT_EQ(cut.group_state.keys, (Keys{{"torch", 1}, {"key_red", 2}}));
    EXPECT_TRUE(cut.group_start_state.keys.empty());
    EXPECT_EQ(cut.level_states()[0][0].size(), 2u);
}

TEST(CampaignPlayer, Operations)
{
    CampaignPlayer player;
    // Level action indices belong to one group.
    player.set_level_action_index(LevelID(1, 1, 0), 4);
    player.set_level_action_index(LevelID(1, 1, 1), 6);
    EXPECT_EQ(player.level_action_index(LevelID(1, 1, 1)), 6);
    // Reads for another group, another chapter, a level past the end and no_level answer 0 and do
    // not throw, whereas set_level_action_index refuses no_level.
    EXPECT_EQ(player.level_action_index(LevelID(1, 2, 1)), 0);
    EXPECT_EQ(player.level_action_index(LevelID(2, 1, 1)), 0);
    EXPECT_EQ(player.level_action_index(LevelID(1, 1, 2)), 0);
    EXPECT_EQ(player.level_action_index(LevelID(1, 1, no_level)), 0);
    // The first index set in another group drops those of the old one. The new list is filled with
    // zeros up to the level, so 5 at level 3 gives {0, 0, 0, 5}.
    player.set_level_action_index(LevelID(1, 2, 3), 5);
    EXPECT_EQ(player.level_action_index(LevelID(1, 1, 0)), 0);
    for (std::uint32_t level = 0; level < 3; ++level)
        EXPECT_EQ(player.level_action_index(LevelID(1, 2, level)), 0) << level;
    EXPECT_EQ(player.level_action_index(LevelID(1, 2, 3)), 5);
    EXPECT_EQ(player.action_group(), LevelID(1, 2, 3));
    EXPECT_EQ(player.action_indices(), (std::vector<std::int32_t>{0, 0, 0, 5}));

    // The better time stays; the level is passed in every case.
    const LevelID level(0, 1, 2);
    // Asking for the flag is enough to make the entry: for 0-1-2 chapter 0 grows to two groups and
    // group 1 to three levels.
    EXPECT_EQ(player.level_state_flag(level), 0);
    EXPECT_EQ(player.level_states()[0].size(), 2u);
    EXPECT_EQ(player.level_states()[0][1].size(), 3u);
    player.store_level_result(level, std::make_shared<PlayResult>(30));
    // Clears the passed flag but leaves the best result, so the 40 stored next still meets the old
    // 30. It loses, as the lower value is the better one, yet it sets the flag again.
    player.reset_level_state(level);
    EXPECT_EQ(player.level_state_flag(level), 0);
    player.store_level_result(level, std::make_shared<PlayResult>(40));
    EXPECT_EQ(value_of(player.best_results()[0][1][2]), 30);
    EXPECT_EQ(player.level_state_flag(level), 1);
    auto twenty = std::make_shared<PlayResult>(20);
    player.store_level_result(level, twenty);
    EXPECT_EQ(player.best_results()[0][1][2], twenty);
    EXPECT_EQ(player.best_results()[0][1].size(), 3u);
    player.level_state_value(level) += 1.5f;
    player.level_state_value(level) += 1.0f;
    EXPECT_EQ(player.level_state(level).time, 2.5f);

    // Carry over only in campaign mode.
    player.set_carry_over(true);
    player.set_carried_values({3, 700});
    EXPECT_TRUE(player.has_carry_over());
    player.game_mode = CampaignPlayer::single_mode;
    EXPECT_FALSE(player.has_carry_over());
    // In single mode both setters are ignored: the pair is still 3 and 700 afterwards, and the
    // flag is true again once the mode goes back to campaign.
    player.set_carry_over(false);
    player.set_carried_values({1, 1});
    EXPECT_EQ(player.carried_values(), std::make_pair(3u, 700u));
    player.game_mode = CampaignPlayer::campaign_mode;
    EXPECT_TRUE(player.has_carry_over());

    // Lessons.
    EXPECT_FALSE(player.is_lesson_taught(100));
    player.set_lesson_taught(3);
    EXPECT_EQ(player.taught_lessons(), (std::vector<bool>{false, false, false, true}));
    EXPECT_TRUE(player.is_lesson_taught(3));
    EXPECT_FALSE(player.is_lesson_taught(2));

    // Names, byte for byte.
    player.add_named_flag("lantern");
    player.add_named_flag("lantern");
    EXPECT_TRUE(player.has_named_flag("lantern"));
    EXPECT_FALSE(player.has_named_flag("Lantern"));
    EXPECT_EQ(player.named_flags().size(), 1u);

    // Start keys are appended even when held.
    player.add_start_keys();
    player.add_start_keys();
    EXPECT_EQ(player.group_state.keys, (Keys{{"torch", 1}, {"torch", 1}}));

    // Mode records.
    CampaignPlayer::ModeRecord record;
    record.counters = {1, 2, 3};
    record.flags = {1, 1};
    record.values = {9};
    // clear zeroes the counters and the first flag but leaves the second flag and the values;
    // reset also empties the values and puts both flags back to 1.
    record.clear();
    EXPECT_EQ(record.counters, (std::array<std::uint32_t, 3>{0, 0, 0}));
    EXPECT_EQ(record.flags, (std::array<std::uint8_t, 2>{0, 1}));
    EXPECT_EQ(record.values, std::vector<std::uint32_t>{9});
    record.reset();
    EXPECT_EQ(record.flags, (std::array<std::uint8_t, 2>{1, 1}));
    EXPECT_TRUE(record.values.empty());
}

TEST(CampaignPlayer, SaveIdComesFromTheGuidAndStays)
{
    // The lambda fills the buffer with 78 56 34 12 and then zeros, which is the word 0x12345678 in
    // little-endian order followed by three zero words.
    platform::RandomSource previous =
        platform::SetGuidSourceForTesting([](void* buffer, std::size_t size) {
            unsigned char* bytes = static_cast<unsigned char*>(buffer);
            const unsigned char first_word[4] = {0x78, 0x56, 0x34, 0x12};
            for (std::size_t i = 0; i < size; ++i)
                bytes[i] = i < 4 ? first_word[i] : 0;
            return true;
        });
    CampaignPlayer player;
    player.add_start_keys();
    const std::string id = player.save_id();
    // Put back before the checks, so the equal id below comes from the text the player keeps and
    // not from the same bytes drawn again.
    platform::SetGuidSourceForTesting(previous);
    // 0x12345678 from its lowest 4 bits: 8 7 6 5 4 3 2 1 → "98765432";
    // zero words give "1" eight times.
    EXPECT_EQ(id, "98765432" + std::string(24, '1'));
    EXPECT_EQ(player.save_id(), id);
    player.game_mode = CampaignPlayer::single_mode;
    EXPECT_EQ(player.save_id(), id + "S");

    CampaignPlayer back;
    read_into(back, bytes_of(player));
    EXPECT_EQ(back.save_id_text(), id);
    EXPECT_EQ(back.save_id(), id + "S");
    back.reset_progress();
    EXPECT_EQ(back.save_id_text(), id);
}

TEST(CampaignPlayer, ResetProgressKeepsWhatItMustNotTouch)
{
    CampaignPlayer player;
    ASSERT_EQ(read_into(player, full_campaign_record_bytes()), 0u);
    player.reset_progress();
    EXPECT_EQ(player.group_state.keys, (Keys{{"torch", 1}}));
    RecordOptions reset;
    reset.after_reset = true;
    // Comparing the whole record checks both sides of the reset: level states, group states,
    // action data and names return to their starting values, while best results, statistics, save
    // id, game mode and lessons keep their bytes.
    EXPECT_EQ(bytes_of(player), full_campaign_record_bytes(reset));
}

// The campaign screens' steps over the player's fields: a group starts,
// games are played, the group restarts.
void start_group(CampaignPlayer& player, const Campaign& campaign, std::uint32_t chapter, std::uint32_t group)
{
    const Campaign::Group& tree = campaign.chapter(chapter).group(group);
    player.group_state.level = LevelID(chapter, group, no_level);
    player.group_state.num_tips = tree.num_tips;
    player.group_state.num_fouls = tree.num_fouls;
    // The copy comes last, so that a restart brings back this group's tips and fouls and not those
    // held before it.
    player.group_start_state = player.group_state;
}

// reset_level_state clears each level's passed flag and its action index, which the test below
// relies on. The assignment then brings back time, tips, fouls, keys and level as they were when
// the group started.
void restart_group(CampaignPlayer& player, const Campaign& campaign)
{
    const LevelID at = player.group_state.level;
    const Campaign::Group& tree = campaign.chapter(at.chapter()).group(at.group());
    for (std::uint32_t level = 0; level < tree.num_levels(); ++level)
        player.reset_level_state(LevelID(at.chapter(), at.group(), level));
    player.group_state = player.group_start_state;
}

TEST(CampaignPlayer, AGroupRestartsFromItsStart)
{
    testing_support::LevelsFolder levels(testing_support::LevelsFolder::fixture());
    Campaign campaign;
    CampaignPlayer player;
    player.add_start_keys();
    player.group_state.time = 50.0f;

    start_group(player, campaign, 0, 1);  // 2 tips, 4 fouls
    EXPECT_EQ(player.group_state.level, LevelID(0, 1, no_level));
    EXPECT_EQ(player.group_state.num_tips, 2u);
    EXPECT_EQ(player.group_state.num_fouls, 4u);
    EXPECT_EQ(player.group_state.time, 50.0f);

    // A game of the group's level: time runs, the game takes a foul and a key.
    const LevelID level(0, 1, 0);
    player.set_level_action_index(level, 0);
    player.group_state.level = level;
    testing_support::TestGameCreator creator;
    creator.use_fixture_descriptions();
    // The game starts with 4 - 1 = 3 fouls, which stands for one lost in play, and with the
    // player's own keys, so that the key added below joins them.
    creator.start_state.fouls = static_cast<std::int32_t>(player.group_state.num_fouls) - 1;
    creator.start_state.keys = player.group_state.keys;
    nelvo::brannoc::logic::Game game;
    game.init(creator, nullptr);
    game.keys_holder().add("key_red");
    player.group_state.time += 12.0f;
    player.level_state_value(level) += 12.0f;
    player.group_state.num_tips = 1;
    // Only fouls and keys come from the game. The time of 50 + 12 = 62, the single tip and the
    // level 0-1-0 must survive the call.
    player.group_state.take_from_game(game);
    EXPECT_EQ(player.group_state.num_fouls, 3u);
    EXPECT_EQ(player.group_state.keys, (Keys{{"torch", 1}, {"key_red", 1}}));
    EXPECT_EQ(player.group_state.num_tips, 1u);
    EXPECT_EQ(player.group_state.time, 62.0f);
    EXPECT_EQ(player.group_state.level, level);
    player.store_level_result(level, std::make_shared<PlayResult>(0));
    player.set_level_action_index(level, 1);

    restart_group(player, campaign);
    EXPECT_EQ(player.group_state.time, 50.0f);
    EXPECT_EQ(player.group_state.num_tips, 2u);
    EXPECT_EQ(player.group_state.num_fouls, 4u);
    EXPECT_EQ(player.group_state.keys, (Keys{{"torch", 1}}));
    EXPECT_EQ(player.group_state.level, LevelID(0, 1, no_level));
    EXPECT_EQ(player.level_state_flag(level), 0);
    EXPECT_EQ(player.level_action_index(level), 0);

    GroupState fresh;
    fresh.time = 3.0f;
    fresh.keys = {{"x", 2}};
    fresh.reset();
    EXPECT_EQ(fresh.time, 0.0f);
    EXPECT_TRUE(fresh.keys.empty());
    EXPECT_EQ(fresh.level, LevelID(no_level, no_level, no_level));
}

TEST(CampaignPlayer, LevelsOutsideTheCampaignAreRefused)
{
    const std::vector<std::pair<const char*, std::function<void(CampaignPlayer&, const LevelID&)>>> operations = {
        {"level_state", [](CampaignPlayer& p, const LevelID& id) { p.level_state(id); }},
        {"level_state_flag", [](CampaignPlayer& p, const LevelID& id) { p.level_state_flag(id); }},
        {"level_state_value", [](CampaignPlayer& p, const LevelID& id) { p.level_state_value(id); }},
        {"reset_level_state", [](CampaignPlayer& p, const LevelID& id) { p.reset_level_state(id); }},
        {"store_level_result",
         [](CampaignPlayer& p, const LevelID& id) { p.store_level_result(id, std::make_shared<PlayResult>(1)); }},
        {"set_level_action_index", [](CampaignPlayer& p, const LevelID& id) { p.set_level_action_index(id, 1); }},
    };
    // The limit itself is refused, and limit - 1 is the last index accepted. no_level is the
    // largest 32-bit number, so a length of index + 1 would wrap to 0.
    const std::uint32_t limit = CampaignPlayer::max_level_index;
    for (const auto& [name, operation] : operations) {
        SCOPED_TRACE(name);
        CampaignPlayer player;
        player.set_level_action_index(LevelID(0, 1, 1), 3);
        player.level_state(LevelID(0, 1, 1));
        const std::string before = bytes_of(player);
        for (const LevelID& id : {LevelID(0, 1, no_level), LevelID(0, 1, limit)})
            EXPECT_THROW(operation(player, id), std::out_of_range);
        EXPECT_EQ(bytes_of(player), before);
        EXPECT_NO_THROW(operation(player, LevelID(0, 1, limit - 1)));
    }
    // Chapter and group index the level sequences too.
    CampaignPlayer player;
    EXPECT_THROW(player.level_state(LevelID(no_level, 0, 0)), std::out_of_range);
    // Chapter 0 is valid here and the group is not. The list of results still ends up empty, so
    // the id must be checked before any sequence grows.
    EXPECT_THROW(player.store_level_result(LevelID(0, limit, 0), nullptr), std::out_of_range);
    EXPECT_TRUE(player.level_states().empty());
    EXPECT_TRUE(player.best_results().empty());
}

TEST(CampaignPlayer, AnEmptyResultNeverReplacesAStoredOne)
{
    CampaignPlayer player;
    const LevelID stored(0, 0, 1);
    auto thirty = std::make_shared<PlayResult>(30);
    player.store_level_result(stored, thirty);
    player.reset_level_state(stored);
    player.store_level_result(stored, nullptr);
    EXPECT_EQ(player.best_results()[0][0][1], thirty);
    EXPECT_EQ(player.level_state_flag(stored), 1);

    const LevelID fresh(0, 0, 3);
    player.store_level_result(fresh, nullptr);
    // With nothing stored before, the slot is made but stays empty; the level counts as passed all
    // the same.
    EXPECT_FALSE(player.best_results()[0][0][3]);
    EXPECT_EQ(player.level_state_flag(fresh), 1);
}

} // namespace

} // namespace campaign_player_test
