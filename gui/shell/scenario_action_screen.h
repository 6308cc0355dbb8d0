#pragma once
// One scenario step of a campaign level: a full-screen picture with one line
// of story, the first item of a sub-quest's dialog when it is a phrase (a
// question shows nothing), and a Next button that ends the step.
//
//     auto scene = std::make_shared<ScenarioActionScreen>(app, holder, &events, "data/gui/scenario/bridge.png");
//     scene->set_on_close([this] { advance_action(false); });
//     controller->push_modal_screen(scene);
//
// Escape and Enter do nothing here: only Next ends the step.
#include "gui/common/basic_screen.h"
#include "gui/common/push_effects.h"

#include "Core/obj_images_cache.h"
#include "Core/quests.h"
#include "nelvo/brisko/image_buttons.h"
#include "nelvo/brisko/image_spot.h"
#include "nelvo/brisko/text_spot.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace nelvo::brannoc {
class GameApp;
}

namespace nelvo::fenmoor {

class ScenarioActionScreen : public nelvo::brannoc::gui::BasicScreen {
public:
    using Callback = std::function<void()>;

    // Shows the phrase of the dialog's first item; questions keep the base's
    // empty operation.
    class DialogPage : public nelvo::brisko::quests::QuestDialogEvents {
    public:
        DialogPage(ScenarioActionScreen* screen, nelvo::brisko::quests::QuestDialog* dialog, std::int32_t item_index,
                   std::string image_name);
        ~DialogPage() override;

        void on_phrase(nelvo::brisko::quests::QuestDialogPhrase* phrase) override { fill_phrase(phrase); }
        // The picture (empty when its file cannot be loaded; any error while
        // fetching it becomes "Can not load image: " + the name) and the text.
        void fill_phrase(nelvo::brisko::quests::QuestDialogPhrase* phrase);

        const nelvo::brisko::ImageSpot& picture() const { return m_picture; }
        const nelvo::brisko::TextSpot& text() const { return m_text; }
        nelvo::brisko::ImagePushButton& next_button() { return m_next; }
        void paint(Vivra::Graphics* g);

    private:
        std::string m_image_name;
        ScenarioActionScreen* m_screen;
        // The dialog and item the page shows; the phrases come through
        // on_phrase, so the page itself never reads them.
        [[maybe_unused]] nelvo::brisko::quests::QuestDialog* m_dialog;
        [[maybe_unused]] std::int32_t m_item_index;
        nelvo::brisko::ImageSpot m_picture;
        nelvo::brisko::TextSpot m_text;
        nelvo::brisko::ImagePushButton m_next;
        nelvo::brannoc::core::ObjImagesCache m_images;
        std::shared_ptr<Vivra::Image> m_shown;
    };

    ScenarioActionScreen(nelvo::brannoc::GameApp* app, nelvo::brisko::quests::QuestHolder* holder,
                         nelvo::brisko::quests::QuestsEvents* events, const std::string& image_name);
    ~ScenarioActionScreen() override;

    void set_on_close(Callback callback) { m_on_close = std::move(callback); }
    // The sub-quest's actions, the pop, then the close callback.
    void close();

    DialogPage* page() const { return m_page.get(); }

protected:
    void on_screen_control_draw(Vivra::Graphics* g) override;
    nelvo::brisko::PushScreenEffect* create_push_effect() override { return &m_push_effect; }

private:
    nelvo::brisko::quests::QuestsEvents* m_events;
    nelvo::brisko::quests::QuestHolder* m_holder;
    nelvo::brisko::quests::QuestDialog* m_dialog;
    std::shared_ptr<DialogPage> m_page;
    FaderPushScreenEffect m_push_effect;
    Callback m_on_close;
};

} // namespace nelvo::fenmoor
