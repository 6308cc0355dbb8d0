#include "Core/profiles.h"

#include "Core/campaign_player.h"
#include "Core/damaged_file.h"
#include "Core/log_channels.h"
#include "nelvo/folders.h"
#include "nelvo/io/factory.h"
#include "nelvo/io/fstream.h"
#include "nelvo/io/shared.h"
#include "nelvo/io/stream.h"
#include "nelvo/report.h"

#include <exception>
#include <ostream>
#include <utility>

namespace nelvo::brannoc::core {

nelvo::Factory<Profile> profile_factory;

const std::string Profile::campaign_player_key = CampaignPlayer::type_name;

void Profile::set_property(const std::string& key, std::shared_ptr<ProfileProperty> property)
{
    m_properties[key] = std::move(property);
}

std::shared_ptr<CampaignPlayer> Profile::campaign_player() const
{
    auto found = m_properties.find(campaign_player_key);
    if (found == m_properties.end())
        return nullptr;
    return std::dynamic_pointer_cast<CampaignPlayer>(found->second);
}

void Profile::write(nelvo::io::OStream& stream) const
{
    stream << std::uint32_t(0) << m_name;
    nelvo::io::write_counted(stream, m_properties,
                             [&](const auto& entry) { stream << entry.first << entry.second; });
}

void Profile::read(nelvo::io::IStream& stream)
{
    std::uint32_t version = 0;
    stream >> version >> m_name;
    m_properties.clear();
    // The map's count is a plain word, without the long-count mark.
    using Entry = std::pair<std::string, std::shared_ptr<ProfileProperty>>;
    nelvo::io::read_counted_into<Entry>(
        stream, [&](Entry& entry) { stream >> entry.first >> entry.second; },
        [&](Entry&& entry) {
            // The game never writes an empty property; a damaged file may.
            if (!entry.second)
                return;
            if (entry.first == campaign_player_key && !std::dynamic_pointer_cast<CampaignPlayer>(entry.second)) {
                nelvo::TextualErrorInfo detail("A property of another class under the campaign progress key.");
                stream.set_failure(&detail);
                return;
            }
            m_properties[entry.first] = std::move(entry.second);
        },
        nelvo::io::CountForm::plain);
}

ProfilesList::~ProfilesList()
{
    // A list that was never opened has no file to write; a closed one was
    // written by its owner.
    if (m_path.empty() || m_closed)
        return;
    try {
        save();
    } catch (const std::exception& error) {
        profiles_log_error << "Profiles not saved to " << m_path << ": " << error.what() << std::endl;
    } catch (...) {
        profiles_log_error << "Profiles not saved to " << m_path << "." << std::endl;
    }
}

void ProfilesList::open(const std::string& path)
{
    m_path = path;
    load();
}

void ProfilesList::load()
{
    if (!nelvo::file_exists(m_path))
        return;
    try {
        nelvo::io::IFStream stream(m_path.c_str(), nelvo::mode_in, nelvo::io::Stream::default_exceptions);
        std::uint32_t format = 0;
        stream >> format;
        read_profiles(stream);
        // Nothing is written after the players: more bytes mean the list
        // ended early, as in a file of zeros a crash left (read without a
        // header, its count is 0), and the players in them must not be lost
        // by the next save.
        if (const nelvo::io::StreamPos left = stream.remaining(); left > 0) {
            const std::string message = std::to_string(left) + " bytes after the last player";
            nelvo::throw_runtime_error(NELVO_HERE, message.c_str());
        }
    } catch (const std::exception& error) {
        // The list keeps what was read before the damage, and the file is
        // written again at the latest at exit: the players after the damage
        // would be gone for good.
        m_damage.keep(m_path, error.what(), profiles_log_error);
    } catch (...) {
        m_damage.keep(m_path, "unknown error", profiles_log_error);
    }
}

void ProfilesList::read_profiles(nelvo::io::IStream& stream)
{
    m_profiles.clear();
    nelvo::io::read_counted_into<std::shared_ptr<Profile>>(
        stream, [&](std::shared_ptr<Profile>& profile) { stream >> profile; },
        [&](std::shared_ptr<Profile>&& profile) {
            // An empty record (key 0) comes only from a damaged file.
            if (profile)
                m_profiles.push_back(std::move(profile));
        });
}

void ProfilesList::save()
{
    // Opened on no file (the player has no per-user folder): nothing is kept.
    if (m_path.empty())
        return;
    if (!m_damage.may_write_over(m_path, profiles_log_error)) {
        const std::string message = "'" + m_path + "' could not be read whole and cannot be kept aside";
        nelvo::throw_runtime_error(NELVO_HERE, message.c_str());
    }
    nelvo::io::OFStream stream;
    stream.open_with_dirs(m_path.c_str(), nelvo::mode_out | nelvo::mode_truncate,
                          nelvo::io::Stream::default_exceptions);
    stream.write_u32(0);
    nelvo::io::write_counted(stream, m_profiles,
                             [&](const std::shared_ptr<Profile>& profile) { stream << profile; });
    // The new file takes the old one's place here, and a failure to put it
    // there is thrown like any other.
    stream.close();
}

void ProfilesList::close()
{
    m_closed = true;
    save();
}

std::shared_ptr<Profile> ProfilesList::profile(std::uint32_t index) const
{
    return index < m_profiles.size() ? m_profiles[index] : nullptr;
}

std::uint32_t ProfilesList::index_of(const std::string& name) const
{
    for (std::uint32_t i = 0; i < m_profiles.size(); ++i) {
        if (m_profiles[i]->name() == name)
            return i;
    }
    return size();
}

std::shared_ptr<Profile> ProfilesList::profile_by_name(const std::string& name) const
{
    return profile(index_of(name));
}

void ProfilesList::add_profile(std::shared_ptr<Profile> profile)
{
    if (!profile || has_profile(profile->name()))
        return;
    m_profiles.push_back(std::move(profile));
}

void ProfilesList::remove_profile(std::uint32_t index)
{
    if (index >= m_profiles.size())
        return;
    m_profiles[index] = std::move(m_profiles.back());
    m_profiles.pop_back();
}

} // namespace nelvo::brannoc::core
