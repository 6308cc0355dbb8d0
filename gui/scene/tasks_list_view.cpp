/*
 * Draws the column of open tasks and animates it in the same call: draw() opens tasks from the
 * game's list, fades and slides the elements, rebuilds pictures whose text changed and paints
 * them. An element is keyed by its task index, or by -1 for the action that follows the last task.
 * Its picture is made from element_text() when the play mode has words for it, and in by_image
 * mode from task_picture(), which copies, mirrors, turns and fits the object's image. The title
 * shifts m_y and m_height once, and placing, sliding and the room check all measure from them.
 */
#include "gui/scene/tasks_list_view.h"

#include "Core/contour.h"
#include "Core/objs_data_reader.h"
#include "Core/session.h"
#include "Core/settings.h"
#include "gui/config_keys.h"
#include "gui/scene/game_desktop.h"
#include "gui/scene/scene_view_helpers.h"
#include "logic/Game.h"
#include "logic/level_marking.h"
#include "logic/necessary_objects_images.h"
#include "logic/play_params.h"
#include "logic/tasks_list.h"
#include "logic/tasks_list_kinds.h"
#include "logic/tasks_list_titles.h"
#include "nelvo/brisko/skin.h"
#include "nelvo/brisko/text_spot.h"
#include "nelvo/codepage.h"
#include "nelvo/log.h"

#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace nelvo::brannoc::gui {

namespace {

// Read each time an outline is made, unlike the title and text colours, which the constructor
// takes from the skin once.
nelvo::brisko::ConfigValueReadOnly<std::string> g_task_contour_color("game/@task_contour_color", "0; 0; 0");

Vivra::Color color_of(const std::string& text)
{
    const std::array<int, 3> rgb = parse_color_triple(text);
    return Vivra::Color(rgb[0], rgb[1], rgb[2], 255);
}

std::u16string number_text(std::uint32_t n) { return nelvo::widen(std::to_string(n)); }

std::shared_ptr<Vivra::MemoryImage> blank_image(int width, int height)
{
    auto image = std::make_shared<Vivra::MemoryImage>();
    image->Allocate(width, height);
    image->ClearPixels();
    return image;
}

// A private copy of picture, mirrored as asked.
std::shared_ptr<Vivra::MemoryImage> mirrored_copy(Vivra::Image& picture, bool mirror_x, bool mirror_y)
{
    const int w = picture.Width(), h = picture.Height();
    std::shared_ptr<Vivra::MemoryImage> copy = blank_image(w, h);
    {
        Vivra::Graphics g(copy.get());
        g.DrawImage(&picture, 0, 0);
    }
    if (!mirror_x && !mirror_y)
        return copy;
    std::uint32_t* pixels = copy->Pixels();
    // The rows are rewritten in place, so they are read from a second copy: in a row 4 wide, x = 3
    // needs the old pixel 0, which x = 0 has already replaced by pixel 3.
    const std::vector<std::uint32_t> source(pixels, pixels + copy->PixelCount());
    for (int y = 0; y < h; ++y) {
        const int sy = mirror_y ? h - 1 - y : y;
        for (int x = 0; x < w; ++x) {
            const int sx = mirror_x ? w - 1 - x : x;
            pixels[std::size_t(y) * std::size_t(w) + std::size_t(x)] =
                source[std::size_t(sy) * std::size_t(w) + std::size_t(sx)];
        }
    }
    // The pixels were written directly, past Graphics, so the image has to be told that they
    // changed.
    copy->NotifyBitsChanged();
    return copy;
}

} // namespace

// The skin must be loaded by now, since it is dereferenced here. The game is not touched: game()
// asks the desktop for it at each use.
TasksListView::TasksListView(GameDesktop* desktop) : m_desktop(desktop)
{
    nelvo::brisko::Skin& skin = *nelvo::brisko::skin();
    const std::string path = skin_path;
    read_skin_place();
    m_elements_interval = skin.int_value(path, "elements_interval");
    m_image_height = skin.int_value(path, "image_height");
    m_disappear_alpha_speed = skin.float_value(path, "disappear_alpha_speed");
    m_disappear_alpha_value = skin.float_value(path, "disappear_alpha_value");
    m_elements_font = skin.font_at(path + "/elements_font");
    m_title_font = skin.font_at(path + "/title_font");
    m_title_color = color_of(skin.string_value(path, "title_color"));
    m_text_color = color_of(skin.string_value(path, "text_elements_color"));
    m_acceleration = skin.float_value(path + "/joining", "acceleration");
    m_speed_max = skin.float_value(path + "/joining", "speed_max");
    m_back_acceleration = skin.float_value(path + "/joining", "back_acceleration");
}

