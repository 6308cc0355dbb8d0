#pragma once
// Buttons drawn from image resources at the button's own skin path:
// ImagePushButton from four (name + "/normal", "/active", "/selected",
// "/disabled"), ImageCheckButton from eight (the same and "/checked-normal"
// to "/checked-disabled"). A check button toggles on every release of a
// press that began on it, also outside, and reports the new state; its click
// action still needs the release over the button.
//
//     nelvo::brisko::ImageCheckButton sound(root, "menu/options/sound");
//     sound.set_on_change([](bool on) { options().sound = on; });
#include "nelvo/brisko/basic_button.h"

#include <functional>
#include <memory>
#include <string>

namespace Vivra {
class MemoryImage;
}

namespace nelvo::brisko {

class ImagePushButton : public BasicButton {
public:
    ImagePushButton(Control* parent, const std::string& name);
    ~ImagePushButton() override;

    bool is_layout_editable() const override { return true; }
    // The look's image (the disabled one while disabled) scaled to the button.
    void draw(Vivra::Graphics* g) override;

private:
    Vivra::MemoryImage* m_images[4];
};

class ImageCheckButton : public BasicButton {
public:
    ImageCheckButton(Control* parent, const std::string& name);
    ~ImageCheckButton() override;

    bool is_checked() const;
    // Stores the state and reports it; the current state changes nothing.
    void set_checked(bool checked);
    void set_on_change(std::function<void(bool checked)> on_change);

    // The image of the state, unscaled.
    void draw(Vivra::Graphics* g) override;
    void on_selected() override;
    // Also toggles the check.
    void on_deselected() override;
    void on_activated() override;
    void on_deactivated() override;

private:
    Vivra::MemoryImage* state_image() const;
    void update_image();

    struct Impl;
    std::unique_ptr<Impl> m;
};

} // namespace nelvo::brisko
