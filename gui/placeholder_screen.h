#pragma once
// A stand-in for a screen whose own class is not written yet: it shows its
// skin node's background and does the least its place in the start sequence
// needs. A logo ends on its first frame; a loading screen loads the "Common"
// resources on its first frame, pops itself and completes; a close confirmation answers
// Enter (pop, then the result callback) and Escape (pop, then the close
// callback).
#include "gui/basic_screen.h"

#include <functional>
#include <string>

namespace nelvo::brannoc::gui {

class PlaceholderScreen : public BasicScreen {
public:
    enum class Kind { plain, logo, loading, confirmation };
    using Callback = std::function<void()>;

    PlaceholderScreen(ScreenSystem* system, const std::string& node, Kind kind = Kind::plain);

    Kind kind() const { return m_kind; }
    // The logo's end and the loading's completion.
    void set_on_complete(Callback callback) { m_on_complete = std::move(callback); }
    void set_result_callback(Callback callback) { m_on_result = std::move(callback); }
    void set_close_callback(Callback callback) { m_on_close = std::move(callback); }

protected:
    void on_calculate() override;
    void on_enter() override;
    void on_escape() override;

private:
    void answer(const Callback& callback);

    Kind m_kind;
    bool m_done = false;
    Callback m_on_complete;
    Callback m_on_result;
    Callback m_on_close;
};

} // namespace nelvo::brannoc::gui
