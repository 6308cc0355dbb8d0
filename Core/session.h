#pragma once
// The single-player session: the one object through which the menus, the
// scene view, the tutorial, the mini-game screen and the editor reach the
// player state: the profiles and the current player, the object
// descriptions, the game-action listener lists, and where the current
// player's automatic saves live.
//
//     SingleSession session(&profiles);          // reads the campaign and the results
//     session.set_current_profile(profiles.profile_by_name(session.last_logged_profile()));
//     std::string file = session.autosave_path(3);
#include "Core/results.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace nelvo::io {
class IStream;
class OStream;
}

namespace nelvo::brannoc::logic {
class GameActionListeners;
}

namespace nelvo::brannoc::core {

class Campaign;
class ObjsDataReader;
class Profile;
class ProfilesList;
class Session_Impl_;
class SingleSession_Impl_;

class Session {
public:
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    virtual ~Session();

protected:
    explicit Session(Session_Impl_* impl) : m_impl(impl) {}

    Session_Impl_* m_impl;
};

class SingleSession : public Session {
public:
    // The most rows the best-results table keeps.
    static constexpr std::uint32_t max_best_results = 10;

    // profiles: the application's list, not owned; it outlives the session.
    // Reads the campaign (its errors are thrown: "Cannot open campaign
    // file" without one), then the results file of the per-user data folder.
    explicit SingleSession(ProfilesList* profiles);

    ProfilesList& profiles();

    // Makes profile current (an empty pointer clears it). A profile becomes
    // the last logged one; one without campaign progress is given a new
    // CampaignPlayer with its start keys, and the profiles file is written
    // (its failures are thrown).
    void set_current_profile(std::shared_ptr<Profile> profile);
    // Clears the current profile; nothing is written.
    void reset_current_profile();
    bool has_current_profile() const;
    std::shared_ptr<Profile> current_profile() const;

    const Campaign& campaign() const;
    ObjsDataReader& objs_data();
    logic::GameActionListeners& action_listeners();

    // Adds entry to the best-results table and writes the results file (a
    // failure is logged, not thrown). The 1-based position of the first row
    // of entry's value; 0 when the table holds none afterwards.
    std::uint32_t add_best_result(const ResultEntry& entry);
    // Removes every results table and writes the file.
    void clear_best_results();
    // The first count rows of the best-results table, best first.
    std::vector<ResultEntry> best_results(std::uint32_t count) const;
    // Adds the skin's default rows: for k = 1, 2, ... while the main skin
    // has "menu/best-results/default/player<k>/@time", a PlayResult of that
    // time under the name the skin's text of that path gives. Nothing
    // without a skin.
    void add_default_best_results();

    // The byte 0, the statistics record, then the map of records by name.
    void save_stats(nelvo::io::OStream& stream) const;
    // Reads what save_stats writes; the map is emptied first and ends at
    // the first failure. Failures are the stream's to throw.
    void load_stats(nelvo::io::IStream& stream);

    // "profiles/@last_logged" of the user configuration; empty when missing.
    std::string last_logged_profile() const;

    // The autosave file of level n of the current player: the autosave root,
    // "/", the player's save id, "/level" and n. Empty without a current
    // player with campaign progress, or without a per-user data folder.
    std::string autosave_path(std::uint32_t level) const;
    bool autosave_exists(std::uint32_t level) const;
    // Deletes that file when it exists.
    void remove_autosave(std::uint32_t level);
    // Deletes the current player's autosave folder with everything in it:
    // only a real folder directly inside the autosave root, never a link.
    void remove_autosaves();
    // Deletes the autosave folders of profile, a player being removed, in
    // both game modes, as remove_autosaves does. Nothing when it has no save
    // id yet, or when another player of the list has the same one (a copied
    // profile).
    void remove_autosaves_of(const Profile& profile);

private:
    SingleSession_Impl_& impl() const;
};

} // namespace nelvo::brannoc::core
