// The lessons that answer an event of the level (the bad click that would
// make the first foul, the first big ghost, the first fairy on screen) and
// the mini-game lessons. The three event lessons start whatever the tutor is
// doing: their screen may lie over another lesson's.
#include "gui/tutor/tutor_lessons.h"

#include "gui/config_keys.h"
#include "gui/scene/fairy_renderer.h"
#include "gui/tutor/tutor_tooltip.h"
#include "logic/Game.h"
#include "logic/game_action.h"
#include "logic/settings.h"
#include "nelvo/brisko/control.h"
#include "nelvo/brisko/skin.h"
#include "nelvo/brisko/skinned_widget.h"

#include "engine/images/Image.h"

namespace nelvo::brannoc {

namespace {

using logic::GameActionType;

// One plain tooltip centred on the tutor's root control.
TutorLesson::Tooltips centred_lesson(const Tutor& tutor, const std::string& key)
{
    // The list holds exactly one tooltip, so callers may use front() without testing for an empty
    // list.
    return {gui::make_tutor_tooltip(lesson_text(key), root_area(tutor))};
}

// The returned name does two jobs: it is compared with the tutor's mini_game_type(), and it ends
// the text key, so id 8 gives "puzzle" and then "menu/tutor/puzzle". Ids outside 6 to 9 give an
// empty name.
const char* mini_game_type_of(std::uint32_t id)
{
    switch (id) {
    case 6:
        return "gears";
    case 7:
        return "wobbin";
    case 8:
        return "puzzle";
    case 9:
        return "pipe";
    default:
        return "";
    }
}

} // namespace

std::u16string lesson_text(const std::string& key) { return nelvo::brisko::widget_skin().text(key); }

math::Box root_area(const Tutor& tutor)
{
    // Without a root control the result is a default box. Otherwise the size is added to the
    // corner to get the far edges: a root at (100, 50) of 800 by 600 gives (100, 50, 900, 650).
    const nelvo::brisko::Control* root = tutor.root_control();
    if (!root)
        return math::Box();
    const auto at = root->position();
    const auto size = root->dimensions();
    return math::Box(at.x, at.y, at.x + size.width, at.y + size.height);
}

// TutorLesson_BadClicks ----------------------------------------------------------

TutorLesson_BadClicks::TutorLesson_BadClicks() : TutorLesson(0) {}

bool TutorLesson_BadClicks::below_warning() const
{
    // With no tutor or no game the error counts as below the warning, so the lesson stays silent
    // and bad clicks count as usual.
    const logic::Game* game = tutor() ? tutor()->game() : nullptr;
    if (!game)
        return true;
    // The warning level lies one click short of the foul. If a foul came at 1.0 and a click cost
    // 0.25, the level would be 0.75, and an error of exactly 0.75 has reached it.
    const float warning = logic::error_for_foul.value() - logic::click_error.value();
    // Written so that a value that does not compare (not a number) counts
    // as below.
    return !(game->error() >= warning);
}

TutorLesson::Tooltips TutorLesson_BadClicks::targets()
{
    if (below_warning())
        return {};
    // Marked taught on showing rather than on closing. From then on lets_bad_click_count() no
    // longer holds clicks back, so the next one can make the foul.
    set_taught();
    return make_tooltips();
}

TutorLesson::Tooltips TutorLesson_BadClicks::make_tooltips()
{
    Tooltips tips = centred_lesson(*tutor(), "menu/tutor/bad_clicks");
    // Play stays paused until this tooltip is closed, on top of the pause
    // the lesson screen holds.
    tips.front()->hold_pause(tutor());
    return tips;
}

// Uses the same test as targets(): a click refused here leaves the error at the warning level,
// where the next call of targets() finds it and shows the lesson.
bool TutorLesson_BadClicks::lets_bad_click_count() const { return !to_teach() || below_warning(); }

// TutorLesson_Ghost --------------------------------------------------------------

TutorLesson_Ghost::TutorLesson_Ghost() : TutorLesson(10) {}

// The listener only raises a flag; the tooltip is made later, when targets() is asked. The flag is
// not lowered again, so set_taught() is what keeps the lesson from repeating.
void TutorLesson_Ghost::on_attach()
{
    // Only the big ghost a foul lets loose grows, and so posts this.
    listen(action_code(GameActionType::ghost_appeared), [this](const logic::GameAction&) { m_ghost_seen = true; });
}

TutorLesson::Tooltips TutorLesson_Ghost::targets()
{
    if (!m_ghost_seen)
        return {};
    set_taught();
    return make_tooltips();
}

TutorLesson::Tooltips TutorLesson_Ghost::make_tooltips() { return centred_lesson(*tutor(), "menu/tutor/ghost"); }

// TutorLesson_Fairy --------------------------------------------------------------

TutorLesson_Fairy::TutorLesson_Fairy() : TutorLesson(20) {}

void TutorLesson_Fairy::on_attach()
{
    // Only a weak reference is kept, and a later fairy replaces an earlier one. If the fairy is
    // gone before it was wholly on screen, targets() finds nothing and waits for the next.
    listen(action_code(GameActionType::fairy_appear), [this](const logic::GameAction& action) {
        if (const auto* data = dynamic_cast<const gui::GameActionData_Fairy*>(action.data.get()))
            m_fairy = data->fairy;
    });
}

TutorLesson::Tooltips TutorLesson_Fairy::targets()
{
    const std::shared_ptr<gui::FairyRenderer> fairy = m_fairy.lock();
    if (!fairy)
        return {};
    const math::Dimensions2<int> size = fairy->image_size();
    const int x = int(fairy->position().x);
    const int y = int(fairy->position().y);
    // The position is the picture's centre, so half the size gives the corner. The near edges may
    // touch 0, but the far ones must stay below the screen size: on a screen 800 wide, a picture
    // 40 wide passes from x = 20 to x = 779, and x = 780 fails because 760 + 40 reaches 800.
    const int left = x - size.width / 2;
    const int top = y - size.height / 2;
    if (left < 0 || left + size.width >= logic::screen_lx.value() || top < 0 ||
        top + size.height >= logic::screen_ly.value())
        return {};
    set_taught();
    return make_tooltips();
}

TutorLesson::Tooltips TutorLesson_Fairy::make_tooltips()
{
    // targets() still holds the fairy during its call, so from there the pointer tooltip is made.
    // A call without a living fairy gets the same text in a centred tooltip.
    const std::shared_ptr<gui::FairyRenderer> fairy = m_fairy.lock();
    if (!fairy)
        return centred_lesson(*tutor(), "menu/tutor/fairy");
    const int x = int(fairy->position().x);
    const int y = int(fairy->position().y);
    // The light picture has its own size, so it is centred anew on the fairy's point instead of
    // reusing the corner computed in targets(). Without a picture the region stays empty and the
    // tooltip still points at the fairy.
    TutorRegion region;
    region.image = fairy->light_image();
    if (region.image)
        region.position =
            math::Point2<int>(x - region.image->CelWidth() / 2, y - region.image->CelHeight() / 2);
    return {gui::make_pointer_tooltip(lesson_text("menu/tutor/fairy"), math::Point2<int>(x, y), region)};
}

// TutorLesson_MiniGame -----------------------------------------------------------

TutorLesson_MiniGame::TutorLesson_MiniGame(std::uint32_t id) : TutorLesson(id), m_type(mini_game_type_of(id)) {}

void TutorLesson_MiniGame::on_attach()
{
    for (GameActionType type :
         {GameActionType::mini_game_complete, GameActionType::puzzle_notice, GameActionType::wobbin_notice})
        listen(action_code(type), [this](const logic::GameAction&) { on_progress(); });
    for (GameActionType type : {GameActionType::gears_notice, GameActionType::pipe_notice})
        listen(action_code(type), [this](const logic::GameAction&) { delay_reminder(); });
}

void TutorLesson_MiniGame::on_progress()
{
    // Each mini-game lesson hears these actions, whichever game posted them; this test lets only
    // the lesson of the game on screen become taught.
    if (tutor()->mini_game_type() != m_type)
        return;
    close_tooltips();
    set_taught();
}

void TutorLesson_MiniGame::delay_reminder()
{
    // Counted from now, so each further notice or close moves the reminder on: with an interval of
    // 60, a notice at 40 sets 100 and another at 70 sets 130.
    m_next_time = tutor()->time() + tutor_config::remind_interval.value();
}

TutorLesson::Tooltips TutorLesson_MiniGame::targets()
{
    // The reminder time starts at 0, so the first showing needs no delay once the right game is
    // open. The visibility test stops a second tooltip from joining one still open.
    if (tutor()->mini_game_type() != m_type || tutor()->time() < m_next_time || has_visible_tooltip())
        return {};
    return make_tooltips();
}

TutorLesson::Tooltips TutorLesson_MiniGame::make_tooltips()
{
    Tooltips tips = centred_lesson(*tutor(), "menu/tutor/" + m_type);
    // Closing does not teach the lesson; it comes back after the interval until on_progress()
    // marks it.
    tips.front()->set_on_close([this] { delay_reminder(); });
    return tips;
}

} // namespace nelvo::brannoc
