/*
 * Fills a level for a search whose tasks are titles. It is a thin layer: the record and the
 * level's list of titles are kept here, while the checks and the filling are done by the shared
 * functions for named kinds, told by NamedBy::title what the names are. Only the tasks list and
 * the way a find enters it are this kind's own.
 */
#include "logic/necessary_objects_titles.h"

#include "logic/necessary_objects_lists.h"
#include "logic/tasks_list_titles.h"
#include "nelvo/brisko/xml_path_map.h"
#include "nelvo/io/factory.h"
#include "nelvo/io/stream.h"


namespace nelvo::brannoc::logic {

namespace {

nelvo::Factory<NecessaryObjectsTitles> necessary_objects_titles_factory;

const ChooserRegistration by_title_registration(PlayMode::by_title, [](SearchPairsTaskMode, ImageType) {
    return std::make_shared<NecessaryObjectsTitles>();
});

} // namespace

void NecessaryObjectsTitles::write(nelvo::io::OStream& stream) const
{
    NecessaryObjects::write(stream);
    // This kind has no mode, so the titles follow the version byte directly and the shared record
    // of mode and names does not fit.
    stream << std::uint8_t(0);
    nelvo::io::write_string_list(stream, m_titles.begin(), m_titles.end(),
                                 static_cast<std::uint32_t>(m_titles.size()));
}

void NecessaryObjectsTitles::read(nelvo::io::IStream& stream)
{
    NecessaryObjects::read(stream);
    std::uint8_t version = 0;
    stream >> version;
    nelvo::io::read_string_list(stream, m_titles);
}

void NecessaryObjectsTitles::load(const nelvo::brisko::XmlPathMap& map, const std::string& path)
{
    NecessaryObjects::load(map, path);
    m_titles = load_obj_list(map, path);
}

bool NecessaryObjectsTitles::check_objects(const ObjsDataManager::Data& data) const
{
    if (const std::string* missing = first_unknown(data, NamedBy::title, m_titles))
        return not_found("title", *missing);
    return true;
}

bool NecessaryObjectsTitles::can_always_fill(Game& game, const std::vector<Place>& places) const
{
    return can_always_fill_named(descriptions_of(game), NamedBy::title, m_titles, num(), places);
}

FillResult NecessaryObjectsTitles::fill(Game& game, std::vector<Place> places, float random_filling_percentage) const
{
    auto list = std::make_shared<TasksListTitles>();
    list->set_output_group(static_cast<std::uint32_t>(output_group()));
    // The callback must add to the very list that is passed by reference, since its count tells
    // fill_named when to stop: with num 3 and one named title found, two random titles follow.
    FillResult result = fill_named(descriptions_of(game), NamedBy::title, m_titles, num(), std::move(places),
                                   random_filling_percentage, *list,
                                   [&](const std::string& title, const Place&) { list->add_title(title); });
    result.tasks_list = list;
    return result;
}

} // namespace nelvo::brannoc::logic
