#pragma once
// The hall of fame: up to ten rows of player name and play time from the
// session's best-results table, with a button to close it and one to clear
// the table after a confirmation. An empty table is first filled with the
// skin's default rows, so the hall is shown empty only when the skin has
// none. Pushed modally by the main menu and by the campaign's end; the
// session controller builds a new one for each push.
#include "gui/common/basic_screen.h"

#include "nelvo/brisko/image_text_push_button.h"
#include "nelvo/brisko/string_spot.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>

namespace nelvo::brannoc::gui {

class BestResultsScreen : public BasicScreen {
public:
    explicit BestResultsScreen(ScreenSystem* system);
    ~BestResultsScreen() override;

    // Asks to clear the table; a confirmed clear empties it, and the
    // activation that follows the confirmation's pop shows the defaults.
    void on_clear();

    // For tests: the table's texts, name and time of each row in turn.
    const std::list<std::shared_ptr<nelvo::brisko::StringSpot>>& spots() const { return m_spots; }
    nelvo::brisko::ImageTextPushButton& clear_button() { return m_clear_button; }
    nelvo::brisko::ImageTextPushButton& cancel_button() { return m_cancel_button; }

protected:
    // Rebuilds the table's texts every time the screen becomes the top.
    void on_activated() override;
    void on_escape() override;
    void on_screen_control_draw(Vivra::Graphics* g) override;

private:
    nelvo::brisko::ImageTextPushButton m_cancel_button;
    nelvo::brisko::ImageTextPushButton m_clear_button;
    std::list<std::shared_ptr<nelvo::brisko::StringSpot>> m_spots;
};

// Seconds as hours ":" minutes ":" seconds, each of two digits at least:
// 3725 reads "01:02:05", 360000 "100:00:00".
std::u16string play_time_text(std::uint32_t seconds);

} // namespace nelvo::brannoc::gui
