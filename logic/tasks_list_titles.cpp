/*
 * Decides which title task an object completes by comparing the title key of its presentation data
 * with the titles of the shown tasks. Both accepts and take ask find_task, so for one object and
 * one set of shown tasks they agree, and take returns the very index that made accepts true.
 */
#include "logic/tasks_list_titles.h"

#include "logic/Game.h"
#include "logic/material_obj.h"
#include "logic/objs_data_manager.h"
#include "nelvo/io/factory.h"
#include "nelvo/io/stream.h"

namespace nelvo::brannoc::logic {

namespace {

nelvo::Factory<TasksListTitles> tasks_list_titles_factory;

} // namespace

void TasksListTitles::write(nelvo::io::OStream& stream) const
{
    write_kind_header(stream);
    nelvo::io::write_string_list(stream, m_titles.begin(), m_titles.end(),
                                 static_cast<std::uint32_t>(m_titles.size()));
}

void TasksListTitles::read(nelvo::io::IStream& stream)
{
    read_kind_header(stream);
    nelvo::io::read_string_list(stream, m_titles);
    // Comes last because count() is the size of m_titles, which is right only once the titles are
    // read.
    drop_unknown_tasks();
}

std::int32_t TasksListTitles::find_task(const MaterialObj& obj)
{
    Game* game = obj.game();
    if (!game || !game->objs_data())
        return -1;
    const auto data = ObjsDataManager(game->objs_data()).presentation_data(obj.current_presentation());
    if (!data)
        return -1;
    const Indexes& shown = shown_tasks();
    for (std::uint32_t index : shown) {
        // An index beyond the titles is passed over instead of read.
        if (index < m_titles.size() && m_titles[index] == data->title_key)
            return static_cast<std::int32_t>(index);
    }
    return -1;
}

bool TasksListTitles::accepts(const MaterialObj& obj)
{
    return find_task(obj) >= 0;
}

std::int32_t TasksListTitles::take(const MaterialObj& obj)
{
    return find_task(obj);
}

std::vector<std::shared_ptr<MaterialObj>> TasksListTitles::hint_objects(
    const std::list<std::shared_ptr<Obj>>& objects)
{
    return hint_one_accepted(objects);
}

} // namespace nelvo::brannoc::logic
