#pragma once
// What the player is asked to find: a numbered set of tasks of which a few
// are shown at once. When a shown task is done its slot is refilled at
// random from the tasks not shown yet. The chooser of the level makes the
// kind of its play mode; the game asks it whether a clicked object is
// wanted, tells it what was taken, asks it for hints and saves it.
//
//     std::int32_t task = list.accepts(obj) ? list.accept(obj) : -1;
//     list.invalidate();                       // the view redraws the list
//     for (std::uint32_t index : list.shown_tasks()) ...
#include "logic/key_set.h"
#include "logic/play_params.h"
#include "nelvo/io/object.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace nelvo::brannoc::logic {

class DynamicObj;
class MaterialObj;
class Obj;

class TasksList : public nelvo::io::Object {
public:
    using Indexes = std::set<std::uint32_t>;

    // The base record: version byte 0, output_group, shown and done (count,
    // then each index ascending), dirty, the necessary action, the text. A
    // kind writes its own version byte 0 before it and its fields after it.
    void write(nelvo::io::OStream& stream) const override;
    // The same fields. A kind calls drop_unknown_tasks once its own fields
    // are read.
    void read(nelvo::io::IStream& stream) override;

    // The object completes or advances one of the shown tasks.
    virtual bool accepts(const MaterialObj& obj) = 0;
    // The objects to point at for a hint; empty when there is none.
    virtual std::vector<std::shared_ptr<MaterialObj>> hint_objects(
        const std::list<std::shared_ptr<Obj>>& objects) = 0;
    // The number of tasks; indexes run from 0 to count() − 1.
    virtual std::uint32_t count() const = 0;
    // Records that the object was found: the index of the task it completes,
    // or −1 when it completes none.
    virtual std::int32_t take(const MaterialObj& obj) = 0;

    // The tasks shown now, refilled at random first when they must be.
    const Indexes& shown_tasks();
    // The shown tasks must be refilled before they are next read.
    void invalidate() { m_dirty = true; }
    // Tasks not done yet.
    std::uint32_t remaining_count() const;
    // Whether the task is done.
    bool contains(std::uint32_t index) const { return m_done.count(index) != 0; }
    // take, and when a task is completed it is done and no longer shown:
    // answers take's −1, or the number of shown entries removed (0 or 1).
    std::int32_t accept(const MaterialObj& obj);
    // Stops showing the task; answers the number of entries removed.
    std::size_t hide(std::uint32_t index) { return m_shown.erase(index); }

    void set_necessary_action(const NecessaryAction& action) { m_necessary_action = action; }
    const NecessaryAction& necessary_action() const { return m_necessary_action; }
    // The object was used: when the necessary action names its id, the
    // action is done and becomes void.
    void clear_necessary_action_for(const DynamicObj& obj);

    void set_output_group(std::uint32_t n) { m_output_group = n; }
    std::uint32_t output_group() const { return m_output_group; }

    // The sets as they are, without a refill.
    const Indexes& shown() const { return m_shown; }
    const Indexes& done() const { return m_done; }
    bool dirty() const { return m_dirty; }
    const std::string& text() const { return m_text; }
    void set_text(const std::string& text) { m_text = text; }

protected:
    TasksList() = default;
    TasksList(const TasksList&) = default;
    TasksList& operator=(const TasksList&) = default;

    // After a read: a saved list may name tasks the list does not have, or
    // show a task that is done; such entries are dropped.
    void drop_unknown_tasks();

    // A kind's record opens with its own version byte 0, then the base
    // record; the version read is not checked.
    void write_kind_header(nelvo::io::OStream& stream) const;
    void read_kind_header(nelvo::io::IStream& stream);

    // For the kinds whose one task counts down a number: with nothing to
    // find the task is done from the start, so that the level ends as a
    // level without tasks does instead of showing it for ever.
    void set_counted_task_done(bool done);

    // For the kinds whose hint is any one object the list accepts: that
    // object, drawn with the game generator; empty when none is accepted.
    std::vector<std::shared_ptr<MaterialObj>> hint_one_accepted(const std::list<std::shared_ptr<Obj>>& objects);

private:
    std::uint32_t m_output_group = 0;  // tasks shown at once
    Indexes m_shown;
    Indexes m_done;
    bool m_dirty = true;
    NecessaryAction m_necessary_action;
    std::string m_text;  // kept and saved; nothing reads it
};

// The search by keys: a task is a group of objects that share keys, and is
// done when the group's last object is found. Tasks are the groups in the
// byte order of their names.
class TasksListGroups : public TasksList {
public:
    static constexpr const char type_name[] = "class nelvo::brannoc::logic::TasksListGroups";

    struct Group {
        std::string title;  // the text key of the group's title
        KeySet keys;
        std::uint32_t remaining = 0;  // objects still to find
    };

    TasksListGroups() = default;
    TasksListGroups(const TasksListGroups&) = default;

    // Version byte 0, the base record, the number of groups, then per group
    // its name, version byte 0, title, keys and remaining.
    void write(nelvo::io::OStream& stream) const override;
    void read(nelvo::io::IStream& stream) override;

    // The first shown group with objects left whose keys the object's
    // description carries.
    bool accepts(const MaterialObj& obj) override;
    // One object less for that group: its index when that was the last one,
    // else −1.
    std::int32_t take(const MaterialObj& obj) override;
    std::uint32_t count() const override { return static_cast<std::uint32_t>(m_groups.size()); }
    // One of the accepted material objects, chosen with the game generator.
    std::vector<std::shared_ptr<MaterialObj>> hint_objects(
        const std::list<std::shared_ptr<Obj>>& objects) override;

    // The chooser adds the groups; a name given twice replaces the group.
    void add_group(const std::string& name, const Group& group) { m_groups[name] = group; }
    // The title of the i-th group; i must be below count().
    const std::string& group_title(std::uint32_t i) const;
    const std::map<std::string, Group>& groups() const { return m_groups; }

private:
    // The first shown group with objects left whose keys obj carries;
    // m_groups.end() when none. index gets its task index.
    std::map<std::string, Group>::iterator find_group(const MaterialObj& obj, std::uint32_t& index);

    std::map<std::string, Group> m_groups;
};

} // namespace nelvo::brannoc::logic
