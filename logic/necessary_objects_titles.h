#pragma once
// The chooser of the search by titles (play mode "by_title"). The tasks list
// shows titles; the player finds an object whose presentation has the title.
// The level may name titles: each gets a fixed object of that title or one
// placed at random, then random titles make up num, then filler objects fill
// the level up to the random filling percentage.
//
//     <necessary_objects num="3" output_group="2" obj0="titles/cup"/>
#include "logic/necessary_objects.h"

#include <string>
#include <vector>

namespace nelvo::brannoc::logic {

class NecessaryObjectsTitles : public NecessaryObjects {
public:
    static constexpr const char type_name[] = "class nelvo::brannoc::logic::NecessaryObjectsTitles";

    NecessaryObjectsTitles() = default;
    NecessaryObjectsTitles(const NecessaryObjectsTitles&) = default;

    // The base record, version byte 0, then the titles (count and strings).
    void write(nelvo::io::OStream& stream) const override;
    void read(nelvo::io::IStream& stream) override;

    bool can_always_fill(Game& game, const std::vector<Place>& places) const override;
    FillResult fill(Game& game, std::vector<Place> places, float random_filling_percentage) const override;
    // False, after logging the title, at the first named title that no
    // non-item description has.
    bool check_objects(const ObjsDataManager::Data& descriptions) const override;
    // The base, then the titles from path + "/@obj0", "/@obj1", … up to the
    // first missing one.
    void load(const nelvo::brisko::XmlPathMap& map, const std::string& path) override;

    // The title keys the task must contain, in the order of the level file.
    const std::vector<std::string>& titles() const { return m_titles; }
    void set_titles(std::vector<std::string> titles) { m_titles = std::move(titles); }

private:
    std::vector<std::string> m_titles;
};

} // namespace nelvo::brannoc::logic
