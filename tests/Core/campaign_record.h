#pragma once
// The campaign progress record spelt field by field with the stream byte
// builder, for the progress tests and the profiles fixture check.
//
// full_campaign_record holds a distinct value in every field, one result
// shared by two levels and one of each result class; its options give older
// and newer versions, escaped counts and the state after reset_progress.
// Written alone into a fresh stream, a player read from it writes the same
// bytes back (factory ids from 1, object tags from 2).
#include "support/stream_bytes.h"

#include <cstdint>
#include <string>

namespace core_tests {

using testing_support::StreamBytes;

constexpr std::uint32_t no_level = 0xFFFFFFFFu;
constexpr std::uint32_t escape = 0xFFFFFFFEu;
const std::string play_result_class = "class nelvo::brannoc::core::PlayResult";
const std::string score_result_class = "class nelvo::brannoc::core::ScoreLevelResult";
const std::string full_save_id = "0123456789ABCDEF0123456789ABCDEF";

// A GameStats record: every field from seed, or every field zero for seed 0.
inline void stats_record(StreamBytes& b, std::uint32_t seed)
{
    b.u8(0).u8(seed ? 1 : 0);
    for (std::uint32_t i = 0; i < 11; ++i) {
        b.u8(0).u32(seed ? seed * 100 + i : 0);
        b.u32(seed ? seed : 0).u32(seed ? i : 0).u32(seed ? 2 * i : 0);
        b.text(seed ? "s" + std::to_string(seed) + "e" + std::to_string(i) : "");
    }
    b.u8(0).f32(seed ? float(seed) + 0.5f : 0.0f).u32(seed).u32(seed ? 1 : 0).u32(seed ? 2 : 0);
    b.text(seed ? "time" + std::to_string(seed) : "");
    b.u32(seed ? 0xA000 + seed : 0).u32(seed ? 10 * seed : 0).f32(seed ? float(seed) * 0.25f : 0.0f);
}

inline void level_id(StreamBytes& b, std::uint32_t chapter, std::uint32_t group, std::uint32_t level)
{
    b.u32(chapter).u32(group).u32(level);
}

// Counts that take the escape: plain, or 0xFFFFFFFE and the count.
inline void counted(StreamBytes& b, std::uint32_t n, bool escaped)
{
    if (escaped)
        b.u32(escape);
    b.u32(n);
}

inline void key_entry(StreamBytes& b, const std::string& key, std::uint32_t count)
{
    b.u8(0).text(key).u32(count);
}

// The record of a new player after add_start_keys, before any save_id.
inline std::string new_player_record()
{
    StreamBytes b;
    b.u8(3).u32(0).u8(1).text("");
    stats_record(b, 0);
    stats_record(b, 0);
    b.u8(0);
    b.u8(0).u32(0).u32(0);
    stats_record(b, 0);
    b.u32(0);  // statistics by name
    b.u32(0);  // game mode
    b.u8(0);   // single mode open
    for (int i = 0; i < 24; ++i)
        level_id(b, 0, 0, 0);
    for (int i = 0; i < 2; ++i)
        b.u8(0).u32(0).u32(0).u32(0).u8(1).u8(1).u32(0);
    for (int i = 0; i < 24; ++i)
        b.u32(0);
    b.u32(0);
    b.u32(0).u32(0).u32(0);
    b.u32(0);  // level states
    b.u8(0).f32(0.0f).u32(0).u32(0).u32(1);
    key_entry(b, "torch", 1);
    level_id(b, no_level, no_level, no_level);
    b.u8(0).f32(0.0f).u32(0).u32(0).u32(0);
    level_id(b, no_level, no_level, no_level);
    level_id(b, 0, 0, 0);
    b.u32(0).u32(0).u32(0);
    return b.data();
}

struct RecordOptions {
    std::uint8_t version = 3;
    // Every count that takes the escape is written as 0xFFFFFFFE and the count.
    bool escaped = false;
    // Level states, group states, action group and indices and the names as
    // reset_progress leaves them.
    bool after_reset = false;
};

// Appends the full record to b, whose factory numbering it continues;
// result objects take the tags first_tag to first_tag + 3.
inline void full_campaign_record(StreamBytes& b, const RecordOptions& options = {}, std::uint32_t first_tag = 2)
{
    const bool e = options.escaped;
    const std::uint32_t play = first_tag, play_count = first_tag + 1;
    b.u8(options.version);
    // Best results: chapter 0 group 0 holds 30, nothing, the same 30;
    // chapter 1 an empty group and a score.
    counted(b, 2, e);
    counted(b, 1, e);
    counted(b, 3, e);
    b.shared(play, play_result_class, [](StreamBytes& body) { body.u32(0).i32(30); }, play_count);
    b.null_shared();
    b.shared_again(play, play_count);
    counted(b, 2, e);
    counted(b, 0, e);
    counted(b, 1, e);
    b.shared(first_tag + 2, score_result_class,
             [](StreamBytes& body) {
                 body.u32(0).i32(500);
                 level_id(body, 1, 1, 0);
             },
             first_tag + 3);
    b.u8(7).text(full_save_id);
    stats_record(b, 1);
    stats_record(b, 2);
    b.u8(1);
    b.u8(0).u32(4).u32(1234);
    stats_record(b, 3);
    b.u32(2).text("alpha");
    stats_record(b, 4);
    b.text("beta");
    stats_record(b, 5);
    b.u32(1).u8(1);
    for (std::uint32_t i = 0; i < 24; ++i)
        level_id(b, i, i + 100, i + 200);
    // Counters second, first, third.
    b.u8(0).u32(11).u32(10).u32(12).u8(0).u8(1);
    counted(b, 2, e);
    b.u32(13).u32(14);
    b.u8(0).u32(21).u32(20).u32(22).u8(1).u8(0);
    counted(b, 0, e);
    for (std::uint32_t i = 0; i < 24; ++i)
        b.u32(1000 + i);
    b.u32(0xDEADBEEF);
    b.u32(7).u32(8).u32(9);
    if (options.after_reset) {
        counted(b, 0, e);
        b.u8(0).f32(0.0f).u32(0).u32(0);
        counted(b, 1, e);
        key_entry(b, "torch", 1);
        level_id(b, no_level, no_level, no_level);
        b.u8(0).f32(0.0f).u32(0).u32(0);
        counted(b, 0, e);
        level_id(b, no_level, no_level, no_level);
    } else {
        // Level states: chapter 0, group 0 two states, group 1 none.
        counted(b, 1, e);
        counted(b, 2, e);
        counted(b, 2, e);
        b.u8(0).u8(1).f32(12.5f);
        b.u8(0).u8(0).f32(3.25f);
        counted(b, 0, e);
        b.u8(0).f32(100.5f).u32(3).u32(2);
        counted(b, 2, e);
        key_entry(b, "torch", 1);
        key_entry(b, "key_red", 2);
        level_id(b, 0, 1, no_level);
        b.u8(0).f32(90.25f).u32(3).u32(5);
        counted(b, 1, e);
        key_entry(b, "torch", 1);
        level_id(b, 0, 1, no_level);
    }
    if (options.version >= 1) {
        if (options.after_reset) {
            level_id(b, 0, 0, 0);
            counted(b, 0, e);
        } else {
            level_id(b, 0, 1, 0);
            counted(b, 3, e);
            b.i32(2).i32(-1).i32(7);
        }
    }
    if (options.version >= 2) {
        counted(b, 5, e);
        b.u8(0).u8(1).u8(0).u8(0).u8(1);
    }
    if (options.version >= 3) {
        if (options.after_reset) {
            b.u32(0);
        } else {
            b.u32(2).text("key_red").text("lantern");
        }
    }
}

inline std::string full_campaign_record_bytes(const RecordOptions& options = {})
{
    StreamBytes b;
    full_campaign_record(b, options);
    return b.data();
}

} // namespace core_tests
