#pragma once
// The session's state, behind Session and SingleSession.
#include "Core/campaign.h"
#include "Core/game_stats.h"
#include "Core/objs_data_reader.h"
#include "Core/results.h"
#include "logic/game_action.h"

#include <memory>
#include <string>

namespace nelvo::brannoc::core {

class CampaignPlayer;
class Profile;
class ProfilesList;

class Session_Impl_ {
public:
    Session_Impl_() = default;
    Session_Impl_(const Session_Impl_&) = delete;
    Session_Impl_& operator=(const Session_Impl_&) = delete;
    virtual ~Session_Impl_() = default;
};

class SingleSession_Impl_ : public Session_Impl_ {
public:
    // Reads the campaign, then the results file.
    explicit SingleSession_Impl_(ProfilesList* profiles);

    // The current player's campaign progress; null when none.
    CampaignPlayer* campaign_player() const;
    // The current player's autosave folder; empty when there is none.
    std::string autosave_folder() const;
    std::string autosave_path(std::uint32_t level) const;

    // Members are destroyed in reverse order: the listener lists first, the
    // current profile last.
    ProfilesList* profiles;
    std::shared_ptr<Profile> current_profile;
    Campaign campaign;
    ResultsManager results;
    GameStatsMap stats_map;
    GameStats stats;
    ObjsDataReader objs_data;
    logic::GameActionListeners listeners;
};

} // namespace nelvo::brannoc::core
