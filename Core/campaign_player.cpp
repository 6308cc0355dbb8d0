/*
 * Keeps one player's progress through the campaign and moves it to and from a binary record. The
 * record carries no field names, so write and read must visit the same fields in the same order,
 * and each helper that writes a part has a reading twin. Results and level states grow on demand
 * to reach a level, after its indices have been checked. Action indices are kept for a single
 * group at a time, and setting one in another group drops the rest.
 */
#include "Core/campaign_player.h"

#include "Core/results.h"
#include "logic/Game.h"
#include "nelvo/io/factory.h"
#include "nelvo/io/shared.h"
#include "nelvo/io/stream.h"
#include "platform/debug.h"

#include <cstring>
#include <stdexcept>

namespace nelvo::brannoc::core {

nelvo::Factory<CampaignPlayer> campaign_player_factory;

namespace {

// The order differs from ordinary hexadecimal: value 0 gives '1', 8 gives '9' and 9 gives '0',
// while 10 to 15 give 'A' to 'F'.
constexpr char save_id_digits[] = "1234567890ABCDEF";
constexpr std::size_t save_id_length = 32;
// Every sub-record begins with this byte; readers pass over it.
constexpr std::uint8_t sub_record_version = 0;

using nelvo::io::read_counted;
using nelvo::io::write_counted;

// Each depth writes its own count before its elements. One chapter with two groups of 3 and 1
// levels gives the counts 1, 2 and 3, three elements, the count 1 and one element.
template <class T, class WriteOne>
void write_per_level(nelvo::io::OStream& stream, const CampaignPlayer::PerLevel<T>& chapters,
                     WriteOne write_one)
{
    write_counted(stream, chapters, [&](const std::vector<std::vector<T>>& groups) {
        write_counted(stream, groups, [&](const std::vector<T>& levels) {
            write_counted(stream, levels, write_one);
        });
    });
}

// Mirrors write_per_level depth by depth; read_one must consume exactly what write_one wrote, or
// everything after it in the record shifts.
template <class T, class ReadOne>
void read_per_level(nelvo::io::IStream& stream, CampaignPlayer::PerLevel<T>& chapters, ReadOne read_one)
{
    read_counted(stream, chapters, [&](std::vector<std::vector<T>>& groups) {
        read_counted(stream, groups, [&](std::vector<T>& levels) {
            read_counted(stream, levels, read_one);
        });
    });
}

// The entry of id in chapters, which grow to hold it (new entries T()).
template <class T>
T& grow_to(CampaignPlayer::PerLevel<T>& chapters, const LevelID& id)
{
    // Only the path to id grows: on empty chapters, the id 2/0/1 makes three chapters, the first
    // two without groups, and one group of two levels in the last. The sum is taken in size_t so
    // that the largest 32-bit index cannot wrap to 0. The returned reference holds only until the
    // same sequence grows again. Nothing here limits the size, so callers check the id first.
    if (chapters.size() <= id.chapter())
        chapters.resize(std::size_t(id.chapter()) + 1);
    auto& groups = chapters[id.chapter()];
    if (groups.size() <= id.group())
        groups.resize(std::size_t(id.group()) + 1);
    auto& levels = groups[id.group()];
    if (levels.size() <= id.level())
        levels.resize(std::size_t(id.level()) + 1);
    return levels[id.level()];
}

void check_index(std::uint32_t index, const LevelID& id)
{
    // The index is one part of id; the whole id is passed along so that the message can name the
    // level.
    if (index >= CampaignPlayer::max_level_index)
        throw std::out_of_range("Level out of the campaign's range: " + to_string(id));
}

// All three parts are checked before the caller grows anything, so a refused id leaves the
// sequences as they were.
void check_level_id(const LevelID& id)
{
    check_index(id.chapter(), id);
    check_index(id.group(), id);
    check_index(id.level(), id);
}

void write_key(nelvo::io::OStream& stream, const logic::KeyCounter& key)
{
    // The signed count travels as its 32-bit pattern, and read_key casts it back, so a negative
    // count survives the round trip.
    stream << sub_record_version << key.name << static_cast<std::uint32_t>(key.count);
}

void read_key(nelvo::io::IStream& stream, logic::KeyCounter& key)
{
    std::uint8_t version = 0;
    std::uint32_t count = 0;
    stream >> version >> key.name >> count;
    key.count = static_cast<std::int32_t>(count);
}

void write_group_state(nelvo::io::OStream& stream, const GroupState& state)
{
    stream << sub_record_version << state.time << state.num_tips << state.num_fouls;
    write_counted(stream, state.keys, [&](const logic::KeyCounter& key) { write_key(stream, key); });
    write_level_id(stream, state.level);
}

void read_group_state(nelvo::io::IStream& stream, GroupState& state)
{
    std::uint8_t version = 0;
    stream >> version >> state.time >> state.num_tips >> state.num_fouls;
    read_counted(stream, state.keys, [&](logic::KeyCounter& key) { read_key(stream, key); });
    read_level_id(stream, state.level);
}

// The counters go second, first, third.
void write_mode_record(nelvo::io::OStream& stream, const CampaignPlayer::ModeRecord& record)
{
    stream << sub_record_version << record.counters[1] << record.counters[0] << record.counters[2]
           << record.flags[0] << record.flags[1];
    write_counted(stream, record.values, [&](std::uint32_t value) { stream << value; });
}

void read_mode_record(nelvo::io::IStream& stream, CampaignPlayer::ModeRecord& record)
{
    std::uint8_t version = 0;
    stream >> version >> record.counters[1] >> record.counters[0] >> record.counters[2] >> record.flags[0] >>
        record.flags[1];
    read_counted(stream, record.values, [&](std::uint32_t& value) { stream >> value; });
}

} // namespace

void GroupState::take_from_game(const logic::Game& game)
{
    num_fouls = static_cast<std::uint32_t>(game.fouls());
    keys = game.keys_holder().keys();
}

void CampaignPlayer::ModeRecord::clear()
{
    counters = {};
    flags[0] = 0;
}

// Within each byte the low half comes first: a GUID starting with the byte 0x12 starts the text
// with "32", since value 2 gives '3' and value 1 gives '2'. Building the words by shifts keeps the
// text the same whatever the byte order of the machine.
std::string CampaignPlayer::save_id_text_of(const unsigned char (&guid)[16])
{
    std::string text;
    text.reserve(save_id_length);
    for (int word_index = 0; word_index < 4; ++word_index) {
        const unsigned char* bytes = guid + 4 * word_index;
        std::uint32_t word = std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 |
                             std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24;
        for (int shift = 0; shift < 32; shift += 4)
            text += save_id_digits[(word >> shift) & 0xF];
    }
    return text;
}

bool CampaignPlayer::is_valid_save_id_text(const std::string& text)
{
    if (text.size() != save_id_length)
        return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

// The id is made on first need and kept in m_save_id_text, so it lasts beyond this object only if
// the player is written afterwards. The "S" goes on the returned copy alone: stored with it, the
// text would have 33 characters, fail the check on the next call and be replaced by a new id.
std::string CampaignPlayer::save_id()
{
    // The profiles file is outside input: a text of any other form (such as
    // "..") would let the autosave folder leave the autosave root.
    if (!is_valid_save_id_text(m_save_id_text)) {
        platform::GUID guid = platform::CreateGuid();
        unsigned char bytes[16];
        std::memcpy(bytes, &guid, sizeof bytes);
        m_save_id_text = save_id_text_of(bytes);
    }
    return game_mode != campaign_mode ? m_save_id_text + "S" : m_save_id_text;
}

void CampaignPlayer::set_carry_over(bool carry)
{
    if (game_mode == campaign_mode)
        m_carry_over = carry;
}

void CampaignPlayer::set_carried_values(std::pair<std::uint32_t, std::uint32_t> lives_and_points)
{
    if (game_mode == campaign_mode)
        m_carried = lives_and_points;
}

LevelState& CampaignPlayer::level_state(const LevelID& id)
{
    check_level_id(id);
    return grow_to(m_level_states, id);
}

void CampaignPlayer::reset_level_state(const LevelID& id)
{
    // level_state checks the whole id and throws before anything changes, so it has to come before
    // the action index is set. The time played in the level stays.
    level_state(id).passed = 0;
    set_level_action_index(id, 0);
}

void CampaignPlayer::store_level_result(const LevelID& id, ResultPtr result)
{
    // grow_to does no check of its own, so this must come before it.
    check_level_id(id);
    ResultPtr& stored = grow_to(m_best_results, id);
    // An empty result has nothing to rank: the stored one stays.
    if (result && (!stored || stored->ranks_below(*result)))
        stored = std::move(result);
    // Reached whether or not the result was kept: a worse or empty result still marks the level
    // passed.
    level_state(id).passed = 1;
}

std::int32_t CampaignPlayer::level_action_index(const LevelID& id) const
{
    // Only chapter and group are compared; the level stored in m_action_group is merely the one
    // that last switched the group.
    if (id.chapter() != m_action_group.chapter() || id.group() != m_action_group.group())
        return 0;
    if (id.level() >= m_action_indices.size())
        return 0;
    return m_action_indices[id.level()];
}

void CampaignPlayer::set_level_action_index(const LevelID& id, std::int32_t index)
{
    // Only the level indexes the sequence; chapter and group name its group.
    check_index(id.level(), id);
    // With the indices {2, 5} for group 0/1, setting level 2 of that group to 1 gives {2, 5, 1}.
    // Setting level 1 of group 0/2 to 3 then clears them and gives {0, 3}, so an index of the old
    // group is not taken for one of the new.
    if (id.chapter() != m_action_group.chapter() || id.group() != m_action_group.group()) {
        m_action_group = id;
        m_action_indices.clear();
    }
    if (id.level() >= m_action_indices.size())
        m_action_indices.resize(std::size_t(id.level()) + 1);
    m_action_indices[id.level()] = index;
}

bool CampaignPlayer::is_lesson_taught(std::uint32_t lesson) const
{
    // A lesson beyond the end counts as not taught; the size test must come first, as the element
    // access is unchecked.
    return lesson < m_taught_lessons.size() && m_taught_lessons[lesson];
}

void CampaignPlayer::set_lesson_taught(std::uint32_t lesson)
{
    if (lesson >= m_taught_lessons.size())
        m_taught_lessons.resize(std::size_t(lesson) + 1);
    m_taught_lessons[lesson] = true;
}

void CampaignPlayer::reset_progress()
{
    m_level_states.clear();
    group_state.reset();
    group_start_state.reset();
    m_action_group = LevelID();
    m_action_indices.clear();
    m_named_flags.clear();
    // Must follow the reset of group_state, which would wipe the key again. group_start_state is
    // left without keys here.
    add_start_keys();
}

void CampaignPlayer::add_start_keys()
{
    group_state.keys.push_back(logic::KeyCounter{"torch", 1});
}

void CampaignPlayer::write(nelvo::io::OStream& stream) const
{
    // The version leads the record because read decides by it which of the trailing fields are
    // present. A field added at the end needs a higher record_version and a matching branch in
    // read.
    stream << record_version;
    write_per_level(stream, m_best_results, [&](const ResultPtr& result) { stream << result; });
    stream << m_record_flag << m_save_id_text;
    mode_stats[0].save(stream);
    mode_stats[1].save(stream);
    stream << std::uint8_t(m_carry_over ? 1 : 0);
    stream << sub_record_version << m_carried.first << m_carried.second;
    m_extra_stats.save(stream);
    save_stats_map(stream, m_stats_by_name);
    stream << game_mode << single_mode_open;
    for (const LevelID& id : m_reserved_levels)
        write_level_id(stream, id);
    write_mode_record(stream, mode_records[0]);
    write_mode_record(stream, mode_records[1]);
    for (std::uint32_t value : m_reserved_values)
        stream << value;
    stream << m_reserved_value;
    for (std::uint32_t value : m_reserved_triple)
        stream << value;
    // The order of the fields here is the format: the reading lambda takes the leading byte,
    // passed and time in the same sequence.
    write_per_level(stream, m_level_states, [&](const LevelState& state) {
        stream << sub_record_version << state.passed << state.time;
    });
    write_group_state(stream, group_state);
    write_group_state(stream, group_start_state);
    write_level_id(stream, m_action_group);
    write_counted(stream, m_action_indices, [&](std::int32_t index) { stream << index; });
    write_counted(stream, m_taught_lessons, [&](bool taught) { stream << std::uint8_t(taught ? 1 : 0); });
    // The set's count is read plain, without the long-count mark.
    write_counted(stream, m_named_flags, [&](const std::string& name) { stream << name; });
}

void CampaignPlayer::read(nelvo::io::IStream& stream)
{
    // Starting at 0 means that a version left unset is treated as the oldest record, without the
    // trailing fields.
    std::uint8_t version = 0;
    stream >> version;
    read_per_level(stream, m_best_results, [&](ResultPtr& result) { stream >> result; });
    stream >> m_record_flag >> m_save_id_text;
    mode_stats[0].load(stream);
    mode_stats[1].load(stream);
    // A bool is stored as one byte, so it is read through a temporary. Starting from the current
    // flag keeps m_carry_over as it was if the read leaves the temporary untouched.
    std::uint8_t carry = m_carry_over ? 1 : 0;
    std::uint8_t carried_version = 0;
    stream >> carry >> carried_version >> m_carried.first >> m_carried.second;
    m_carry_over = carry != 0;
    m_extra_stats.load(stream);
    load_stats_map(stream, m_stats_by_name);
    stream >> game_mode >> single_mode_open;
    for (LevelID& id : m_reserved_levels)
        read_level_id(stream, id);
    read_mode_record(stream, mode_records[0]);
    read_mode_record(stream, mode_records[1]);
    for (std::uint32_t& value : m_reserved_values)
        stream >> value;
    stream >> m_reserved_value;
    for (std::uint32_t& value : m_reserved_triple)
        stream >> value;
    read_per_level(stream, m_level_states, [&](LevelState& state) {
        std::uint8_t state_version = 0;
        stream >> state_version >> state.passed >> state.time;
    });
    read_group_state(stream, group_state);
    read_group_state(stream, group_start_state);

    // The object may already hold progress when it is read into. Without the else branch, indices
    // from before would survive the loading of a version 0 record.
    if (version >= 1) {
        read_level_id(stream, m_action_group);
        read_counted(stream, m_action_indices, [&](std::int32_t& index) { stream >> index; });
    } else {
        m_action_group = LevelID();
        m_action_indices.clear();
    }
    if (version >= 2) {
        read_counted(stream, m_taught_lessons, [&](bool& taught) {
            std::uint8_t bit = 0;
            stream >> bit;
            // Any byte other than 0 counts as taught, although write stores only 0 or 1.
            taught = bit != 0;
        });
    } else {
        m_taught_lessons.clear();
    }
    // Cleared for every version, since the inserts below only add and names held before would
    // otherwise mix with those read.
    m_named_flags.clear();
    if (version >= 3) {
        // Elements of a set cannot be changed in place, so each name is read into a separate
        // string and then moved in. A name that occurs twice in the record is kept once.
        nelvo::io::read_counted_into<std::string>(
            stream, [&](std::string& name) { stream >> name; },
            [&](std::string&& name) { m_named_flags.insert(std::move(name)); }, nelvo::io::CountForm::plain);
    }
}

} // namespace nelvo::brannoc::core
