#pragma once
// One player's progress through the campaign, held by the player's Profile
// under Profile::campaign_player_key.
//
// This is the part of the progress that the session needs: the game mode,
// the save id that names the player's autosave folder, and the keys held by
// the group being played. Its record holds only these fields for now.
#include "Core/profiles.h"
#include "logic/keys_holder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace nelvo::brannoc::core {

// The state of the group of levels being played.
struct GroupState {
    // Keys held, in the form of the game's keys holder.
    std::vector<logic::KeyCounter> keys;
};

class CampaignPlayer : public ProfileProperty {
public:
    static constexpr const char type_name[] = "class nelvo::brannoc::core::CampaignPlayer";

    static constexpr std::uint32_t campaign_mode = 0;
    static constexpr std::uint32_t single_mode = 1;

    CampaignPlayer() = default;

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

    // Appends {"torch", 1} to the keys of group_state, even when present.
    void add_start_keys();

    void write(nelvo::io::OStream& stream) const override;
    void read(nelvo::io::IStream& stream) override;

    // 0 campaign mode, 1 single mode.
    std::uint32_t game_mode = campaign_mode;
    GroupState group_state;

private:
    std::string m_save_id_text;
};

} // namespace nelvo::brannoc::core
