/*
 * Checks the byte layout and time keeping of GameStats and the saving and loading of a
 * GameStatsMap. bytes_of and read_from carry a record through an in-memory buffer, while filled
 * and filled_bytes describe one and the same record twice, as an object and as hand-written bytes.
 * A change to one of the two has to be made in the other as well. The map test reuses these bytes
 * as the payload behind its keys.
 */
#include "Core/game_stats.h"

#include "nelvo/io/membuf.h"
#include "nelvo/io/stream.h"
#include "support/stream_bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace game_stats_test {

namespace {

using nelvo::brannoc::core::GameStats;
using nelvo::brannoc::core::GameStatsMap;
using nelvo::brannoc::core::LevelID;
using testing_support::StreamBytes;

std::string bytes_of(const GameStats& stats)
{
    nelvo::io::MemBuf buffer;
    {
        // The inner block ends the stream before the buffer is read, so whatever it still does at
        // its end is in the result.
        nelvo::io::OStream out(&buffer, nullptr);
        stats.save(out);
    }
    return buffer.str();
}

GameStats read_from(const std::string& bytes, std::uint32_t* state = nullptr)
{
    nelvo::io::MemBuf buffer;
    buffer.sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    nelvo::io::IStream in(&buffer, nullptr);
    // With exceptions off, a short input shows in the stream's state, which the caller gets
    // through the pointer, and the fields read so far stay in the record.
    in.set_exceptions(0);
    GameStats stats;
    stats.load(in);
    if (state)
        *state = in.state();
    return stats;
}

// A record with every field set, texts included.
GameStats filled()
{
    // Neighbouring fields hold different numbers so that two swapped fields show up, and 61.5 and
    // 7.25 are exact as floats.
    GameStats stats;
    stats.changed = 1;
    for (std::uint32_t i = 0; i < GameStats::entry_count; ++i) {
        stats.entries[i].value = 100 + i;
        stats.entries[i].level = LevelID(i, i + 1, i + 2);
        stats.entries[i].name = "entry" + std::to_string(i);
    }
    stats.play_time.seconds = 61.5f;
    stats.play_time.level = LevelID(3, 2, 1);
    stats.play_time.name = "time";
    stats.reserved = 0xCAFE;
    stats.game_value = 4200;
    stats.last_time = 7.25f;
    return stats;
}

// The same record as the layout spells it, field by field.
std::string filled_bytes()
{
    StreamBytes bytes;
    // A zero byte stands before the record, before each entry and before the play time; changed
    // takes one byte.
    bytes.u8(0).u8(1);
    for (std::uint32_t i = 0; i < GameStats::entry_count; ++i)
        bytes.u8(0).u32(100 + i).u32(i).u32(i + 1).u32(i + 2).text("entry" + std::to_string(i));
    bytes.u8(0).f32(61.5f).u32(3).u32(2).u32(1).text("time");
    bytes.u32(0xCAFE).u32(4200).f32(7.25f);
    return bytes.data();
}

void expect_same(const GameStats& a, const GameStats& b)
{
    EXPECT_EQ(a.changed, b.changed);
    for (std::size_t i = 0; i < GameStats::entry_count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a.entries[i].value, b.entries[i].value);
        EXPECT_EQ(a.entries[i].level, b.entries[i].level);
        EXPECT_EQ(a.entries[i].name, b.entries[i].name);
    }
    EXPECT_EQ(a.play_time.seconds, b.play_time.seconds);
    EXPECT_EQ(a.play_time.level, b.play_time.level);
    EXPECT_EQ(a.play_time.name, b.play_time.name);
    EXPECT_EQ(a.reserved, b.reserved);
    EXPECT_EQ(a.game_value, b.game_value);
    EXPECT_EQ(a.last_time, b.last_time);
}

TEST(GameStats, ANewRecordIs266ZeroBytes)
{
    EXPECT_EQ(bytes_of(GameStats()), std::string(266, '\0'));
    GameStats played = filled();
    // reset also clears game_value and last_time, so a used record is written exactly like a new
    // one.
    played.reset();
    EXPECT_EQ(bytes_of(played), std::string(266, '\0'));
    EXPECT_EQ(played.game_value, 0u);
    EXPECT_EQ(played.last_time, 0.0f);
}

