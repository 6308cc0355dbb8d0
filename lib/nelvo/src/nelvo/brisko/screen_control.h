#pragma once
// The root control of a screen: laid out from the skin at the screen's name,
// with an optional background image, taking part in every input dispatch so
// that keys and clicks no control took reach the screen (Escape, Enter,
// background click). A modal screen's root is centred on the design screen.
#include "nelvo/brisko/control.h"

#include <memory>
#include <string>

namespace Vivra {
class Image;
}

namespace nelvo::brisko {

class BasicScreen;

class ScreenControl : public Control {
public:
    // The background: the skin's name + "/background-image" when it names a
    // path, else the image resource name + "/background" (none when
    // missing). A 0 × 0 control takes the background's size.
    ScreenControl(const std::string& name, BasicScreen* screen);
    // Leaves the widget manager when attached there.
    ~ScreenControl() override;

    BasicScreen* screen() const { return m_screen; }
    Vivra::Image* background() const { return m_background.get(); }
    void set_background(std::shared_ptr<Vivra::Image> image);
    bool is_modal() const { return m_modal; }
    // True centres the control on the design screen.
    void set_modal(bool modal);

    EventResult accepts_event(events::Event* e) override;
    EventResult handle_event(events::Event* e) override;
    void draw(Vivra::Graphics* g) override;
    void on_mouse_move(int x, int y) override;

private:
    BasicScreen* m_screen;
    std::shared_ptr<Vivra::Image> m_background;
    bool m_modal = false;
};

} // namespace nelvo::brisko