TasksListView::~TasksListView() = default;

// Sets the column to the skin's own place, which also undoes the shift that draw() makes for the
// title.
void TasksListView::read_skin_place()
{
    nelvo::brisko::Skin& skin = *nelvo::brisko::skin();
    const math::Point2<int> position = skin.position(skin_path);
    const math::Dimensions2<int> size = skin.dimensions(skin_path);
    m_x = position.x;
    m_y = position.y;
    m_width = size.width;
    m_height = size.height;
}

logic::Game& TasksListView::game() const { return m_desktop->game(); }

// Drops the elements only. The title's picture and its shift of m_y stay, so the next draw() does
// not shift the column a second time.
void TasksListView::clear() { m_elements.clear(); }

math::Box TasksListView::rect() const { return math::Box(m_x, m_y, m_x + m_width, m_y + m_height); }

// Takes the position in the column, not a task id, and gives 0 outside it. Fading elements still
// count as positions.
int TasksListView::element_alpha(int i) const
{
    if (i < 0 || i >= size())
        return 0;
    return static_cast<int>(std::next(m_elements.begin(), i)->alpha);
}

// The words of an element, or an empty string when the list is absent, is not of the kind the play
// mode expects, or has no entry at id. In by_image mode it is always empty for a task, and that
// sends element_image() on to the picture. Texts with a remaining count change as the count falls,
// and draw() notices this by comparing strings.
std::u16string TasksListView::element_text(int id) const
{
    const logic::Game& g = game();
    logic::TasksList* list = g.tasks_list().get();
    nelvo::brisko::Skin& skin = *nelvo::brisko::skin();
    if (!list)
        return {};
    // Comes before the conversion to an index, which would turn -1 into a huge number.
    if (id == -1)
        return skin.text("menu/actions/" + list->necessary_action().title_key);
    const auto index = static_cast<std::size_t>(id);
    switch (g.level_marking().play_params().play_mode()) {
    case logic::PlayMode::by_title:
        if (auto* titles = dynamic_cast<logic::TasksListTitles*>(list); titles && index < titles->titles().size())
            return skin.text("menu/objs/" + titles->titles()[index]);
        return {};
    case logic::PlayMode::search_pairs: {
        auto* pairs = dynamic_cast<logic::TasksListPairs*>(list);
        if (!pairs)
            return {};
        if (pairs->task_mode() == logic::TasksListPairs::task_mode_titles)
            return index < pairs->titles().size() ? skin.text("menu/objs/" + pairs->titles()[index] + "/pair")
                                                  : std::u16string();
        if (pairs->task_mode() == logic::TasksListPairs::task_mode_num)
            return skin.text("menu/game/interface/tasks_list/pairs/left") + number_text(pairs->remaining());
        return {};
    }
    case logic::PlayMode::search_differences:
        if (auto* differences = dynamic_cast<logic::TasksListDifferences*>(list))
            return skin.text("menu/game/interface/tasks_list/differences/left") + number_text(differences->remaining());
        return {};
    case logic::PlayMode::by_keys:
        if (auto* groups = dynamic_cast<logic::TasksListGroups*>(list); groups && index < groups->groups().size()) {
            // The groups are reached by position, so id counts entries in the container's own
            // order; the size check above keeps the walk within its end.
            const auto& [name, group] = *std::next(groups->groups().begin(), id);
            return skin.text("menu/groups/" + name) + u" " + number_text(group.remaining);
        }
        return {};
    default:
        return {};
    }
}

// Lays the text out in the column's width, then makes an image of the size that came out, so
// update_size() has to run before dimensions() is read. extra_width adds blank pixels on the
// right: elements ask for 2, the title for none.
std::shared_ptr<Vivra::Image> TasksListView::text_image(const std::u16string& text, Vivra::Font* font,
                                                        const Vivra::Color& color, int extra_width) const
{
    nelvo::brisko::TextSpot spot;
    spot.set_font(font);
    spot.set_color(color);
    spot.set_centered_lines(1);
    spot.set_break_long_words(false);
    spot.set_dimensions({m_width, 0});
    spot.set_text(text);
    spot.update_size();
    const math::Dimensions2<int> size = spot.dimensions();
    std::shared_ptr<Vivra::MemoryImage> image = blank_image(size.width + extra_width, size.height);
    Vivra::Graphics g(image.get());
    spot.paint(&g);
    return image;
}

