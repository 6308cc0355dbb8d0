// The lessons that point at the in-game interface: the tasks panel of each
// play mode, the tip button, the clock and the fouls panel. Each shows one
// pointer tooltip aimed at the centre of its panel, whose region keeps the
// panel light on the darkened lesson screen.
#include "gui/tutor/tutor_lessons.h"

#include "gui/scene/game_desktop.h"
#include "gui/scene/interface.h"
#include "gui/tutor/tutor_tooltip.h"
#include "logic/Game.h"
#include "logic/game_action.h"
#include "logic/play_params.h"
#include "nelvo/brisko/image_text_push_button.h"
#include "nelvo/brisko/skin.h"
#include "nelvo/brisko/skinned_widget.h"

#include "engine/images/MemoryImage.h"

#include <iterator>

namespace nelvo::brannoc {

namespace {

using logic::GameActionType;

// Indexed by play mode, so the order must follow the numeric values of the game's play modes. Each
// name also ends a text key: id 3 is mode 2 and reads "menu/tutor/search_differences".
const char* const mode_names[] = {"search_by_title", "search_pairs", "search_differences", "search_by_image",
                                  "search_by_keys"};

std::shared_ptr<math::Point2<int>> centre_of(const math::Box& r)
{
    // Returned by pointer so that target_point() can answer null when there is no panel. The
    // halves are whole numbers: edges 10 and 21 give 15.
    return std::make_shared<math::Point2<int>>((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// The desktop's interface; null in a mini-game.
const gui::Interface* interface_of(const Tutor& tutor)
{
    return tutor.desktop() ? &tutor.desktop()->interface() : nullptr;
}

int play_mode(const Tutor& tutor)
{
    const logic::Game* game = tutor.game();
    // Without a game the answer is -1, which matches none of the modes 0 to 4, so no tasks lesson
    // shows or is taught.
    return game ? static_cast<int>(game->level_marking().play_params().play_mode()) : -1;
}

// A region whose place is the common skin's "position" at node and whose
// picture is file, read afresh each time (the lesson screen cuts it once).
TutorRegion skin_region(const std::string& node, const std::string& file)
{
    TutorRegion region;
    // The place comes from the common skin but the picture from the widget skin. Without a common
    // skin the region keeps its default position.
    if (const nelvo::brisko::Skin* common = nelvo::brisko::common_skin())
        region.position = common->position(node);
    region.image = nelvo::brisko::widget_skin().image_file(file, true);
    return region;
}

// The one pointer tooltip of an interface lesson, calling on_close when the
// player closes it.
TutorLesson::Tooltips pointer_lesson(const std::u16string& text, const std::shared_ptr<math::Point2<int>>& point,
                                     const TutorRegion& region, gui::TutorTooltip::Callback on_close)
{
    // A null point means there is no interface to aim at. The empty list then shows nothing, and
    // on_close is dropped unused.
    if (!point)
        return {};
    auto tooltip = gui::make_pointer_tooltip(text, *point, region);
    tooltip->set_on_close(std::move(on_close));
    return {tooltip};
}

} // namespace

// TutorLesson_TasksList ----------------------------------------------------------

TutorLesson_TasksList::TutorLesson_TasksList(std::uint32_t id) : TutorLesson(id), m_mode(int(id) - 1) {}

void TutorLesson_TasksList::on_attach()
{
    listen(action_code(GameActionType::take_obj), [this](const logic::GameAction&) { on_obj_taken(); });
}

void TutorLesson_TasksList::on_obj_taken()
{
    // The tasks lessons of all modes hear every take; only the one for the mode being played may
    // close and become taught.
    if (play_mode(*tutor()) != m_mode)
        return;
    close_tooltips();
    set_taught();
}

TutorLesson::Tooltips TutorLesson_TasksList::targets()
{
    const gui::Interface* panel = interface_of(*tutor());
    if (!panel || tutor()->time() < m_next_time || play_mode(*tutor()) != m_mode)
        return {};
    // The size is tested first because tasks_list_alpha(0) needs a first element. An alpha of 254
    // still waits, so the tooltip does not point at a panel that is still fading in.
    if (panel->tasks_list_size() < 1 || panel->tasks_list_alpha(0) != 255 || has_visible_tooltip())
        return {};
    return make_tooltips();
}

std::u16string TutorLesson_TasksList::text() const
{
    // An id outside 1 to 5 gives an empty text instead of an index outside the array.
    if (m_mode < 0 || m_mode >= int(std::size(mode_names)))
        return std::u16string();
    return lesson_text(std::string("menu/tutor/") + mode_names[m_mode]);
}

std::shared_ptr<math::Point2<int>> TutorLesson_TasksList::target_point() const
{
    const gui::Interface* panel = interface_of(*tutor());
    return panel ? centre_of(panel->tasks_list_rect()) : nullptr;
}

TutorLesson::Tooltips TutorLesson_TasksList::make_tooltips()
{
    // The reminder time is set only when the tooltip closes, so time spent reading does not count
    // toward the interval. While it is open, has_visible_tooltip() in targets() holds back a
    // second one.
    return pointer_lesson(text(), target_point(),
                          skin_region("menu/game/interface/tasks_list/region_without_dark",
                                      "data\\Gui\\Images\\tasks_list_region_without_dark"),
                          [this] { m_next_time = tutor()->time() + tutor_config::remind_interval.value(); });
}

// TutorLesson_Tip ----------------------------------------------------------------

TutorLesson_Tip::TutorLesson_Tip() : TutorLesson(11) {}

void TutorLesson_Tip::on_attach()
{
    // This action, takes and used tips all write the same time, and the latest one wins. With
    // delays of 10 and 180 s, objects ready at 0 set 10, and a take at 8 moves the first showing
    // to 188.
    listen(action_code(GameActionType::objects_created), [this](const logic::GameAction&) {
        m_next_time = tutor()->time() + tutor_config::tip_time_to_teach.value();
    });
    // A take puts the next showing off but leaves an open tooltip alone, unlike a used tip.
    listen(action_code(GameActionType::take_obj), [this](const logic::GameAction&) {
        m_next_time = tutor()->time() + tutor_config::tip_remind_interval.value();
    });
    listen(action_code(GameActionType::tip_used), [this](const logic::GameAction&) {
        close_tooltips();
        // Needed even though closing a tooltip sets the same delay: when none was open, no close
        // callback runs and this line alone puts the lesson off.
        m_next_time = tutor()->time() + tutor_config::tip_remind_interval.value();
    });
}

TutorLesson::Tooltips TutorLesson_Tip::targets()
{
    if (!interface_of(*tutor()) || tutor()->time() < m_next_time || has_visible_tooltip())
        return {};
    return make_tooltips();
}

std::u16string TutorLesson_Tip::text() const { return lesson_text("menu/tutor/tip"); }

std::shared_ptr<math::Point2<int>> TutorLesson_Tip::target_point() const
{
    // Null in a mini-game, where the desktop and its interface are absent; pointer_lesson() turns
    // that into an empty list.
    const gui::Interface* panel = interface_of(*tutor());
    return panel ? centre_of(panel->tip_button_rect()) : nullptr;
}

TutorLesson::Tooltips TutorLesson_Tip::make_tooltips()
{
    // Checked here, ahead of the null test in pointer_lesson(), because the button's rectangle and
    // picture are read first.
    const gui::Interface* panel = interface_of(*tutor());
    if (!panel)
        return {};
    // The button's normal look, copied: the lesson screen cuts its region
    // from the pixels, whatever the button draws meanwhile.
    TutorRegion region;
    const math::Box button = panel->tip_button_rect();
    // The region is placed by the button's top left corner, while the pointer aims at its centre
    // through target_point().
    region.position = math::Point2<int>(button.left, button.top);
    // A button without a normal look leaves the region without a picture; the tooltip is still
    // made.
    if (const Vivra::MemoryImage* normal = panel->tip_button().look_image(nelvo::brisko::ButtonLook::normal))
        region.image = std::make_shared<Vivra::MemoryImage>(*normal);
    return pointer_lesson(text(), target_point(), region, [this] {
        m_next_time = tutor()->time() + tutor_config::tip_remind_interval.value();
    });
}

// TutorLesson_Time ---------------------------------------------------------------

TutorLesson_Time::TutorLesson_Time() : TutorLesson(18) {}

TutorLesson::Tooltips TutorLesson_Time::targets()
{
    // The limit is a fixed time, not a moving reminder: this lesson has no next time of its own
    // because closing its tooltip ends it.
    if (!interface_of(*tutor()) || tutor()->time() < tutor_config::time_time_to_teach.value() ||
        has_visible_tooltip())
        return {};
    return make_tooltips();
}

std::u16string TutorLesson_Time::text() const { return lesson_text("menu/tutor/time"); }

std::shared_ptr<math::Point2<int>> TutorLesson_Time::target_point() const
{
    const gui::Interface* panel = interface_of(*tutor());
    return panel ? centre_of(panel->time_rect()) : nullptr;
}

TutorLesson::Tooltips TutorLesson_Time::make_tooltips()
{
    // Taught on closing, not on showing as the event lessons are, so a tooltip that has not been
    // closed leaves the lesson still to teach.
    return pointer_lesson(text(), target_point(),
                          skin_region("menu/game/interface/time/region_without_dark",
                                      "data\\Gui\\Images\\game_time_region_without_dark"),
                          [this] { set_taught(); });
}

// TutorLesson_Ghosts -------------------------------------------------------------

TutorLesson_Ghosts::TutorLesson_Ghosts() : TutorLesson(19) {}

TutorLesson::Tooltips TutorLesson_Ghosts::targets()
{
    // The same gate as the clock lesson with a later limit. With limits of 30 and 90 s, at 60 s
    // the clock lesson may show but this one still waits.
    if (!interface_of(*tutor()) || tutor()->time() < tutor_config::ghosts_time_to_teach.value() ||
        has_visible_tooltip())
        return {};
    return make_tooltips();
}

std::u16string TutorLesson_Ghosts::text() const { return lesson_text("menu/tutor/ghosts"); }

std::shared_ptr<math::Point2<int>> TutorLesson_Ghosts::target_point() const
{
    // Aims at the middle of the whole fouls panel, not at a single ghost in it.
    const gui::Interface* panel = interface_of(*tutor());
    return panel ? centre_of(panel->fouls_rect()) : nullptr;
}

TutorLesson::Tooltips TutorLesson_Ghosts::make_tooltips()
{
    // The region's place and picture are fixed skin data, while the pointer follows the panel's
    // current rectangle, so moving the panel means changing the skin entry too.
    return pointer_lesson(text(), target_point(),
                          skin_region("menu/game/interface/ghosts/region_without_dark",
                                      "data\\Gui\\Images\\ghosts_region_without_dark"),
                          [this] { set_taught(); });
}

} // namespace nelvo::brannoc
