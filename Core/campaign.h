#pragma once
// The campaign tree, read once from "campaign.xml" in the levels folder:
// chapters of groups of levels, each level a list of level actions.
//
//     Campaign campaign;   // throws "Cannot open campaign file" without one
//     const Campaign::Level& level = campaign.chapter(0).group(1).level(2);
//     int game = level.game_action_index();
//
// The element accessors do not check their index; callers stay below the
// counts. The tree never changes after construction.
#include "Core/level_actions.h"

#include <cstdint>
#include <string>
#include <vector>

namespace nelvo::brannoc::core {

class Campaign {
public:
    struct Level {
        std::uint32_t num_actions() const { return static_cast<std::uint32_t>(actions.size()); }
        const LevelActionDescriptor& action(std::uint32_t index) const { return actions[index]; }
        // The index of the first game action, -1 when there is none.
        std::int32_t game_action_index() const;

        // Names the level's button on the campaign map's skin.
        std::string level_button_id;
        // Run in order when the level is played.
        std::vector<LevelActionDescriptor> actions;
    };

    struct Group {
        std::uint32_t num_levels() const { return static_cast<std::uint32_t>(levels.size()); }
        const Level& level(std::uint32_t index) const { return levels[index]; }

        // Given to the player's group state when the group starts.
        std::uint32_t num_tips = 0;
        std::uint32_t num_fouls = 0;
        std::vector<Level> levels;
        // Names a player must all hold for the group to open; empty: always open.
        std::vector<std::string> choices;
    };

    struct Chapter {
        std::uint32_t num_groups() const { return static_cast<std::uint32_t>(groups.size()); }
        const Group& group(std::uint32_t index) const { return groups[index]; }

        // The background picture of the chapter's campaign map.
        std::string background;
        std::vector<Group> groups;
    };

    class Impl;

    // Reads levels_folder() + "/campaign.xml". A file that cannot be read
    // throws "Cannot open campaign file"; an action of no known kind and a
    // tips or fouls count that is no unsigned number throw too.
    Campaign();
    ~Campaign();
    Campaign(const Campaign&) = delete;
    Campaign& operator=(const Campaign&) = delete;

    std::uint32_t num_chapters() const;
    const Chapter& chapter(std::uint32_t index) const;

private:
    Impl* m_impl;
};

} // namespace nelvo::brannoc::core
