/*
 * Backs a player's session by forwarding its calls to one implementation object, which holds the
 * current profile, the campaign, the best results, the statistics and the listeners. Choosing a
 * profile comes first for autosaves: their folder is built from the save id of that profile's
 * campaign player. Without a profile, a player or an autosave root the path comes out empty, and
 * the autosave functions take that as nothing to find or remove. Best results and statistics do
 * not depend on the chosen profile.
 */
#include "Core/session.h"

#include "Core/autosave_file_name.h"
#include "Core/campaign_player.h"
#include "Core/profiles.h"
#include "Core/session_impl.h"
#include "engine/util/Folders.h"
#include "nelvo/brisko/config.h"
#include "nelvo/brisko/skin.h"
#include "nelvo/codepage.h"
#include "nelvo/folders.h"
#include "nelvo/io/stream.h"

#include <sys/stat.h>

namespace nelvo::brannoc::core {

namespace {

constexpr char last_logged_key[] = "profiles/@last_logged";
// The number follows directly, from 1 up: ".../player1", ".../player2".
constexpr char default_best_results_path[] = "menu/best-results/default/player";

// The results file of the per-user data folder; empty without that folder,
// so that nothing is ever written wherever the program happens to run.
std::string results_file_name()
{
    std::string folder = Vivra::AppDataFolder();
    if (folder.empty())
        return folder;
    // back() needs a non-empty string, which the test above ensures.
    if (folder.back() != '/')
        folder += '/';
    return folder + "saves/results.bin";
}

} // namespace

// Constructing results already creates the folders and reads the results file. With an empty file
// name the tables live in memory only.
SingleSession_Impl_::SingleSession_Impl_(ProfilesList* profiles)
    : profiles(profiles), results(results_file_name(), SingleSession::max_best_results)
{
}

// Null both without a current profile and when that profile has no campaign player. The pointer
// shares no ownership: use it only while the profile keeps its player.
CampaignPlayer* SingleSession_Impl_::campaign_player() const
{
    return current_profile ? current_profile->campaign_player().get() : nullptr;
}

std::string SingleSession_Impl_::autosave_folder() const
{
    CampaignPlayer* player = campaign_player();
    if (!player)
        return std::string();
    std::string root = gui::autosave_file_name();
    if (root.empty())
        return std::string();
    // save_id gives only the 32 characters it makes (and "S"): the folder
    // stays directly inside the root whatever the profiles file held.
    return root + "/" + player->save_id();
}

// Level 3 gives "<root>/<save id>/level3". An empty folder must stay an empty path here, or the
// result would be "/level3" at the top of the file system.
std::string SingleSession_Impl_::autosave_path(std::uint32_t level) const
{
    std::string folder = autosave_folder();
    if (folder.empty())
        return folder;
    return folder + "/level" + std::to_string(level);
}

Session::~Session()
{
    delete m_impl;
}

SingleSession::SingleSession(ProfilesList* profiles) : Session(new SingleSession_Impl_(profiles)) {}

// The cast is unchecked; it holds because the constructor hands Session exactly this type.
SingleSession_Impl_& SingleSession::impl() const
{
    return static_cast<SingleSession_Impl_&>(*m_impl);
}

// The list given to the constructor is not owned, so it must be non-null and outlive its use here.
ProfilesList& SingleSession::profiles()
{
    return *impl().profiles;
}

// Null only clears the current profile; the remembered last name stays.
void SingleSession::set_current_profile(std::shared_ptr<Profile> profile)
{
    SingleSession_Impl_& self = impl();
    self.current_profile = profile;
    if (!profile)
        return;
    nelvo::brisko::user_config().set(last_logged_key, profile->name());

    if (std::shared_ptr<CampaignPlayer> player = profile->campaign_player()) {
        // A save id of another form than the one save_id makes came from a
        // damaged or edited file; it is never used, and a new one is made.
        if (!player->save_id_text().empty() &&
            !CampaignPlayer::is_valid_save_id_text(player->save_id_text()))
            player->set_save_id_text(std::string());
        return;
    }
    // A profile without a campaign player gets one here. The start keys and the property are set
    // before the save, so that the saved list includes them.
    auto player = std::make_shared<CampaignPlayer>();
    player->add_start_keys();
    profile->set_property(Profile::campaign_player_key, player);
    self.profiles->save();
}

void SingleSession::reset_current_profile()
{
    impl().current_profile.reset();
}

bool SingleSession::has_current_profile() const
{
    return impl().current_profile != nullptr;
}

std::shared_ptr<Profile> SingleSession::current_profile() const
{
    return impl().current_profile;
}

const Campaign& SingleSession::campaign() const
{
    return impl().campaign;
}

// Equal times share the first one's place: with rows 90 and 95, a new 95 is stored third but
// answers 2. The answer is 0 when no row of that value is left after the cut.
std::uint32_t SingleSession::add_best_result(const ResultEntry& entry)
{
    return impl().results.add(best_results_key, entry);
}

void SingleSession::clear_best_results()
{
    impl().results.clear();
}

std::vector<ResultEntry> SingleSession::best_results(std::uint32_t count) const
{
    return impl().results.top(best_results_key, count);
}

// Adds the skin's rows to those already in the table; each addition rewrites the results file.
void SingleSession::add_default_best_results()
{
    nelvo::brisko::Skin* skin = nelvo::brisko::skin();
    if (!skin)
        return;
    for (std::uint32_t k = 1;; ++k) {
        const std::string path = default_best_results_path + std::to_string(k);
        // Numbering must have no gaps: with player1, player2 and player4, reading ends after
        // player2.
        if (!skin->value_exist(path + "/@time"))
            break;
        const int time = skin->int_value(path, "time");
        const std::string name = nelvo::narrow(skin->text(path));
        add_best_result(ResultEntry(name, std::make_shared<PlayResult>(time)));
    }
}

// The order byte, statistics, map must match load_stats, since the stream is read back in
// sequence.
void SingleSession::save_stats(nelvo::io::OStream& stream) const
{
    const SingleSession_Impl_& self = impl();
    stream << std::uint8_t(0);
    self.stats.save(stream);
    save_stats_map(stream, self.stats_map);
}

void SingleSession::load_stats(nelvo::io::IStream& stream)
{
    SingleSession_Impl_& self = impl();
    std::uint8_t version = 0;
    stream >> version;
    self.stats.load(stream);
    load_stats_map(stream, self.stats_map);
}

ObjsDataReader& SingleSession::objs_data()
{
    return impl().objs_data;
}

logic::GameActionListeners& SingleSession::action_listeners()
{
    return impl().listeners;
}

// Still answers the stored name after reset_current_profile, which does not touch the
// configuration.
std::string SingleSession::last_logged_profile() const
{
    return nelvo::brisko::user_config().get(last_logged_key, "");
}

std::string SingleSession::autosave_path(std::uint32_t level) const
{
    return impl().autosave_path(level);
}

bool SingleSession::autosave_exists(std::uint32_t level) const
{
    std::string path = impl().autosave_path(level);
    return !path.empty() && nelvo::file_exists(path);
}

namespace {

// A link planted in place of the player's folder must not lead a removal
// somewhere else.
bool is_real_folder(const std::string& folder)
{
    // lstat describes a link itself, where stat would describe its target and let a link to a
    // folder pass. A missing folder fails the call and gives false.
    struct stat info;
    return lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

void SingleSession::remove_autosave(std::uint32_t level)
{
    std::string path = impl().autosave_path(level);
    if (!path.empty() && is_real_folder(impl().autosave_folder()) && nelvo::file_exists(path))
        nelvo::delete_file(path);
}

namespace {

void remove_autosave_folder(const std::string& folder)
{
    // The removal itself never follows links inside.
    if (!folder.empty() && is_real_folder(folder))
        nelvo::remove_folder_tree(folder);
}

} // namespace

// Removes the one folder the current save id names, whereas remove_autosaves_of also takes its
// counterpart with "S".
void SingleSession::remove_autosaves()
{
    remove_autosave_folder(impl().autosave_folder());
}

// The profile need not be the current one. Its stored id text is used as it stands.
void SingleSession::remove_autosaves_of(const Profile& profile)
{
    const std::shared_ptr<CampaignPlayer> player = profile.campaign_player();
    const std::string root = gui::autosave_file_name();
    // Only an id save_id made names a folder directly inside the root.
    if (!player || root.empty() || !CampaignPlayer::is_valid_save_id_text(player->save_id_text()))
        return;
    const std::string& id = player->save_id_text();
    const ProfilesList& list = *impl().profiles;
    for (std::uint32_t i = 0; i < list.size(); ++i) {
        const std::shared_ptr<Profile> other = list.profile(i);
        const std::shared_ptr<CampaignPlayer> other_player = other ? other->campaign_player() : nullptr;
        // Two profiles can hold the same id; while another in the list does, both folders stay.
        // The profile itself is recognised by address, so pass the listed object: a copy would
        // find the original as another holder, and nothing would be removed.
        if (other.get() != &profile && other_player && other_player->save_id_text() == id)
            return;
    }
    // The save id of the single-level modes ends in "S".
    remove_autosave_folder(root + "/" + id);
    remove_autosave_folder(root + "/" + id + "S");
}

} // namespace nelvo::brannoc::core
