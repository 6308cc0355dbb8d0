#pragma once
// The chooser of the search by keys (play mode "by_keys"). The task is a list
// of groups; each asks for a number of objects that carry all of its keys,
// and the tasks list shows each group by its title. Fixed objects count
// first, then each group draws objects at random, then filler objects fill
// the level up to the random filling percentage.
//
//     <necessary_objects output_group="2">
//       <group0 title="groups/kitchen" num="2" key0="kitchen"/>
//       <group1 title="groups/metal" num="1" key0="metal"/>
//     </necessary_objects>
#include "logic/key_set.h"
#include "logic/necessary_objects.h"

#include <cstdint>
#include <string>
#include <vector>

namespace nelvo::brannoc::logic {

class NecessaryObjectsKeys : public NecessaryObjects {
public:
    static constexpr const char type_name[] = "class nelvo::brannoc::logic::NecessaryObjectsKeys";

    struct Group {
        std::string title;  // the text key the tasks list shows
        KeySet keys;        // an object belongs when it carries every one
        std::uint32_t num = 0;

        friend bool operator==(const Group& a, const Group& b)
        {
            return a.title == b.title && a.keys == b.keys && a.num == b.num;
        }
    };

    NecessaryObjectsKeys() = default;
    NecessaryObjectsKeys(const NecessaryObjectsKeys&) = default;

    // The base record, version byte 0, the number of groups, then per group
    // version byte 0, title, num and its key set.
    void write(nelvo::io::OStream& stream) const override;
    // The same; stops at the first group the stream fails on.
    void read(nelvo::io::IStream& stream) override;

    bool can_always_fill(Game& game, const std::vector<Place>& places) const override;
    FillResult fill(Game& game, std::vector<Place> places, float random_filling_percentage) const override;
    // False, after logging why, at the first group whose title an earlier
    // group has (their tasks would merge and the level could never be
    // completed) or that no non-item description belongs to.
    bool check_objects(const ObjsDataManager::Data& descriptions) const override;
    // The base, then the groups path + "/group0", "/group1", … up to the
    // first without "@num"; each group's keys from "@key0", "@key1", … up to
    // the first missing one.
    void load(const nelvo::brisko::XmlPathMap& map, const std::string& path) override;

    const std::vector<Group>& groups() const { return m_groups; }
    void set_groups(std::vector<Group> groups) { m_groups = std::move(groups); }

private:
    std::vector<Group> m_groups;
};

} // namespace nelvo::brannoc::logic
