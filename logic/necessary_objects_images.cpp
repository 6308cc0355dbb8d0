/*
 * Turns named and random pictures into image tasks for the player to match. The choosing itself is
 * left to fill_named, which hands each chosen name and place to a callback; there image_task
 * copies the turn and mirroring of the place into the task. Saved data starts with the base
 * record, then the image type and names, and read must take them in the order write gives them.
 */
#include "logic/necessary_objects_images.h"

#include "logic/necessary_objects_lists.h"
#include "nelvo/io/factory.h"
#include "nelvo/io/stream.h"

#include <cstring>

namespace nelvo::brannoc::logic {

namespace {

nelvo::Factory<NecessaryObjectsImages> necessary_objects_images_factory;

const ChooserRegistration by_image_registration(PlayMode::by_image, [](SearchPairsTaskMode, ImageType image_type) {
    return std::make_shared<NecessaryObjectsImages>(image_type);
});

} // namespace

ImageTask NecessaryObjectsImages::image_task(const std::string& presentation, const Place& place)
{
    ImageTask task;
    task.presentation = presentation;
    // A place without placements gives a task with the name alone; value and flags keep
    // ImageTask's defaults.
    if (place.placements.empty())
        return task;
    const ObjDrawingParams& quad = place.placements.front().object_quad;
    const float angle = quad.angle();
    static_assert(sizeof angle == sizeof task.value, "the task's value holds a float");
    // The bits are copied, not the number converted: an integer cast of 0.5 would give 0, while
    // angle_of gets 0.5 back from the copied bits.
    std::memcpy(&task.value, &angle, sizeof angle);
    task.flag1 = quad.mirror_x;
    task.flag2 = quad.mirror_y;
    return task;
}

float NecessaryObjectsImages::angle_of(const ImageTask& task)
{
    float angle = 0;
    std::memcpy(&angle, &task.value, sizeof angle);
    return angle;
}

void NecessaryObjectsImages::write(nelvo::io::OStream& stream) const
{
    NecessaryObjects::write(stream);
    write_mode_and_names(stream, static_cast<std::uint32_t>(m_image_type), m_names);
}

void NecessaryObjectsImages::read(nelvo::io::IStream& stream)
{
    NecessaryObjects::read(stream);
    // Starts from the present type, so that a failed read hands the same type back.
    auto mode = static_cast<std::uint32_t>(m_image_type);
    read_mode_and_names(stream, mode, m_names);
    m_image_type = static_cast<std::int32_t>(mode);
}

void NecessaryObjectsImages::load(const nelvo::brisko::XmlPathMap& map, const std::string& path)
{
    NecessaryObjects::load(map, path);
    m_names = load_obj_list(map, path);
}

bool NecessaryObjectsImages::check_objects(const ObjsDataManager::Data& data) const
{
    if (const std::string* missing = first_unknown(data, NamedBy::presentation, m_names))
        return not_found("presentation_name", *missing);
    return true;
}

bool NecessaryObjectsImages::can_always_fill(Game& game, const std::vector<Place>& places) const
{
    return can_always_fill_named(descriptions_of(game), NamedBy::presentation, m_names, num(), places);
}

FillResult NecessaryObjectsImages::fill(Game& game, std::vector<Place> places, float random_filling_percentage) const
{
    auto list = std::make_shared<TasksListImages>();
    list->set_output_group(static_cast<std::uint32_t>(output_group()));
    // The list goes in twice, as the count to watch and inside the callback that adds to it; with
    // two separate lists fill_named would not see num reached.
    FillResult result = fill_named(
        descriptions_of(game), NamedBy::presentation, m_names, num(), std::move(places), random_filling_percentage,
        *list, [&](const std::string& name, const Place& place) { list->add_image(image_task(name, place)); });
    result.tasks_list = list;
    return result;
}

} // namespace nelvo::brannoc::logic
