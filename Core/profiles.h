#pragma once
// Player profiles and the profiles file "saves/profiles.dat".
//
// A player is a Profile: a name and a map of named properties; the game keeps
// one property per player, the campaign progress (CampaignPlayer), under its
// type-name text. All players live in the application's ProfilesList, which
// reads the file when it is opened and writes it back on save and when it is
// destroyed.
//
// The file is an object stream: the header, the word 0, the profile count
// and one shared-object record per profile. A profile's body is the word 0,
// its name, the property count and, in key order, each key followed by the
// property's shared-object record.
//
//     ProfilesList list;
//     list.open(folder + "saves/profiles.dat");
//     list.add_profile(std::make_shared<Profile>("Ann"));
//     list.save();
#include "Core/damaged_file.h"
#include "nelvo/io/object.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace nelvo::brannoc::core {

class CampaignPlayer;

// A serialisable value a profile holds under a key.
// Each derived class has its own factory; the stream names the class.
class ProfileProperty : public nelvo::io::Object {};

class Profile : public nelvo::io::Object {
public:
    static constexpr const char type_name[] = "class nelvo::brannoc::core::Profile";
    // The key of the campaign progress: its class's type-name text.
    static const std::string campaign_player_key;

    // Ordered byte by byte: a key that is a prefix of another comes first.
    using Properties = std::map<std::string, std::shared_ptr<ProfileProperty>>;

    Profile() = default;
    explicit Profile(std::string name) : m_name(std::move(name)) {}

    const std::string& name() const { return m_name; }
    const Properties& properties() const { return m_properties; }

    bool has_property(const std::string& key) const { return m_properties.count(key) != 0; }
    // Stores or replaces the entry.
    void set_property(const std::string& key, std::shared_ptr<ProfileProperty> property);
    // The campaign progress; empty when there is none or the entry under its
    // key is of another class.
    std::shared_ptr<CampaignPlayer> campaign_player() const;

    // The word 0, the name, the property count, then each key and property in
    // key order.
    void write(nelvo::io::OStream& stream) const override;
    // Reads the body back; the map is emptied first. An empty property is
    // dropped, and one of another class under the campaign progress key
    // fails the stream. Stops at the first failure.
    void read(nelvo::io::IStream& stream) override;

private:
    Properties m_properties;
    std::string m_name;
};

class ProfilesList {
public:
    ProfilesList() = default;
    // Saves the file once more (when a path was given). A failure is logged
    // on "Core.Profiles", never thrown: this runs at exit.
    ~ProfilesList();
    ProfilesList(const ProfilesList&) = delete;
    ProfilesList& operator=(const ProfilesList&) = delete;

    // Remembers path, then loads. An empty path keeps the players in memory
    // only: nothing is read or written.
    void open(const std::string& path);
    // Reads the file at the path. A missing file changes nothing; a damaged
    // one leaves the profiles read completely before the damage, and is
    // copied as it was to "<path>.damaged" with one line on "Core.Profiles".
    // Never throws.
    void load();
    // Writes the whole file, creating its folders; the new file takes the
    // old one's place only once it is complete, so a failure leaves the old
    // file as it was. Stream failures are thrown, and so is a damaged file
    // that cannot be kept aside (it is not written over).
    void save();
    // The last save: saves as save does, and then, whether it worked or
    // threw, the destructor writes nothing more. The owner that closes the
    // list handles the failure itself, and may close it again to retry.
    void close();

    const std::string& path() const { return m_path; }

    std::uint32_t size() const { return static_cast<std::uint32_t>(m_profiles.size()); }
    // Empty when index is not below size().
    std::shared_ptr<Profile> profile(std::uint32_t index) const;
    // The first profile whose name has exactly these bytes; size() when none.
    std::uint32_t index_of(const std::string& name) const;
    bool has_profile(const std::string& name) const { return index_of(name) < size(); }
    std::shared_ptr<Profile> profile_by_name(const std::string& name) const;

    // Appends profile unless one of the same name is present (or it is
    // empty). Nothing is written.
    void add_profile(std::shared_ptr<Profile> profile);
    // The last profile takes the place of the one at index and the list
    // shrinks by one. Nothing is written; an index not below size() is
    // ignored.
    void remove_profile(std::uint32_t index);

private:
    void read_profiles(nelvo::io::IStream& stream);

    std::vector<std::shared_ptr<Profile>> m_profiles;
    std::string m_path;
    bool m_closed = false;
    DamagedFileGuard m_damage;
};

} // namespace nelvo::brannoc::core
