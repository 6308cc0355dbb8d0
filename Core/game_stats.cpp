#include "Core/game_stats.h"

#include "nelvo/io/stream.h"

namespace nelvo::brannoc::core {

namespace {

constexpr std::uint8_t record_version = 0;

bool failed(const nelvo::io::Stream& stream)
{
    return (stream.state() & nelvo::io::Stream::fail) != 0;
}

} // namespace

void StatEntry::save(nelvo::io::OStream& stream) const
{
    stream << record_version << value;
    write_level_id(stream, level);
    stream << name;
}

void StatEntry::load(nelvo::io::IStream& stream)
{
    std::uint8_t version = 0;
    stream >> version >> value;
    read_level_id(stream, level);
    stream >> name;
}

void GameStats::reset()
{
    *this = GameStats();
}

void GameStats::update_time(float time)
{
    changed = 1;
    play_time.seconds += time - last_time;
    last_time = time;
}

void GameStats::save(nelvo::io::OStream& stream) const
{
    stream << record_version << changed;
    for (const StatEntry& entry : entries)
        entry.save(stream);
    stream << record_version << play_time.seconds;
    write_level_id(stream, play_time.level);
    stream << play_time.name << reserved << game_value << last_time;
}

void GameStats::load(nelvo::io::IStream& stream)
{
    std::uint8_t version = 0;
    stream >> version >> changed;
    for (StatEntry& entry : entries)
        entry.load(stream);
    stream >> version >> play_time.seconds;
    read_level_id(stream, play_time.level);
    stream >> play_time.name >> reserved >> game_value >> last_time;
}

void save_stats_map(nelvo::io::OStream& stream, const GameStatsMap& map)
{
    stream.write_u32(static_cast<std::uint32_t>(map.size()));
    for (const auto& [key, stats] : map) {
        if (failed(stream))
            break;
        stream << key;
        stats.save(stream);
    }
}

void load_stats_map(nelvo::io::IStream& stream, GameStatsMap& map)
{
    map.clear();
    std::uint32_t count = 0;
    stream.read_u32(count);
    // Entries are read one by one, never room made for the count: memory
    // grows only with the entries really present.
    for (std::uint32_t i = 0; i < count && !failed(stream); ++i) {
        std::string key;
        GameStats stats;
        stream >> key;
        stats.load(stream);
        if (failed(stream))
            break;
        map[key] = std::move(stats);
    }
}

} // namespace nelvo::brannoc::core
