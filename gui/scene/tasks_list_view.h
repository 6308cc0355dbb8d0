#pragma once
// The column of the in-game interface that shows what the player still has to
// find: one element per open task of the running game's tasks list, a line of
// text or, in the search by image, a picture of the object. Elements fade in
// when their task opens and out when it is done; the ones below glide up,
// accelerating and braking, to close the gap. A title stands above the
// column; once every task is done and the level still asks for an action,
// the action's element takes the title's place.
//
//     TasksListView view(desktop);     // reads "menu/game/interface/tasks_list"
//     ... every frame: view.draw(g, dt);
//
// New tasks are opened only while the column is at rest, and a task whose
// element does not fit goes back to the tasks list's pool.
#include "engine/images/Color.h"
#include "nelvo/math/box.h"

#include <cstdint>
#include <list>
#include <memory>
#include <set>
#include <string>

namespace Vivra {
class Font;
class Graphics;
class Image;
} // namespace Vivra

namespace nelvo::brannoc::logic {
class Game;
class TasksList;
} // namespace nelvo::brannoc::logic

namespace nelvo::brannoc::gui {

class GameDesktop;

struct TasksListElement {
    std::shared_ptr<Vivra::Image> image;  // null until made
    std::u16string text;
    int id = 0;          // the task's index; -1 for the action element
    float y = 0;         // top edge, desktop pixels
    float alpha = 0;     // 0 to 255
    float speed = 0;     // pixels per second, upward
};

class TasksListView {
public:
    // The skin node the column reads its values from.
    static constexpr const char skin_path[] = "menu/game/interface/tasks_list";

    // Reads the skin values; no elements, no title yet.
    explicit TasksListView(GameDesktop* desktop);
    ~TasksListView();
    TasksListView(const TasksListView&) = delete;
    TasksListView& operator=(const TasksListView&) = delete;

    // One frame: updates the column by dt seconds of game time and draws it.
    void draw(Vivra::Graphics* g, float dt);
    // Drops every element; they come back from the open tasks on the next
    // draws. The title stays.
    void clear();

    // x, y, x + width, y + height of the column as it stands now.
    math::Box rect() const;
    int size() const { return static_cast<int>(m_elements.size()); }
    // Alpha of the i-th element (0 = top), truncated; 0 past the end.
    int element_alpha(int i) const;
    const std::list<TasksListElement>& elements() const { return m_elements; }
    const std::shared_ptr<Vivra::Image>& title_image() const { return m_title_image; }

    // The text of a task's element in the level's play mode; id -1 is the
    // action's.
    std::u16string element_text(int id) const;
    // The element's picture: its text laid out, or in the search by image
    // the task's object picture turned, mirrored, fitted and, for contours,
    // outlined. Empty (0 × 0) when there is neither.
    std::shared_ptr<Vivra::Image> element_image(int id);
    // Where the i-th element comes to rest.
    std::uint32_t target_y(std::size_t i);

private:
    void read_skin_place();
    logic::Game& game() const;
    // The text laid out in the column's width, centred line by line, in a
    // picture of its own.
    std::shared_ptr<Vivra::Image> text_image(const std::u16string& text, Vivra::Font* font,
                                             const Vivra::Color& color, int extra_width) const;
    std::shared_ptr<Vivra::Image> task_picture(int id);
    void add_element(int id);
    // Whether the element still shows an open task or the pending action.
    bool is_live(const TasksListElement& element, logic::TasksList& list) const;
    void move(TasksListElement& element, std::size_t index, float dt);
    void draw_element(Vivra::Graphics* g, TasksListElement& element);
    // Logs a warning the first time subject is named.
    void warn_once(const std::string& subject, const std::string& message);

    GameDesktop* m_desktop;
    std::shared_ptr<Vivra::Image> m_title_image;
    std::list<TasksListElement> m_elements;
    int m_x = 0;
    int m_y = 0;
    int m_width = 0;
    int m_height = 0;
    int m_elements_interval = 0;
    int m_image_height = 0;
    float m_disappear_alpha_speed = 0;
    float m_disappear_alpha_value = 0;
    Vivra::Font* m_elements_font = nullptr;
    Vivra::Font* m_title_font = nullptr;
    Vivra::Color m_title_color;
    Vivra::Color m_text_color;
    float m_acceleration = 0;
    float m_speed_max = 0;
    float m_back_acceleration = 0;
    std::set<std::string> m_warned;
};

} // namespace nelvo::brannoc::gui
