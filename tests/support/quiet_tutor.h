#pragma once
// Most scene and mini-game tests play without the tutor: a lesson screen
// would pause play and take every click. Their fixtures' player has been
// taught every lesson; the lesson tests use a player who has not.
#include "Core/campaign_player.h"

#include <cstdint>

namespace testing_support {

// The highest lesson id.
inline constexpr std::uint32_t last_lesson_id = 20;

inline void teach_every_lesson(nelvo::brannoc::core::CampaignPlayer& player)
{
    for (std::uint32_t id = 0; id <= last_lesson_id; ++id)
        player.set_lesson_taught(id);
}

} // namespace testing_support
