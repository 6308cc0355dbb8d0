#pragma once
// The chooser of the search by image (play mode "by_image"). The tasks list
// shows pictures; the player finds the object that shows each one. The level
// may name pictures (presentation names): each gets a fixed object showing it
// or one placed at random, then random pictures make up num, then filler
// objects fill the level up to the random filling percentage. Each image task
// carries the turn and mirroring of its object's place, so that the picture
// in the list looks like the object in the level.
//
//     <play_params play_mode="by_image" image_type="icon">
//       <necessary_objects num="3" obj0="cup_a.png"/>
#include "logic/necessary_objects.h"
#include "logic/tasks_list_kinds.h"

#include <cstdint>
#include <string>
#include <vector>

namespace nelvo::brannoc::logic {

class NecessaryObjectsImages : public NecessaryObjects {
public:
    static constexpr const char type_name[] = "class nelvo::brannoc::logic::NecessaryObjectsImages";
    // The image type of a chooser made without one (by its factory).
    static constexpr std::int32_t no_image_type = 3;

    NecessaryObjectsImages() = default;
    explicit NecessaryObjectsImages(ImageType image_type) : m_image_type(static_cast<std::int32_t>(image_type)) {}
    NecessaryObjectsImages(const NecessaryObjectsImages&) = default;

    // The base record, then the record shared with the pairs kind: version
    // byte 0, the image type, the names (count and strings).
    void write(nelvo::io::OStream& stream) const override;
    void read(nelvo::io::IStream& stream) override;

    bool can_always_fill(Game& game, const std::vector<Place>& places) const override;
    FillResult fill(Game& game, std::vector<Place> places, float random_filling_percentage) const override;
    // False, after logging the name, at the first named picture that no
    // non-item description shows.
    bool check_objects(const ObjsDataManager::Data& descriptions) const override;
    // The base, then the names from path + "/@obj0", "/@obj1", … up to the
    // first missing one.
    void load(const nelvo::brisko::XmlPathMap& map, const std::string& path) override;

    // Contour 0, icon 1, part 2 (ImageType), or no_image_type; kept for the
    // view, never used in the choice.
    std::int32_t image_type() const { return m_image_type; }
    // The presentation names the task must contain, in the order of the
    // level file.
    const std::vector<std::string>& names() const { return m_names; }
    void set_names(std::vector<std::string> names) { m_names = std::move(names); }

    // The task for presentation on place: the angle of the object quad of
    // the place's first placement (its float bits in the task's value) and
    // its mirror x and mirror y flags.
    static ImageTask image_task(const std::string& presentation, const Place& place);
    // The angle an image task carries.
    static float angle_of(const ImageTask& task);

private:
    std::int32_t m_image_type = no_image_type;
    std::vector<std::string> m_names;
};

} // namespace nelvo::brannoc::logic
