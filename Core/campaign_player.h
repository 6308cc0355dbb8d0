#pragma once
// One player's progress through the campaign, held by the player's Profile
// under Profile::campaign_player_key: levels passed and their play time, the
// best result per level, the group being played (time, tips, fouls, keys),
// the position inside a level's list of actions, the names of the choices
// made, the tutor lessons taught, the values carried from one game to the
// next and per-mode statistics.
//
// The screens reach the fields they use directly (mode_stats, mode_records,
// group_state, group_start_state, game_mode, single_mode_open); everything
// else goes through the operations.
//
//     player.set_level_action_index(id, next);   // before each action runs
//     player.level_state_value(id) += dt;        // each frame of a game
//     player.group_state.take_from_game(game);   // a game was completed
//     player.store_level_result(id, std::make_shared<PlayResult>(0));
//
// Record (little-endian; a counted sequence is a u32 count, 0xFFFFFFFE
// meaning that the real count follows, then the elements): u8 version 3;
// best results (chapters of groups of levels of shared results); u8 record
// flag; save id text; two GameStats; u8 carry over; u8 0, u32 lives, u32
// points; GameStats; the statistics map (plain u32 count); u32 game mode;
// u8 single mode open; 24 LevelID; two ModeRecords; 24 u32; u32; 3 u32;
// level states (chapters of groups of {u8 0, u8 passed, float time});
// two GroupStates; then from version 1 the action group (LevelID) and the
// action indices (i32), from version 2 the taught lessons (one u8 a bit)
// and from version 3 the named flags (plain u32 count, byte-wise order).
#include "Core/game_stats.h"
#include "Core/level_id.h"
#include "Core/profiles.h"
#include "logic/keys_holder.h"

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace nelvo::brannoc::logic {
class Game;
}

namespace nelvo::brannoc::core {

class LevelResultI;

// The state of one level.
struct LevelState {
    // 1 once the level's list of actions ran to its end.
    std::uint8_t passed = 0;
    // Seconds played in the level's games.
    float time = 0.0f;
};

// The state of the group of levels being played.
struct GroupState {
    // Returns to the state of a new GroupState.
    void reset() { *this = GroupState(); }
    // Fouls left and keys from the running game; time, tips and level stay.
    void take_from_game(const logic::Game& game);

    // Campaign play time in seconds; runs on across groups.
    float time = 0.0f;
    std::uint32_t num_tips = 0;
    // Fouls left.
    std::uint32_t num_fouls = 0;
    // Keys held, in the form of the game's keys holder.
    std::vector<logic::KeyCounter> keys;
    // Chapter and group of the group; the level whose game was last started,
    // LevelID::no_level while no level is in progress.
    LevelID level{LevelID::no_level, LevelID::no_level, LevelID::no_level};
};

class CampaignPlayer : public ProfileProperty {
public:
    static constexpr const char type_name[] = "class nelvo::brannoc::core::CampaignPlayer";

    static constexpr std::uint32_t campaign_mode = 0;
    static constexpr std::uint32_t single_mode = 1;
    // The version save writes.
    static constexpr std::uint8_t record_version = 3;
    // Chapter, group and level indices from here on are refused by the
    // operations that grow the per-level sequences: far above any campaign,
    // and they keep LevelID::no_level from asking for billions of entries.
    static constexpr std::uint32_t max_level_index = 65536;
    static constexpr std::size_t reserved_count = 24;

    // A per-mode record carried in the record: three counters, two flags
    // and a sequence of values.
    struct ModeRecord {
        // Counters 0, both flags 1, no values.
        void reset() { *this = ModeRecord(); }
        // Counters and the first flag 0; the second flag and the values stay.
        void clear();

        std::array<std::uint32_t, 3> counters{};
        std::array<std::uint8_t, 2> flags{{1, 1}};
        std::vector<std::uint32_t> values;
    };

    using ResultPtr = std::shared_ptr<LevelResultI>;
    // Indexed by chapter, then group, then level.
    template <class T>
    using PerLevel = std::vector<std::vector<std::vector<T>>>;

    CampaignPlayer() = default;
    // Copies every field; results are shared, not cloned.
    CampaignPlayer(const CampaignPlayer&) = default;
    CampaignPlayer& operator=(const CampaignPlayer&) = default;

    // The player's save id: 32 characters made once from a new GUID, with
    // "S" appended in single mode. A stored text that is not of that form
    // is replaced by a new one, so no path is ever built from it.
    std::string save_id();
    // Whether text has the form save_id makes (before the "S"): exactly 32
    // characters of '0'-'9' and 'A'-'F'.
    static bool is_valid_save_id_text(const std::string& text);
    // The 32 characters of a GUID's 16 bytes: four little-endian words, each
    // from its lowest 4 bits up, a value n giving "1234567890ABCDEF"[n].
    static std::string save_id_text_of(const unsigned char (&guid)[16]);