TEST(GameStats, UpdateTimeAddsTheDifferenceSinceTheLastTime)
{
    GameStats stats;
    stats.set_game_value(30);
    // set_time only moves the starting point: without it the first update would count 12.5 seconds
    // instead of 12.5 − 10 = 2.5.
    stats.set_time(10.0f);
    EXPECT_EQ(stats.changed, 0);
    stats.update_time(12.5f);
    EXPECT_EQ(stats.changed, 1);
    EXPECT_FLOAT_EQ(stats.play_time.seconds, 2.5f);
    EXPECT_EQ(stats.last_time, 12.5f);
    stats.update_time(12.5f);
    EXPECT_FLOAT_EQ(stats.play_time.seconds, 2.5f);
    // An earlier time makes the play time smaller.
    stats.update_time(11.0f);
    // 11 − 12.5 = −1.5 on top of 2.5 leaves 1.
    EXPECT_FLOAT_EQ(stats.play_time.seconds, 1.0f);
    EXPECT_EQ(stats.game_value, 30u);
}

TEST(GameStats, AFilledRecordHasItsLayoutAndRoundTrips)
{
    const GameStats stats = filled();
    const std::string bytes = bytes_of(stats);
    EXPECT_EQ(bytes, filled_bytes());

    std::uint32_t state = 0;
    expect_same(read_from(bytes, &state), stats);
    EXPECT_EQ(state, 0u);

    // Cut short: the fields before the cut are read, the stream says so.
    GameStats cut = read_from(bytes.substr(0, 30), &state);
    // 30 bytes reach past the first entry's name, so entry 0 is whole and a later read is the one
    // that fails.
    EXPECT_NE(state & nelvo::io::Stream::fail, 0u);
    EXPECT_EQ(cut.changed, 1);
    EXPECT_EQ(cut.entries[0].value, 100u);
    EXPECT_EQ(cut.entries[0].name, "entry0");
}

TEST(GameStats, TheMapKeepsTheEntriesReadCompletely)
{
    GameStatsMap map;
    map["b"] = filled();
    map["a"] = GameStats();
    nelvo::io::MemBuf buffer;
    {
        nelvo::io::OStream out(&buffer, nullptr);
        save_stats_map(out, map);
    }
    const std::string zero(266, '\0');
    // Key order, whatever the order of insertion.
    StreamBytes expected;
    expected.u32(2).text("a").bytes(zero).text("b").bytes(filled_bytes());
    EXPECT_EQ(buffer.str(), expected.data());

    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> keys;
    };
    StreamBytes claims_three;
    // The third record has 100 of its 266 bytes, so key c must not get into the map.
    claims_three.u32(3).text("a").bytes(zero).text("b").bytes(zero).text("c").bytes(zero.substr(0, 100));
    StreamBytes duplicate;
    duplicate.u32(2).text("a").bytes(zero).text("a").bytes(filled_bytes());
    // The count takes no escape: 0xFFFFFFFE is a count like any other.
    StreamBytes escape;
    // Loading has to stop at a failed read; going by this count alone would mean more than four
    // billion rounds.
    escape.u32(0xFFFFFFFEu).text("a").bytes(zero);
    const std::vector<Case> cases = {
        {"round trip", expected.data(), {"a", "b"}},
        {"count beyond the entries", claims_three.data(), {"a", "b"}},
        {"later key replaces", duplicate.data(), {"a"}},
        {"no escape", escape.data(), {"a"}},
        {"nothing", std::string(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nelvo::io::MemBuf in_buffer;
        in_buffer.sputn(c.bytes.data(), static_cast<std::streamsize>(c.bytes.size()));
        nelvo::io::IStream in(&in_buffer, nullptr);
        in.set_exceptions(0);
        GameStatsMap read;
        // Old content must not survive a load, not even when the input is empty.
        read["stale"] = GameStats();
        load_stats_map(in, read);
        std::vector<std::string> keys;
        for (const auto& entry : read)
            keys.push_back(entry.first);
        EXPECT_EQ(keys, c.keys);
    }

    // The table above compares keys only; this further load shows that the value kept for a is
    // that of the later record.
    nelvo::io::MemBuf dup_buffer;
    dup_buffer.sputn(duplicate.data().data(), static_cast<std::streamsize>(duplicate.size()));
    nelvo::io::IStream in(&dup_buffer, nullptr);
    GameStatsMap read;
    load_stats_map(in, read);
    expect_same(read["a"], filled());
}

} // namespace

} // namespace game_stats_test
