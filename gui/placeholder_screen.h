#pragma once
// A stand-in for a screen whose own class is not written yet: it shows its
// skin node's background and answers nothing. Its result callback is only
// kept, so that whoever opens it can hand one over as to the real screen.
#include "gui/basic_screen.h"

#include <functional>
#include <string>

namespace nelvo::brannoc::gui {

class PlaceholderScreen : public BasicScreen {
public:
    using Callback = std::function<void()>;

    PlaceholderScreen(ScreenSystem* system, const std::string& node);

    void set_result_callback(Callback callback) { m_on_result = std::move(callback); }

private:
    Callback m_on_result;
};

} // namespace nelvo::brannoc::gui
