/*
 * Holds the play-statistics record and moves it to and from a stream in a fixed field order. A
 * GameStats writes its entries one by one through StatEntry, then the play time and the single
 * values, and the map functions do the same for each named record. Each load mirrors its save
 * field by field, so a change of order or type on one side must be made on the other.
 */
#include "Core/game_stats.h"

#include "nelvo/io/stream.h"

#include <utility>

namespace nelvo::brannoc::core {

namespace {

constexpr std::uint8_t record_version = 0;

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
    // With last_time 10 and time 12.5, seconds grows by 2.5. Calling set_time at the start keeps
    // the time before it out of the sum.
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
    // One variable takes both version bytes, the record's and the play time's, so the fields after
    // them stay in step.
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
    nelvo::io::write_counted(stream, map, [&](const GameStatsMap::value_type& entry) {
        stream << entry.first;
        entry.second.save(stream);
    });
}

void load_stats_map(nelvo::io::IStream& stream, GameStatsMap& map)
{
    map.clear();
    using Entry = std::pair<std::string, GameStats>;
    // Each entry is filled as a separate pair first, because a key already inside a std::map is
    // const and cannot be read into.
    nelvo::io::read_counted_into<Entry>(
        stream,
        [&](Entry& entry) {
            stream >> entry.first;
            entry.second.load(stream);
        },
        [&](Entry&& entry) { map[entry.first] = std::move(entry.second); }, nelvo::io::CountForm::plain);
}

} // namespace nelvo::brannoc::core
