#pragma once
// The play-statistics record: eleven general entries, the accumulated play
// time and three single values, with a fixed stream form that the campaign
// progress and the statistics file both embed.
//
// Stream form (little-endian; a text is a u32 length and its bytes; a
// LevelID is three u32): u8 0, u8 changed, eleven entries (u8 0, u32 value,
// LevelID, name), the play time (u8 0, float seconds, LevelID, name), u32
// reserved, u32 game_value, float last_time. A new record is 266 bytes.
//
//     stats.reset();
//     stats.set_game_value(points);
//     stats.set_time(game_time);
//     ...
//     stats.update_time(game_time);   // play time grows by the time passed
#include "Core/level_id.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>

namespace nelvo::io {
class IStream;
class OStream;
}

namespace nelvo::brannoc::core {

struct StatEntry {
    std::uint32_t value = 0;
    LevelID level;
    std::string name;

    void save(nelvo::io::OStream& stream) const;
    void load(nelvo::io::IStream& stream);
};

class GameStats {
public:
    static constexpr std::size_t entry_count = 11;

    struct PlayTime {
        float seconds = 0.0f;
        LevelID level;
        std::string name;
    };

    // Every number 0, every level (0, 0, 0), every text empty.
    void reset();
    void set_game_value(std::uint32_t value) { game_value = value; }
    void set_time(float time) { last_time = time; }
    // Play time grows by time - last_time (it shrinks for an earlier time);
    // changed becomes 1 and last_time takes time.
    void update_time(float time);

    // Writes the record; a failed stream writes nothing more.
    void save(nelvo::io::OStream& stream) const;
    // Reads the record into the fields; what happens on a failure is the
    // stream's to say (its exception mask).
    void load(nelvo::io::IStream& stream);

    std::uint8_t changed = 0;
    std::array<StatEntry, entry_count> entries;
    PlayTime play_time;
    std::uint32_t reserved = 0;
    std::uint32_t game_value = 0;
    float last_time = 0.0f;
};

// Records by name, ordered byte by byte.
using GameStatsMap = std::map<std::string, GameStats>;

// The count, then each key and record in key order.
void save_stats_map(nelvo::io::OStream& stream, const GameStatsMap& map);
// Empties map, reads the count (as it stands: no escape value) and the
// entries one after another, a later equal key replacing the earlier one;
// the first failure ends the reading.
void load_stats_map(nelvo::io::IStream& stream, GameStatsMap& map);

} // namespace nelvo::brannoc::core
