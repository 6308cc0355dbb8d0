#pragma once
// The tasks list of the search by titles: each task is a title (a text key),
// done by finding an object whose presentation carries that title. The
// chooser of the play mode "by_title" appends the titles:
//
//     auto list = std::make_shared<TasksListTitles>();
//     list->add_title("titles/cup");
//     if (list->accepts(clicked)) list->accept(clicked);
#include "logic/tasks_list.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace nelvo::brannoc::logic {

class TasksListTitles : public TasksList {
public:
    static constexpr const char type_name[] = "class nelvo::brannoc::logic::TasksListTitles";

    TasksListTitles() = default;
    TasksListTitles(const TasksListTitles&) = default;

    // Version byte 0, the base record, the number of titles, then each title.
    void write(nelvo::io::OStream& stream) const override;
    void read(nelvo::io::IStream& stream) override;

    // Some shown task's title is the title of the object's presentation. An
    // object whose presentation has no presentation data is never accepted.
    bool accepts(const MaterialObj& obj) override;
    // The first shown task (in index order) with the object's title; −1 when
    // none.
    std::int32_t take(const MaterialObj& obj) override;
    std::uint32_t count() const override { return static_cast<std::uint32_t>(m_titles.size()); }
    // One of the accepted material objects, chosen with the game generator;
    // empty when none is accepted.
    std::vector<std::shared_ptr<MaterialObj>> hint_objects(
        const std::list<std::shared_ptr<Obj>>& objects) override;

    // Appends a task.
    void add_title(const std::string& title) { m_titles.push_back(title); }
    const std::vector<std::string>& titles() const { return m_titles; }

private:
    // The index of the first shown task whose title is obj's; −1 when none.
    std::int32_t find_task(const MaterialObj& obj);

    std::vector<std::string> m_titles;
};

} // namespace nelvo::brannoc::logic
