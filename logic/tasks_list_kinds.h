#pragma once
// The tasks lists of the search for pairs, the search for differences and the
// search by image. The chooser of the play mode makes and fills its kind:
//
//     auto pairs = std::make_shared<TasksListPairs>(TasksListPairs::task_mode_num);
//     pairs->add_pair("titles/cup");            // one pair more to find
//     auto images = std::make_shared<TasksListImages>();
//     images->add_image({"cup_a.png", 0, false, false});
//
// An object's presentation is the one it shows now; a presentation's title is
// the title key of its presentation data.
#include "logic/tasks_list.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace nelvo::brannoc::logic {

// Pairs of objects that share a title. In task mode titles a task is a pair
// title; in task mode num there is one task, finding `remaining` pairs.
class TasksListPairs : public TasksList {
public:
    static constexpr const char type_name[] = "class nelvo::brannoc::logic::TasksListPairs";
    static constexpr std::uint32_t task_mode_titles = 0;
    static constexpr std::uint32_t task_mode_num = 1;

    // In task mode num the one task is done until a pair is added.
    explicit TasksListPairs(std::uint32_t task_mode = task_mode_titles);
    TasksListPairs(const TasksListPairs&) = default;

    // Version byte 0, the base record, the task mode, the titles (count,
    // then each), remaining.
    void write(nelvo::io::OStream& stream) const override;
    void read(nelvo::io::IStream& stream) override;

    // Titles: a shown task has the title of the object's presentation. Num:
    // pairs are left to find.
    bool accepts(const MaterialObj& obj) override;
    // Titles: the first shown task of that title, and one pair less; −1 when
    // none. Num: one pair less, 0 when it was the last one, else −1 (also
    // when none was left).
    std::int32_t take(const MaterialObj& obj) override;
    std::uint32_t count() const override;
    // Titles: every accepted object of one title that has more than one.
    // Num: two objects sharing a title. Either chosen with the game
    // generator; dynamic objects never take part.
    std::vector<std::shared_ptr<MaterialObj>> hint_objects(
        const std::list<std::shared_ptr<Obj>>& objects) override;

    // One pair more to find, under that title.
    void add_pair(const std::string& title);
    std::uint32_t remaining() const { return m_remaining; }
    std::uint32_t task_mode() const { return m_task_mode; }
    const std::vector<std::string>& titles() const { return m_titles; }

private:
    // The first shown task whose title is the object's; -1 when none.
    std::int32_t find_title(const MaterialObj& obj);

    std::uint32_t m_task_mode;
    std::vector<std::string> m_titles;
    std::uint32_t m_remaining = 0;  // pairs still to find
};

// One task: finding `remaining` differences between the level's two windows.
// The game records a found difference with accept directly.
class TasksListDifferences : public TasksList {
public:
    static constexpr const char type_name[] = "class nelvo::brannoc::logic::TasksListDifferences";

    // With remaining 0 the task is done from the start.
    explicit TasksListDifferences(std::uint32_t remaining = 0);
    TasksListDifferences(const TasksListDifferences&) = default;

    // Version byte 0, the base record, remaining.
    void write(nelvo::io::OStream& stream) const override;
    void read(nelvo::io::IStream& stream) override;

    // Never: differences are not found through accepts.
    bool accepts(const MaterialObj&) override { return false; }
    // One difference less: 0 when it was the last one, else −1. With none
    // left, remaining stays 0 and the answer is −1.
    std::int32_t take(const MaterialObj& obj) override;
    std::uint32_t count() const override { return 1; }
    // A difference chosen with the game generator: an object with nothing
    // at its spot in another window, or two objects of different names at
    // the same spot of two windows. Dynamic objects never take part.
    std::vector<std::shared_ptr<MaterialObj>> hint_objects(
        const std::list<std::shared_ptr<Obj>>& objects) override;

    std::uint32_t remaining() const { return m_remaining; }

private:
    std::uint32_t m_remaining;  // differences still to find
};

// A task of the search by image: the presentation to find, and what the
// image chooser copies from the object's data for the interface (the list
// only keeps and writes it).
struct ImageTask {
    std::string presentation;
    std::uint32_t value = 0;
    bool flag1 = false;
    bool flag2 = false;

    friend bool operator==(const ImageTask& a, const ImageTask& b)
    {
        return a.presentation == b.presentation && a.value == b.value && a.flag1 == b.flag1 &&
               a.flag2 == b.flag2;
    }
};

// The search by image: a task is a presentation, found by the object that
// shows exactly that presentation (names compare byte for byte).
class TasksListImages : public TasksList {
public:
    static constexpr const char type_name[] = "class nelvo::brannoc::logic::TasksListImages";

    TasksListImages() = default;
    TasksListImages(const TasksListImages&) = default;

    // Version byte 0, the base record, the number of images, then per image
    // version byte 0, the presentation, the value and the two flags.
    void write(nelvo::io::OStream& stream) const override;
    void read(nelvo::io::IStream& stream) override;

    // A shown task is the object's presentation.
    bool accepts(const MaterialObj& obj) override;
    // The first shown task of the object's presentation; −1 when none.
    std::int32_t take(const MaterialObj& obj) override;
    std::uint32_t count() const override { return static_cast<std::uint32_t>(m_images.size()); }
    // One of the accepted material objects, chosen with the game generator.
    std::vector<std::shared_ptr<MaterialObj>> hint_objects(
        const std::list<std::shared_ptr<Obj>>& objects) override;

    void add_image(const ImageTask& image) { m_images.push_back(image); }
    const std::vector<ImageTask>& images() const { return m_images; }

private:
    // The first shown task of the object's presentation; -1 when none.
    std::int32_t find_image(const MaterialObj& obj);

    std::vector<ImageTask> m_images;
};

} // namespace nelvo::brannoc::logic
