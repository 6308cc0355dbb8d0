#pragma once
// A level's button on the campaign map. Its pictures come from two files
// named after the level's button id, a normal one and a glowing one shown
// while the pointer is over it. Switched active, it fades in over one
// second; its state sounds play only while active, and the press and
// pointer-enter sounds only once the fade is complete. The map advances the
// fade (update) and draws the button itself (draw_button).
#include "nelvo/brisko/basic_button.h"

#include <memory>
#include <string>

namespace Vivra {
class Graphics;
}

namespace nelvo::brannoc::gui {

class LevelButton : public nelvo::brisko::BasicButton {
public:
    // {left, top, right, bottom}.
    struct Rect {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
        bool operator==(const Rect& o) const
        {
            return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
        }
    };
    // The common part of r and clip; an empty rectangle (never a negative
    // one) when they do not overlap.
    static Rect intersect_rect(const Rect& r, const Rect& clip);

    LevelButton(Control* parent, const std::string& skin_path, const std::string& image_name);
    ~LevelButton() override;

    void set_active(bool active);
    bool active() const;
    float glow_alpha() const;
    // Advances the fade by dt seconds.
    void update(float dt);
    void draw_button(Vivra::Graphics* g);
    const std::string& image_name() const;

    // The map draws the button.
    void draw(Vivra::Graphics*) override {}
    void on_selected() override;
    void on_deselected() override;
    void on_activated() override;
    void on_deactivated() override;

private:
    struct LevelButtonImpl;
    std::unique_ptr<LevelButtonImpl> m;
};

} // namespace nelvo::brannoc::gui
