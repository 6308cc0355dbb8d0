/*
 * Turns the best results of the single-player session into a table of texts and draws it. Each
 * activation asks the session controller for the session, reads the rows and builds one spot for
 * the name and one for the time. Drawing paints only these spots, so a change in the session's
 * table appears at the next activation. The clear button pushes a confirmation on top, and its
 * callback empties the table.
 */
#include "gui/shell/best_results_screen.h"

#include "gui/common/modal_screens.h"
#include "gui/common/node_names.h"
#include "gui/screen_system.h"
#include "gui/session_controller.h"

#include "Core/results.h"
#include "Core/session.h"
#include "nelvo/brisko/skin.h"
#include "nelvo/codepage.h"

#include <string>
#include <vector>

namespace nelvo::brannoc::gui {

namespace {

// Pads but never cuts: 5 gives "05", 100 gives "100".
std::string two_digits(std::uint32_t value) { return (value < 10 ? "0" : "") + std::to_string(value); }

} // namespace

std::u16string play_time_text(std::uint32_t seconds)
{
    // For 3725 the parts are 3725 / 3600 = 1, 62 % 60 = 2 and 3725 % 60 = 5. The hours have no
    // modulo, so they can outgrow two digits.
    const std::string text = two_digits(seconds / 3600) + ":" + two_digits(seconds / 60 % 60) + ":" +
                             two_digits(seconds % 60);
    // Digits and colons are ASCII, so each char widens unchanged and no code page is needed.
    return std::u16string(text.begin(), text.end());
}

BestResultsScreen::BestResultsScreen(ScreenSystem* system)
    : BasicScreen(system, node_best_results),
      m_cancel_button(control(), std::string(node_best_results) + "/cancel"),
      m_clear_button(control(), std::string(node_best_results) + "/clear")
{
    m_cancel_button.set_action([this] { on_escape(); });
    m_clear_button.set_action([this] { on_clear(); });
}

BestResultsScreen::~BestResultsScreen() = default;

void BestResultsScreen::on_activated()
{
    BasicScreen::on_activated();
    SessionControllerBase* controller = session_controller();
    // Without a controller, or with a session of another kind, the rows stay empty and the table
    // is blank.
    auto* session = controller ? dynamic_cast<core::SingleSession*>(controller->session()) : nullptr;
    std::vector<core::ResultEntry> rows;
    if (session) {
        rows = session->best_results(core::SingleSession::max_best_results);
        if (rows.empty()) {
            session->add_default_best_results();
            rows = session->best_results(core::SingleSession::max_best_results);
        }
    }
    // Cleared before the early return, or an emptied table would keep its old texts on the screen.
    m_spots.clear();
    if (rows.empty()) {
        m_clear_button.disable();
        return;
    }

    const nelvo::brisko::Skin& skin = *nelvo::brisko::skin();
    const std::string name_path = std::string(node_best_results) + "/name";
    const std::string time_path = std::string(node_best_results) + "/time";
    // Both positions move by the skin's offset after each listed row: from (100, 50) with a step
    // of (0, 20), the third row is at (100, 90).
    nelvo::math::Point2<int> name_pos = skin.position(name_path);
    nelvo::math::Point2<int> time_pos = skin.position(time_path);
    const nelvo::math::Point2<int> name_step = skin.offset(name_path);
    const nelvo::math::Point2<int> time_step = skin.offset(time_path);
    auto add_spot = [&](const std::string& path, const std::u16string& text, const nelvo::math::Point2<int>& at) {
        auto spot = std::make_shared<nelvo::brisko::StringSpot>();
        spot->set_font(skin.font_at(path + "/font"));
        spot->set_color(skin.color(path));
        spot->set_text(text);
        spot->set_position(at);
        // Measured from the spot itself, so the font and the text have to be set before this.
        spot->set_dimensions(spot->text_size());
        m_spots.push_back(std::move(spot));
    };
    for (const core::ResultEntry& row : rows) {
        // Only times are listed; a row of another kind leaves no gap.
        const auto* time = dynamic_cast<const core::PlayResult*>(row.result.get());
        if (!time)
            continue;
        add_spot(name_path, nelvo::widen(row.name), name_pos);
        add_spot(time_path, play_time_text(std::uint32_t(time->value())), time_pos);
        name_pos.x += name_step.x;
        name_pos.y += name_step.y;
        time_pos.x += time_step.x;
        time_pos.y += time_step.y;
    }
}

void BestResultsScreen::on_escape() { system()->pop_screen(); }

void BestResultsScreen::on_clear()
{
    SessionControllerBase* controller = session_controller();
    if (!controller)
        return;
    ConfirmRemoveResultsScreen* confirm = controller->confirm_remove_results_screen();
    // Captures the controller, which owns the confirmation, and not this screen. The session is
    // looked up when the button is pressed, so the current one is cleared.
    confirm->set_on_button([controller] {
        if (auto* session = dynamic_cast<core::SingleSession*>(controller->session()))
            session->clear_best_results();
    });
    system()->push_modal_screen(confirm);
}

void BestResultsScreen::on_screen_control_draw(Vivra::Graphics* g)
{
    for (const auto& spot : m_spots)
        spot->paint(g);
}

} // namespace nelvo::brannoc::gui
