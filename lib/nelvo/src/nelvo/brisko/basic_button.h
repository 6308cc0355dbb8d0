#pragma once
// The toolkit's button behaviour: hover ("active"), press ("selected"), a
// click action run when a press is released over the button, an optional
// input mask from the skin and sounds for the four state changes.
//
//     nelvo::brisko::ImagePushButton ok(root, "menu/options/ok");
//     ok.set_action([this] { close(); });
//
// The skin at the button's name may hold an image resource name +
// "/input_mask" (only its pixels with non-zero alpha are clickable) and a
// sound path ("path" at name + "/sound"); "%state%" in the path becomes
// "selected", "deselected", "activated" or "deactivated".
//
// A release runs the action only when the press began on this button and
// the pointer is still over it: a press elsewhere, released over the
// button, never clicks it.
#include "nelvo/brisko/control.h"

#include <functional>
#include <memory>
#include <string>

namespace nelvo::brisko {

// The look a push button shows, after its latest state change.
enum class ButtonLook { normal, active, selected, disabled };

class BasicButton : public Control {
public:
    BasicButton(Control* parent, const std::string& name);
    ~BasicButton() override;

    void set_action(std::function<void()> action);
    void set_sound_path(const std::string& path);
    bool is_selected() const;
    bool is_active() const;

    // The control's tooltip, only while the pointer is over the button.
    std::shared_ptr<Control> tooltip() const override;
    // Every pointer event.
    EventResult accepts_event(events::Event* event) override;
    EventResult handle_event(events::Event* event) override;

    // Each plays its state sound.
    virtual void on_selected();
    virtual void on_deselected();
    virtual void on_activated();
    virtual void on_deactivated();

protected:
    // The push buttons' look: selected after a press; after a release active
    // while the pointer is over the button, else normal; after the pointer
    // came, selected while pressed, else active; normal after it left.
    // Each state change also marks the button for redraw.
    ButtonLook current_look() const;

private:
    void state_changed(const char* state, ButtonLook look);

    struct Impl;
    std::unique_ptr<Impl> m;
};

} // namespace nelvo::brisko
