#include "logic/necessary_objects_images.h"

#include "logic/Game.h"
#include "logic/choice.h"
#include "logic/fit_graph.h"
#include "logic/necessary_objects_lists.h"
#include "nelvo/codepage.h"
#include "nelvo/io/factory.h"
#include "nelvo/io/stream.h"
#include "nelvo/log.h"

#include <algorithm>
#include <cstring>
#include <ostream>

namespace nelvo::brannoc::logic {

namespace {

nelvo::Factory<NecessaryObjectsImages> necessary_objects_images_factory;

const ChooserRegistration by_image_registration(PlayMode::by_image, [](SearchPairsTaskMode, ImageType image_type) {
    return std::make_shared<NecessaryObjectsImages>(image_type);
});

ObjsDataManager descriptions_of(const Game& game)
{
    return ObjsDataManager(game.objs_data() ? game.objs_data() : std::make_shared<ObjsDataManager::Data>());
}

// Whether the description named name exists and shows presentation.
bool shows(const ObjsDataManager& descriptions, const std::string& name, const std::string& presentation)
{
    const auto obj = descriptions.obj_data(name);
    return obj && obj->main_presentation() == presentation;
}

} // namespace

ImageTask NecessaryObjectsImages::image_task(const std::string& presentation, const Place& place)
{
    ImageTask task;
    task.presentation = presentation;
    if (place.placements.empty())
        return task;
    const ObjDrawingParams& quad = place.placements.front().object_quad;
    const float angle = quad.angle();
    static_assert(sizeof angle == sizeof task.value, "the task's value holds a float");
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
    // The Latin "c" after "объект" is what the level designers' tools look for.
    static const std::string message =
        nelvo::narrow(nelvo::from_utf8("Не найден объект c item = false и presentation_name = "));
    const ObjsDataManager descriptions(std::make_shared<ObjsDataManager::Data>(data));
    for (const std::string& name : m_names) {
        if (descriptions.find_by_presentation(name, false, true).empty()) {
            nelvo::log_info << message << name << std::endl;
            return false;
        }
    }
    return true;
}

bool NecessaryObjectsImages::can_always_fill(Game& game, const std::vector<Place>& places) const
{
    const ObjsDataManager descriptions = descriptions_of(game);
    std::vector<std::string> open = m_names;
    Pool pool = candidates_for_keys(descriptions, KeySet());

    std::vector<Place> free_places;
    for (const Place& place : places) {
        if (place.obj_name.empty()) {
            free_places.push_back(place);
            continue;
        }
        const auto obj = descriptions.obj_data(place.obj_name);
        const std::string presentation = obj ? obj->main_presentation() : std::string();
        auto named = obj ? std::find(open.begin(), open.end(), presentation) : open.end();
        if (named != open.end()) {
            open.erase(named);
            pool_remove_presentation(descriptions, pool, presentation);
        } else {
            pool.erase(place.obj_name);
        }
    }

    std::vector<ObjsDataManager::ObjDataList> lists;
    lists.reserve(open.size());
    for (const std::string& name : open)
        lists.push_back(descriptions.find_by_presentation(name, true, true));
    // Unsigned on purpose: num below the names left wraps to a count no
    // singles can give, and the check answers false.
    const std::uint32_t choose_count =
        static_cast<std::uint32_t>(num()) - static_cast<std::uint32_t>(open.size());
    return check_fit(descriptions, lists, pool_sequence(pool), choose_count, free_places);
}

FillResult NecessaryObjectsImages::fill(Game& game, std::vector<Place> places, float random_filling_percentage) const
{
    const ObjsDataManager descriptions = descriptions_of(game);
    FillResult result;
    const std::size_t total = places.size();
    auto list = std::make_shared<TasksListImages>();
    list->set_output_group(static_cast<std::uint32_t>(output_group()));
    result.tasks_list = list;
    Pool pool = candidates_for_keys(descriptions, KeySet());

    auto take_place = [&](const std::string& name, std::size_t index) {
        result.objs.emplace_back(name, places[index], 0);
        places[index] = std::move(places.back());
        places.pop_back();
    };

    // The named pictures: a fixed object showing it first, else a random
    // pick among every non-item description that shows it.
    for (const std::string& name : m_names) {
        if (places.empty())
            break;
        PlaceAndObject chosen;
        for (std::size_t k = 0; k < places.size(); ++k) {
            if (!places[k].obj_name.empty() && shows(descriptions, places[k].obj_name, name)) {
                chosen = {true, k, places[k].obj_name};
                break;
            }
        }
        if (!chosen.found)
            chosen = pick_by_presentation(descriptions, name, places);
        if (!chosen.found)
            continue;
        list->add_image(image_task(name, places[chosen.place]));
        pool_remove_presentation(descriptions, pool, name);
        take_place(chosen.name, chosen.place);
    }

    // The fixed objects left stand outside the task.
    for (std::size_t k = 0; k < places.size();) {
        if (places[k].obj_name.empty()) {
            ++k;
            continue;
        }
        pool.erase(places[k].obj_name);
        take_place(places[k].obj_name, k);
    }

    // Random pictures up to num, each presentation once.
    ObjsDataManager::ObjDataList singles = pool_sequence(pool);
    const std::int64_t wanted = num();
    while (!singles.empty()) {
        if (places.empty())
            return result;
        if (static_cast<std::int64_t>(list->count()) >= wanted)
            break;
        const RandomPlacement placed = place_random(descriptions, singles, places, 1, result.objs);
        if (!placed.obj)
            continue;
        const std::string presentation = placed.obj->main_presentation();
        list->add_image(image_task(presentation, placed.place));
        remove_by_presentation(singles, presentation);
    }

    // Fillers up to the share of places asked for.
    const float share = random_filling_percentage * 0.01f;
    while (!singles.empty() && !places.empty()) {
        const std::size_t filled = total - places.size();
        if (share <= static_cast<float>(filled) / static_cast<float>(total))
            break;
        place_random(descriptions, singles, places, 1, result.objs);
    }
    return result;
}

} // namespace nelvo::brannoc::logic
