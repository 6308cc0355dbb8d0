/*
 * Implements three kinds of task lists: pairs of objects with equal titles, differences between
 * windows, and objects with given presentations. Pairs are either one task per title or a single
 * task 0 that counts down, and differences are always the latter. Where tasks are separate, a
 * lookup returns the first shown task that matches, and the base class marks it done. The hints
 * for pairs and differences first collect every possible answer as a small set of objects and then
 * pick one set at random. In each read the kind's own fields come before drop_unknown_tasks, which
 * needs the final task count.
 */
#include "logic/tasks_list_kinds.h"

#include "logic/Game.h"
#include "logic/dynamic_obj.h"
#include "logic/obj_data.h"
#include "logic/objs_data_manager.h"
#include "nelvo/crt_random.h"
#include "nelvo/io/factory.h"
#include "nelvo/io/shared.h"
#include "nelvo/io/stream.h"

#include <utility>

namespace nelvo::brannoc::logic {

namespace {

nelvo::Factory<TasksListPairs> tasks_list_pairs_factory;
nelvo::Factory<TasksListDifferences> tasks_list_differences_factory;
nelvo::Factory<TasksListImages> tasks_list_images_factory;

using MaterialObjs = std::vector<std::shared_ptr<MaterialObj>>;

// The title key of the object's presentation; null without a game or when
// the presentation has no data.
const std::string* presentation_title(const MaterialObj& obj)
{
    const Game* game = obj.game();
    if (!game || !game->objs_data())
        return nullptr;
    const auto data = ObjsDataManager(game->objs_data()).presentation_data(obj.current_presentation());
    // The descriptions outlive every object of the game, and with them the
    // presentation data.
    return data ? &data->title_key : nullptr;
}

// Goes by the class of the object, whereas has_dynamic_description goes by its description. The
// hints for differences use the former, those for pairs the latter.
bool is_dynamic_obj(const MaterialObj& obj)
{
    return dynamic_cast<const DynamicObj*>(&obj) != nullptr;
}

bool has_dynamic_description(const MaterialObj& obj)
{
    const ObjData* data = obj.obj_data();
    return data && data->kind == ObjData::kind_dynamic;
}

// One entry chosen with the game generator; empty when there is none.
template <class Candidate>
Candidate pick(std::vector<Candidate>& candidates)
{
    if (candidates.empty())
        return {};
    const std::size_t k = static_cast<std::size_t>(nelvo::rand()) % candidates.size();
    // Moves the entry out, so the vector's content is used up after the call.
    return std::move(candidates[k]);
}

// The material objects of the list that accepts answers true for.
template <class Accepts>
MaterialObjs accepted_objects(const std::list<std::shared_ptr<Obj>>& objects, Accepts accepts)
{
    MaterialObjs result;
    for (const auto& obj : objects) {
        auto material = std::dynamic_pointer_cast<MaterialObj>(obj);
        if (material && accepts(*material))
            result.push_back(std::move(material));
    }
    return result;
}

void write_image_flag(nelvo::io::OStream& stream, bool value)
{
    stream << std::uint8_t(value ? 1 : 0);
}

bool read_image_flag(nelvo::io::IStream& stream)
{
    std::uint8_t value = 0;
    stream >> value;
    return value != 0;
}

} // namespace

// ---------------------------------------------------------------- pairs

void TasksListPairs::write(nelvo::io::OStream& stream) const
{
    write_kind_header(stream);
    stream.write_u32(m_task_mode);
    nelvo::io::write_string_list(stream, m_titles.begin(), m_titles.end(),
                                 static_cast<std::uint32_t>(m_titles.size()));
    stream.write_u32(m_remaining);
}

void TasksListPairs::read(nelvo::io::IStream& stream)
{
    read_kind_header(stream);
    stream.read_u32(m_task_mode);
    nelvo::io::read_string_list(stream, m_titles);
    stream.read_u32(m_remaining);
    // Skipped when the stream has already failed, since the mode may then not have been read at
    // all. An unknown mode is replaced before the failure is reported, so the list is left in a
    // mode the other methods handle.
    if (!stream.failed() && m_task_mode != task_mode_titles &&
        m_task_mode != task_mode_num) {
        const std::uint32_t mode = m_task_mode;
        m_task_mode = task_mode_titles;
        nelvo::io::detail::fail_typed_read(stream, "Tasks list of pairs: unknown task mode " +
                                                       std::to_string(mode) + ".");
    }
    drop_unknown_tasks();
}

std::uint32_t TasksListPairs::count() const
{
    // With four titles this is 1 when counting by number and 4 otherwise, so the mode must be
    // known before indexes are checked against it.
    return m_task_mode == task_mode_num ? 1 : static_cast<std::uint32_t>(m_titles.size());
}

TasksListPairs::TasksListPairs(std::uint32_t task_mode) : m_task_mode(task_mode)
{
    // No pair exists yet, so the counted task begins as done; add_pair reopens it.
    if (m_task_mode == task_mode_num)
        set_counted_task_done(true);
}

void TasksListPairs::add_pair(const std::string& title)
{
    // Equal titles are not merged: adding one twice makes two tasks, each needing its own take.
    m_titles.push_back(title);
    ++m_remaining;
    if (m_task_mode == task_mode_num)
        set_counted_task_done(false);
}

std::int32_t TasksListPairs::find_title(const MaterialObj& obj)
{
    const std::string* title = presentation_title(obj);
    if (!title)
        return -1;
    const Indexes& shown = shown_tasks();
    for (std::uint32_t i = 0; i < m_titles.size(); ++i) {
        // Of several shown tasks with the same title the lowest index wins. Once accept has marked
        // that one done, the next object of the title finds the following one.
        if (shown.count(i) && m_titles[i] == *title)
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

bool TasksListPairs::accepts(const MaterialObj& obj)
{
    // Here the object is not examined at all, and the shown tasks are neither read nor refilled.
    if (m_task_mode == task_mode_num)
        return m_remaining > 0;
    return find_title(obj) >= 0;
}

std::int32_t TasksListPairs::take(const MaterialObj& obj)
{
    if (m_task_mode == task_mode_num) {
        // A pair taken with none left counts for nothing.
        if (m_remaining == 0)
            return -1;
        // Taking the second-last pair answers −1 although it was counted; the last one answers 0,
        // the index of the only task.
        return --m_remaining == 0 ? 0 : -1;
    }
    const std::int32_t index = find_title(obj);
    // The index decides whether a task is completed; the counter merely follows and stops at 0.
    if (index >= 0 && m_remaining > 0)
        --m_remaining;
    return index;
}

MaterialObjs TasksListPairs::hint_objects(const std::list<std::shared_ptr<Obj>>& objects)
{
    // Objects that can make a pair: material, not described as dynamic, and
    // showing a presentation with a title.
    auto pairable = [](const MaterialObj& obj) { return !has_dynamic_description(obj) && presentation_title(obj); };

    std::vector<MaterialObjs> candidates;
    if (m_task_mode == task_mode_num) {
        const MaterialObjs usable = accepted_objects(objects, pairable);
        // Starting b after a yields each pair once. Three objects with the same title give three
        // candidates, (0,1), (0,2) and (1,2), so a title with more objects is hinted more often.
        for (std::size_t a = 0; a < usable.size(); ++a) {
            // Safe to dereference because pairable let in only objects whose title pointer is not
            // null.
            const std::string& title = *presentation_title(*usable[a]);
            for (std::size_t b = a + 1; b < usable.size(); ++b) {
                if (*presentation_title(*usable[b]) == title)
                    candidates.push_back({usable[a], usable[b]});
            }
        }
    } else {
        const MaterialObjs usable =
            accepted_objects(objects, [&](const MaterialObj& obj) { return pairable(obj) && accepts(obj); });
        // Here a candidate is the whole set of objects with the title, so a hint may show more
        // than two. A title listed twice adds its set twice and is twice as likely to be drawn.
        for (const std::string& title : m_titles) {
            MaterialObjs same;
            for (const auto& obj : usable) {
                if (*presentation_title(*obj) == title)
                    same.push_back(obj);
            }
            if (same.size() > 1)
                candidates.push_back(std::move(same));
        }
    }
    return pick(candidates);
}

// ---------------------------------------------------------------- differences

TasksListDifferences::TasksListDifferences(std::uint32_t remaining) : m_remaining(remaining)
{
    if (m_remaining == 0)
        set_counted_task_done(true);
}

void TasksListDifferences::write(nelvo::io::OStream& stream) const
{
    write_kind_header(stream);
    stream.write_u32(m_remaining);
}

void TasksListDifferences::read(nelvo::io::IStream& stream)
{
    read_kind_header(stream);
    stream.read_u32(m_remaining);
    drop_unknown_tasks();
}

std::int32_t TasksListDifferences::take(const MaterialObj&)
{
    // An extra difference (a twin taken with an item, say) must not wrap the
    // count the player is shown.
    if (m_remaining == 0)
        return -1;
    // Only the last difference completes the task, whose index is 0; the earlier ones answer −1
    // but are counted.
    return --m_remaining == 0 ? 0 : -1;
}

MaterialObjs TasksListDifferences::hint_objects(const std::list<std::shared_ptr<Obj>>& objects)
{
    const MaterialObjs usable = accepted_objects(objects, [](const MaterialObj& obj) { return !is_dynamic_obj(obj); });
    std::vector<MaterialObjs> candidates;
    for (const auto& a : usable) {
        const AnimationKey& at = a->placement();
        std::shared_ptr<MaterialObj> twin;
        for (const auto& b : usable) {
            const AnimationKey& other = b->placement();
            // A twin has the same plane and exactly the same position in another window. The
            // window test also keeps an object from being its own twin, and the first match is
            // used.
            if (other.window_index != at.window_index && other.plane_index == at.plane_index &&
                other.position == at.position) {
                twin = b;
                break;
            }
        }
        // Without a twin the object itself is the difference. Twins with different names differ
        // and are shown together, while twins of equal name are no difference and give no
        // candidate. With two windows, differing twins enter from both sides, as (a, b) and (b,
        // a), so they are drawn twice as often as a lone object.
        if (!twin)
            candidates.push_back({a});
        else if (twin->name() != a->name())
            candidates.push_back({a, twin});
    }
    return pick(candidates);
}

// ---------------------------------------------------------------- images

void TasksListImages::write(nelvo::io::OStream& stream) const
{
    write_kind_header(stream);
    stream.write_u32(static_cast<std::uint32_t>(m_images.size()));
    for (const ImageTask& image : m_images) {
        stream << std::uint8_t(0) << image.presentation;
        stream.write_u32(image.value);
        write_image_flag(stream, image.flag1);
        write_image_flag(stream, image.flag2);
        if (stream.failed())
            return;
    }
}

void TasksListImages::read(nelvo::io::IStream& stream)
{
    read_kind_header(stream);
    m_images.clear();
    std::uint32_t n = 0;
    // The minimum of 11 bytes is 1 for the version, 4 for the string length, 4 for the value and 2
    // for the flags.
    if (stream.read_count(n)) {
        // An image is never shorter than its version, string length, value
        // and flags.
        m_images.reserve(stream.reserve_bound(n, 11));
        for (std::uint32_t i = 0; i < n; ++i) {
            ImageTask image;
            std::uint8_t image_version = 0;
            stream >> image_version >> image.presentation;
            stream.read_u32(image.value);
            image.flag1 = read_image_flag(stream);
            image.flag2 = read_image_flag(stream);
            // Tested before the image is stored, so a half-read one is discarded while those
            // before it stay.
            if (stream.failed())
                break;
            m_images.push_back(std::move(image));
        }
    }
    drop_unknown_tasks();
}

bool TasksListImages::accepts(const MaterialObj& obj)
{
    return find_image(obj) >= 0;
}

std::int32_t TasksListImages::take(const MaterialObj& obj)
{
    // One object completes an image task, so there is nothing to count down; the call changes no
    // image, and accept does the marking.
    return find_image(obj);
}

std::int32_t TasksListImages::find_image(const MaterialObj& obj)
{
    const std::string presentation = obj.current_presentation();
    const Indexes& shown = shown_tasks();
    for (std::uint32_t i = 0; i < m_images.size(); ++i) {
        // If two tasks name the same presentation, the lower shown index is completed first and
        // the other waits for another object.
        if (shown.count(i) && m_images[i].presentation == presentation)
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

MaterialObjs TasksListImages::hint_objects(const std::list<std::shared_ptr<Obj>>& objects)
{
    return hint_one_accepted(objects);
}

} // namespace nelvo::brannoc::logic
