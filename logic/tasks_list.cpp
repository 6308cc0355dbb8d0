/*
 * Keeps the state that the kinds of task lists share, which is the sets of shown and done task
 * indexes, and implements the kind that searches by groups of keys. accept asks the kind's take
 * whether an object completes a task and moves that task from shown to done. The freed slot stays
 * empty until invalidate has been called and shown_tasks next runs, which draws replacements at
 * random. Looking up a group goes through shown_tasks, so even the question whether an object is
 * accepted can trigger that refill.
 */
#include "logic/tasks_list.h"

#include "logic/Game.h"
#include "logic/dynamic_obj.h"
#include "logic/obj_data.h"
#include "nelvo/crt_random.h"
#include "nelvo/io/factory.h"
#include "nelvo/io/stream.h"

#include <stdexcept>
#include <utility>
#include <vector>

namespace nelvo::brannoc::logic {

namespace {

nelvo::Factory<TasksListGroups> tasks_list_groups_factory;

void write_indexes(nelvo::io::OStream& stream, const TasksList::Indexes& indexes)
{
    nelvo::io::write_range(stream, indexes.begin(), indexes.end(), static_cast<std::uint32_t>(indexes.size()));
}

void read_indexes(nelvo::io::IStream& stream, TasksList::Indexes& indexes)
{
    std::vector<std::uint32_t> values;
    nelvo::io::read_range(stream, values);
    // Building the set sorts the values and merges duplicates, whatever order the stream had.
    indexes = TasksList::Indexes(values.begin(), values.end());
}

} // namespace

void TasksList::write(nelvo::io::OStream& stream) const
{
    stream << std::uint8_t(0);
    stream.write_u32(m_output_group);
    write_indexes(stream, m_shown);
    write_indexes(stream, m_done);
    stream << std::uint8_t(m_dirty ? 1 : 0);
    m_necessary_action.write(stream);
    stream << m_text;
}

void TasksList::read(nelvo::io::IStream& stream)
{
    std::uint8_t version = 0;
    stream >> version;
    stream.read_u32(m_output_group);
    read_indexes(stream, m_shown);
    read_indexes(stream, m_done);
    std::uint8_t dirty = 0;
    stream >> dirty;
    m_dirty = dirty != 0;
    m_necessary_action.read(stream);
    stream >> m_text;
}

void TasksList::drop_unknown_tasks()
{
    // The done set is trimmed first, then used to clean the shown one. With three tasks, done {1,
    // 5} and shown {1, 2, 4} become {1} and {2}. As count() is the kind's own, its fields must
    // already be read.
    const std::uint32_t n = count();
    for (auto it = m_done.lower_bound(n); it != m_done.end();)
        it = m_done.erase(it);
    for (auto it = m_shown.begin(); it != m_shown.end();) {
        if (*it >= n || m_done.count(*it))
            it = m_shown.erase(it);
        else
            ++it;
    }
}

void TasksList::set_counted_task_done(bool done)
{
    if (done) {
        m_done.insert(0);
        m_shown.erase(0);
    } else {
        // The task is not put back among the shown ones; the next refill draws it.
        m_done.erase(0);
    }
}

const TasksList::Indexes& TasksList::shown_tasks()
{
    if (!m_dirty)
        return m_shown;
    // Cleared before the size test, so a list that is already full also counts as refreshed.
    m_dirty = false;
    // Never aims for more than is left to do. With five tasks, done {0}, shown {2} and an output
    // group of 3, four remain, the limit is 3, and two of the candidates 1, 3 and 4 are drawn.
    const std::uint32_t limit = std::min(remaining_count(), m_output_group);
    if (m_shown.size() >= limit)
        return m_shown;

    std::vector<std::uint32_t> candidates;
    for (std::uint32_t i = 0, n = count(); i < n; ++i) {
        if (!m_done.count(i) && !m_shown.count(i))
            candidates.push_back(i);
    }
    // Each draw moves the last candidate into the hole, as the levels were
    // tuned with.
    for (std::size_t k = limit - m_shown.size(); k > 0 && !candidates.empty(); --k) {
        // With candidates 1, 3, 4 and a random 7, pick is 1: task 3 is shown and 1, 4 remain. The
        // order of candidates therefore decides which task a given random number selects.
        const std::size_t pick = static_cast<std::size_t>(nelvo::rand()) % candidates.size();
        m_shown.insert(candidates[pick]);
        candidates[pick] = candidates.back();
        candidates.pop_back();
    }
    return m_shown;
}

std::uint32_t TasksList::remaining_count() const
{
    const std::uint32_t n = count();
    // The comparison keeps the unsigned subtraction from wrapping if more tasks are marked done
    // than exist.
    return m_done.size() < n ? n - static_cast<std::uint32_t>(m_done.size()) : 0;
}

std::int32_t TasksList::accept(const MaterialObj& obj)
{
    const std::int32_t index = take(obj);
    // Also the way out when the object only advanced a task, so −1 does not mean that nothing was
    // counted.
    if (index < 0)
        return index;
    m_done.insert(static_cast<std::uint32_t>(index));
    // Gives 0 when the completed task was not among the shown ones.
    return static_cast<std::int32_t>(m_shown.erase(static_cast<std::uint32_t>(index)));
}

void TasksList::clear_necessary_action_for(const DynamicObj& obj)
{
    if (obj.id() == m_necessary_action.dyn_obj_id) {
        m_necessary_action.title_key.clear();
        m_necessary_action.dyn_obj_id.clear();
    }
}

void TasksList::write_kind_header(nelvo::io::OStream& stream) const
{
    stream << std::uint8_t(0);
    TasksList::write(stream);
}

void TasksList::read_kind_header(nelvo::io::IStream& stream)
{
    std::uint8_t version = 0;
    stream >> version;
    TasksList::read(stream);
}

void TasksListGroups::write(nelvo::io::OStream& stream) const
{
    write_kind_header(stream);
    stream.write_u32(static_cast<std::uint32_t>(m_groups.size()));
    for (const auto& [name, group] : m_groups) {
        stream << name << std::uint8_t(0) << group.title;
        group.keys.write(stream);
        stream.write_u32(group.remaining);
        if (stream.failed())
            return;
    }
}

void TasksListGroups::read(nelvo::io::IStream& stream)
{
    read_kind_header(stream);
    m_groups.clear();
    using Entry = std::pair<std::string, Group>;
    nelvo::io::read_counted_into<Entry>(
        stream,
        [&](Entry& entry) {
            std::uint8_t group_version = 0;
            stream >> entry.first >> group_version >> entry.second.title;
            entry.second.keys.read(stream);
            stream.read_u32(entry.second.remaining);
        },
        [&](Entry&& entry) { m_groups[entry.first] = std::move(entry.second); });
    drop_unknown_tasks();
}

std::map<std::string, TasksListGroups::Group>::iterator TasksListGroups::find_group(const MaterialObj& obj,
                                                                                   std::uint32_t& index)
{
    Game* game = obj.game();
    const ObjData* data = obj.obj_data();
    if (!game || !data)
        return m_groups.end();
    const ObjsDataManager descriptions(game->objs_data());
    // May refill the set before it is searched.
    const Indexes& shown = shown_tasks();
    index = 0;
    // index moves in step with the iterator because a task's number is its group's position in the
    // map. Without a match it ends as the number of groups, so callers must go by the iterator.
    for (auto it = m_groups.begin(); it != m_groups.end(); ++it, ++index) {
        // A group with nothing left is done; only a damaged save still
        // shows one, and it must not count down past 0.
        if (shown.count(index) && it->second.remaining != 0 && data->contain_keys(descriptions, it->second.keys))
            return it;
    }
    return m_groups.end();
}

bool TasksListGroups::accepts(const MaterialObj& obj)
{
    std::uint32_t index = 0;
    return find_group(obj, index) != m_groups.end();
}

std::int32_t TasksListGroups::take(const MaterialObj& obj)
{
    std::uint32_t index = 0;
    auto group = find_group(obj, index);
    if (group == m_groups.end())
        return -1;
    // A group with 3 left goes to 2 and answers −1; one with 1 left goes to 0 and answers its
    // index.
    return --group->second.remaining == 0 ? static_cast<std::int32_t>(index) : -1;
}

std::vector<std::shared_ptr<MaterialObj>> TasksList::hint_one_accepted(
    const std::list<std::shared_ptr<Obj>>& objects)
{
    std::vector<std::shared_ptr<MaterialObj>> accepted;
    for (const auto& obj : objects) {
        auto material = std::dynamic_pointer_cast<MaterialObj>(obj);
        if (material && accepts(*material))
            accepted.push_back(std::move(material));
    }
    if (accepted.empty())
        return {};
    // The empty case has returned above, as the remainder by zero would be undefined.
    const std::size_t pick = static_cast<std::size_t>(nelvo::rand()) % accepted.size();
    return {accepted[pick]};
}

std::vector<std::shared_ptr<MaterialObj>> TasksListGroups::hint_objects(
    const std::list<std::shared_ptr<Obj>>& objects)
{
    return hint_one_accepted(objects);
}

const std::string& TasksListGroups::group_title(std::uint32_t i) const
{
    // Checked first because advancing a map iterator past the end is undefined.
    if (i >= m_groups.size())
        throw std::out_of_range("No group of that index in the tasks list");
    auto it = m_groups.begin();
    std::advance(it, i);
    return it->second.title;
}

} // namespace nelvo::brannoc::logic