// Never returns null: when there is neither text nor picture the element gets an empty image, so
// callers can ask for its height without a check.
std::shared_ptr<Vivra::Image> TasksListView::element_image(int id)
{
    const std::u16string text = element_text(id);
    if (!text.empty())
        return text_image(text, m_elements_font, m_text_color, 2);
    if (game().level_marking().play_params().play_mode() == logic::PlayMode::by_image) {
        if (std::shared_ptr<Vivra::Image> picture = task_picture(id))
            return picture;
    }
    return std::make_shared<Vivra::MemoryImage>();
}

// Builds a task's picture in four steps, each into a new image. Null means that the list is of
// another kind, the id is out of range, there is no session, the picture did not load or the
// column leaves no room for it.
std::shared_ptr<Vivra::Image> TasksListView::task_picture(int id)
{
    const logic::Game& g = game();
    auto* images = dynamic_cast<logic::TasksListImages*>(g.tasks_list().get());
    core::SingleSession* session = m_desktop->session();
    if (!images || id < 0 || static_cast<std::size_t>(id) >= images->images().size() || !session)
        return nullptr;
    const logic::ImageTask& task = images->images()[static_cast<std::size_t>(id)];
    const auto chooser =
        std::dynamic_pointer_cast<logic::NecessaryObjectsImages>(g.level_marking().play_params().necessary_objects());
    // Without a NecessaryObjectsImages chooser the task is shown as a contour.
    const std::int32_t type = chooser ? chooser->image_type() : static_cast<std::int32_t>(logic::ImageType::contour);
    const bool contour = type == static_cast<std::int32_t>(logic::ImageType::contour);

    // 1. The picture, on a private copy: pictures are shared with the scene.
    core::ObjsDataReader& reader = session->objs_data();
    std::shared_ptr<Vivra::Image> loaded;
    if (contour)
        loaded = reader.load_obj_image(task.presentation, true);
    else if (type == static_cast<std::int32_t>(logic::ImageType::icon) ||
             type == static_cast<std::int32_t>(logic::ImageType::part))
        loaded = reader.presentation_image(task.presentation, static_cast<logic::ImageType>(type), true);
    if (!loaded || loaded->Width() <= 0 || loaded->Height() <= 0) {
        warn_once(task.presentation, "The tasks list cannot show the picture '" + task.presentation + "'");
        return nullptr;
    }
    std::shared_ptr<Vivra::MemoryImage> picture = mirrored_copy(*loaded, task.flag1, task.flag2);

    // 2. Turned about its centre into a picture that holds it whole.
    const double angle = logic::NecessaryObjectsImages::angle_of(task);
    const double w = picture->Width(), h = picture->Height();
    // The box around the turned picture: 100 by 50 at a quarter turn gives 50 by 100. The extra
    // pixel below makes up for truncation, hence 51 by 101, and keeps both sides at least 1, so
    // the division by turned_h is never by zero.
    const double rotated_w = std::fabs(w * std::cos(angle)) + std::fabs(h * std::sin(angle));
    const double rotated_h = std::fabs(w * std::sin(angle)) + std::fabs(h * std::cos(angle));
    std::shared_ptr<Vivra::MemoryImage> rotated =
        blank_image(static_cast<int>(rotated_w) + 1, static_cast<int>(rotated_h) + 1);
    {
        Vivra::Graphics rg(rotated.get());
        // The offsets bring the two centres together: in the same example the picture is put at
        // (-25, 25) and turned about its own (50, 25), which is (25, 50), the middle of the box.
        rg.DrawImageRotated(picture.get(), static_cast<float>((rotated_w - w) / 2), static_cast<float>((rotated_h - h) / 2),
                            angle, static_cast<float>(w / 2), static_cast<float>(h / 2));
    }

    // 3. Fitted into the element's height and the column's width; a contour
    // needs room for its band on every side.
    const int band = contour ? 2 * std::max(core::contour_width.value(), 0) : 0;
    const long long max_h = static_cast<long long>(m_image_height) - band;
    const long long max_w = static_cast<long long>(m_width) - band;
    // Must precede the casts to unsigned below, where a negative room would become an enormous
    // one.
    if (max_h <= 0 || max_w <= 0) {
        warn_once(std::string(skin_path) + "/@image_height",
                  "The tasks list's pictures have no room: \"image_height\" and the column's width must exceed "
                  "twice the contour width");
        return nullptr;
    }
    const unsigned long long turned_w = static_cast<unsigned long long>(rotated->Width());
    const unsigned long long turned_h = static_cast<unsigned long long>(rotated->Height());
    // Height is filled first, and width decides only if the result is too wide. With room for 96
    // by 56, a 201 by 101 picture gets width 201 * 56 / 101 = 111, which is over 96, so the height
    // drops to 96 * 56 / 111 = 48 and the width becomes 96.
    unsigned long long new_w = turned_w * static_cast<unsigned long long>(max_h) / turned_h;
    unsigned long long new_h = static_cast<unsigned long long>(max_h);
    if (new_w > static_cast<unsigned long long>(max_w)) {
        new_h = static_cast<unsigned long long>(max_w) * static_cast<unsigned long long>(max_h) / new_w;
        new_w = static_cast<unsigned long long>(max_w);
    }
    std::shared_ptr<Vivra::MemoryImage> fitted = blank_image(static_cast<int>(new_w), static_cast<int>(new_h));
    {
        Vivra::Graphics fg(fitted.get());
        fg.DrawImageScaled(rotated.get(), Vivra::IntRect(0, 0, static_cast<int>(new_w), static_cast<int>(new_h)),
                           Vivra::IntRect(0, 0, rotated->Width(), rotated->Height()));
    }
    if (!contour)
        return fitted;

    // 4. Shown as its outline.
    return core::create_contour(*fitted, 0.0f, color_of(g_task_contour_color.value()), core::contour_width.value());
}