    const std::string& save_id_text() const { return m_save_id_text; }
    void set_save_id_text(std::string text) { m_save_id_text = std::move(text); }

    // Lives and points of a completed game wait for the next game; only in
    // campaign mode (in single mode the setters do nothing and
    // has_carry_over is false).
    bool has_carry_over() const { return game_mode == campaign_mode && m_carry_over; }
    void set_carry_over(bool carry);
    void set_carried_values(std::pair<std::uint32_t, std::uint32_t> lives_and_points);
    std::pair<std::uint32_t, std::uint32_t>& carried_values() { return m_carried; }
    const std::pair<std::uint32_t, std::uint32_t>& carried_values() const { return m_carried; }

    // The level's state; the sequences grow to hold it (new entries empty).
    // An index at or above max_level_index throws std::out_of_range and
    // changes nothing.
    LevelState& level_state(const LevelID& id);
    std::uint8_t level_state_flag(const LevelID& id) { return level_state(id).passed; }
    float& level_state_value(const LevelID& id) { return level_state(id).time; }
    // passed back to 0 and the level's action index to 0.
    void reset_level_state(const LevelID& id);
    // Keeps the better of the stored result and result (an empty result
    // never replaces a stored one) and marks the level passed.
    void store_level_result(const LevelID& id, ResultPtr result);

    // The index of the level's next action: 0 for a level of another group
    // than the one the indices belong to, or beyond them.
    std::int32_t level_action_index(const LevelID& id) const;
    // A level of another group first drops the indices of the group before.
    void set_level_action_index(const LevelID& id, std::int32_t index);

    bool is_lesson_taught(std::uint32_t lesson) const;
    void set_lesson_taught(std::uint32_t lesson);

    bool has_named_flag(const std::string& name) const { return m_named_flags.count(name) != 0; }
    void add_named_flag(const std::string& name) { m_named_flags.insert(name); }

    // A new campaign: level states, both group states, the action indices
    // and the names go; the start keys come back. Results, statistics,
    // lessons, mode, carried values and the save id stay.
    void reset_progress();
    // Appends {"torch", 1} to the keys of group_state, even when present.
    void add_start_keys();

    // What the record carries, read-only.
    const PerLevel<ResultPtr>& best_results() const { return m_best_results; }
    const PerLevel<LevelState>& level_states() const { return m_level_states; }
    std::uint8_t record_flag() const { return m_record_flag; }
    const GameStats& extra_stats() const { return m_extra_stats; }
    const GameStatsMap& stats_by_name() const { return m_stats_by_name; }
    const std::array<LevelID, reserved_count>& reserved_levels() const { return m_reserved_levels; }
    const std::array<std::uint32_t, reserved_count>& reserved_values() const { return m_reserved_values; }
    std::uint32_t reserved_value() const { return m_reserved_value; }
    const std::array<std::uint32_t, 3>& reserved_triple() const { return m_reserved_triple; }
    const LevelID& action_group() const { return m_action_group; }
    const std::vector<std::int32_t>& action_indices() const { return m_action_indices; }
    const std::vector<bool>& taught_lessons() const { return m_taught_lessons; }
    const std::set<std::string>& named_flags() const { return m_named_flags; }

    // Writes the record, version 3.
    void write(nelvo::io::OStream& stream) const override;
    // Reads versions 0 to 3 (a later version as 3); fields an older version
    // lacks are emptied. Collections stop at the first failure, keeping the
    // elements read completely.
    void read(nelvo::io::IStream& stream) override;

    // Statistics of the current game, by game_mode.
    std::array<GameStats, 2> mode_stats;
    // By game_mode.
    std::array<ModeRecord, 2> mode_records;
    GroupState group_state;
    // group_state as it was when the group started.
    GroupState group_start_state;
    // 0 campaign mode, 1 single mode.
    std::uint32_t game_mode = campaign_mode;
    // 1 once the single mode may be chosen.
    std::uint8_t single_mode_open = 0;

private:
    PerLevel<ResultPtr> m_best_results;
    PerLevel<LevelState> m_level_states;
    std::uint8_t m_record_flag = 1;
    std::string m_save_id_text;
    bool m_carry_over = false;
    std::pair<std::uint32_t, std::uint32_t> m_carried{0, 0};
    GameStats m_extra_stats;
    GameStatsMap m_stats_by_name;
    std::array<LevelID, reserved_count> m_reserved_levels{};
    std::array<std::uint32_t, reserved_count> m_reserved_values{};
    std::uint32_t m_reserved_value = 0;
    std::array<std::uint32_t, 3> m_reserved_triple{};
    LevelID m_action_group;
    std::vector<std::int32_t> m_action_indices;
    std::vector<bool> m_taught_lessons;
    std::set<std::string> m_named_flags;
};

} // namespace nelvo::brannoc::core
