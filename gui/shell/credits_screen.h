#pragma once
// The credits picture over the main menu's animated scenery, with one button
// back. The options screen pushes it (not modal) through the session
// controller, which keeps it until it is popped; the scenery lives until the
// screen goes.
#include "gui/common/basic_screen.h"
#include "gui/shell/menu_effects_host.h"

#include "Core/obj_images_cache.h"
#include "nelvo/brisko/image_text_push_button.h"

namespace nelvo::brannoc::gui {

class CreditsScreen : public BasicScreen {
public:
    explicit CreditsScreen(ScreenSystem* system);
    ~CreditsScreen() override;

    MainMenuEffects* effects() const { return m_effects.effects(); }
    nelvo::brisko::ImageTextPushButton& ok_button() { return m_ok_button; }

protected:
    void on_calculate() override;
    // Pops this screen; also the OK button's action.
    void on_escape() override;
    // The scenery, then the credits picture, then the title over both.
    void on_screen_control_draw(Vivra::Graphics* g) override;

private:
    nelvo::brisko::ImageTextPushButton m_ok_button;
    core::ObjImagesCache m_images;
    MenuEffectsHost m_effects;
};

} // namespace nelvo::brannoc::gui