// The subject is the key, not the message: one line per subject, however often its picture is
// asked for again.
void TasksListView::warn_once(const std::string& subject, const std::string& message)
{
    if (m_warned.insert(subject).second)
        nelvo::log_warning << message << std::endl;
}

// The resting top of element i: the column's top plus the heights and intervals of the elements
// before it. Fading ones count until they are erased, so those below start to close the gap only
// then.
std::uint32_t TasksListView::target_y(std::size_t i)
{
    std::uint32_t target = static_cast<std::uint32_t>(m_y);
    auto it = m_elements.begin();
    for (std::size_t k = 0; k < i && it != m_elements.end(); ++k, ++it) {
        if (!it->image)
            it->image = element_image(it->id);
        target += static_cast<std::uint32_t>(it->image->CelHeight() + m_elements_interval);
    }
    return target;
}

// Puts a new element under the last one, measured from where that one is now rather than from its
// target, and leaves it fully transparent for draw() to fade in.
void TasksListView::add_element(int id)
{
    const std::u16string text = element_text(id);
    std::shared_ptr<Vivra::Image> image = element_image(id);
    float y0 = static_cast<float>(m_y);
    if (!m_elements.empty()) {
        const TasksListElement& last = m_elements.back();
        y0 = last.y + static_cast<float>(last.image ? last.image->CelHeight() : 0) + static_cast<float>(m_elements_interval);
    }
    // The bottom edge itself is out of bounds: with the column ending at 300 and y0 at 250, a
    // height of 49 fits and 50 does not. The title leaves this edge where it was, as it adds to
    // m_y what it takes from m_height.
    if (y0 + static_cast<float>(image->CelHeight()) < static_cast<float>(m_y + m_height)) {
        m_elements.push_back({std::move(image), text, id, y0, 0.0f, 0.0f});
        return;
    }
    // No room: the task goes back to the pool and opens again later; the
    // action is tried again next frame.
    if (id >= 0)
        game().tasks_list()->hide(static_cast<std::uint32_t>(id));
}

// The action has no task index to look up, so its element lives as long as the list names an
// action.
bool TasksListView::is_live(const TasksListElement& element, logic::TasksList& list) const
{
    if (element.id >= 0)
        return !list.contains(static_cast<std::uint32_t>(element.id));
    return !list.necessary_action().empty();
}

// Slides an element up to its target, speeding up to m_speed_max and braking near the end. One
// that is above its target has a negative d, which any step exceeds, so it is put in place at
// once.
void TasksListView::move(TasksListElement& element, std::size_t index, float dt)
{
    const float target = static_cast<float>(target_y(index));
    const float d = element.y - target;
    if (d == 0)
        return;
    // Time and distance needed to stop from the present speed: at speed 100 and braking 200, t is
    // 0.5 and s is 50 - 25 = 25, so braking starts within 25 pixels of the target.
    const float t = element.speed / m_back_acceleration;
    const float s = element.speed * t - 0.5f * m_back_acceleration * t * t;
    if (std::fabs(d) <= s) {
        element.speed -= dt * m_back_acceleration;
        // Braking must not stop the element short of its target, so it goes on at the mean braking
        // speed, half of what it had. t is not 0 here: at speed 0, s is 0 and a nonzero d takes
        // the other branch.
        if (element.speed <= 0)
            element.speed = s / t;
    } else {
        element.speed = std::min(m_speed_max, element.speed + dt * m_acceleration);
    }
    const float step = dt * element.speed;
    if (step >= d) {
        element.y = target;
        element.speed = 0;
    } else {
        element.y -= step;
    }
}

void TasksListView::draw_element(Vivra::Graphics* g, TasksListElement& element)
{
    const float left = static_cast<float>(m_x) + static_cast<float>(m_width - element.image->Width()) * 0.5f;
    const float top = element.y;
    const bool moving = element.speed != 0;
    const bool faded = element.alpha < 255;
    // The tint and colour are set inside a pushed state, so that they do not reach what is drawn
    // next; an opaque element skips this.
    if (faded) {
        g->PushState();
        g->SetTintImages(true);
        g->SetColor(Vivra::Color(255, 255, 255, static_cast<int>(element.alpha)));
        g->SetDrawMode(0);
    }
    // A moving element is drawn at fractional coordinates for a smooth slide, a resting one on
    // whole pixels.
    if (moving)
        g->DrawImageAt(element.image.get(), left, top);
    else
        g->DrawImage(element.image.get(), static_cast<std::int32_t>(left), static_cast<std::int32_t>(top));
    if (faded)
        g->PopState();
}

// Call once per frame with the time passed, as it also drives the animation. The order matters:
// tasks open first, then each element fades, moves, refreshes its picture and is painted.
void TasksListView::draw(Vivra::Graphics* g, float dt)
{
    if (g_draw_control_rect.value()) {
        const Vivra::Color previous = g->GetColor();
        g->SetColor(Vivra::Color(255, 255, 255));
        g->DrawRect(m_x, m_y, m_width, m_height);
        g->SetColor(previous);
    }
    const std::shared_ptr<logic::TasksList> list = game().tasks_list();
    if (!list)
        return;

    // The title, made once.
    const std::string& title_key = game().level_marking().play_params().tasks_list_title_key();
    if (!m_title_image && !title_key.empty()) {
        m_title_image = text_image(nelvo::brisko::skin()->text(title_key), m_title_font, m_title_color, 0);
        // The title takes its height off the top of the column. This has to happen once only,
        // which the m_title_image test ensures.
        m_y += m_title_image->Height();
        m_height -= m_title_image->Height();
    }
    const auto has_action_element = [this] {
        return std::any_of(m_elements.begin(), m_elements.end(), [](const TasksListElement& e) { return e.id == -1; });
    };
    if (m_title_image && (!m_elements.empty() || list->remaining_count() != 0) && !has_action_element())
        g->DrawImage(m_title_image.get(), m_x + (m_width - m_title_image->Width()) / 2, m_y - m_title_image->Height());

    // New tasks open only while the column rests.
    const bool at_rest = std::all_of(m_elements.begin(), m_elements.end(), [&](const TasksListElement& e) {
        return e.speed == 0 && is_live(e, *list);
    });
    if (at_rest)
        list->invalidate();
    // A copy: an element that does not fit hides its task from the set.
    const logic::TasksList::Indexes open = list->shown_tasks();
    for (std::uint32_t id : open) {
        const bool shown = std::any_of(m_elements.begin(), m_elements.end(),
                                       [id](const TasksListElement& e) { return e.id == static_cast<int>(id); });
        if (!shown)
            add_element(static_cast<int>(id));
    }
    if (list->remaining_count() == 0 && !list->necessary_action().empty() && !has_action_element()) {
        add_element(-1);
        // The title is not drawn beside the action, so the column takes its space back. With the
        // skin's top at 100 and a title 20 high, an action added to an empty column starts at 120
        // and slides up to 100.
        read_skin_place();
    }

    std::size_t i = 0;
    for (auto it = m_elements.begin(); it != m_elements.end();) {
        TasksListElement& element = *it;
        const bool live = is_live(element, *list);
        if (!live) {
            element.alpha -= dt * m_disappear_alpha_speed;
            if (element.alpha <= m_disappear_alpha_value) {
                // i is not advanced here: the next element takes over this index, and with it the
                // higher target.
                it = m_elements.erase(it);
                continue;
            }
        } else if (element.alpha < 255) {
            element.alpha = std::min(255.0f, element.alpha + dt * m_disappear_alpha_speed);
        }
        move(element, i, dt);
        // A fading element keeps its last picture. A live one is redrawn only when its words
        // differ, which spares making an image every frame.
        if (live) {
            const std::u16string text = element_text(element.id);
            if (!element.image || text != element.text) {
                element.image = element_image(element.id);
                element.text = text;
            }
        }
        if (element.image)
            draw_element(g, element);
        ++i;
        ++it;
    }
}

} // namespace nelvo::brannoc::gui
