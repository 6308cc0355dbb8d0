#pragma once
// The story dialog of a campaign level, shown modally over a level used as
// its backdrop: the talker's portrait and text, item by item, and the
// answers of a question as buttons. The dialog data hands each item to a
// page (a phrase or a question); an answer with a follow-up dialog opens a
// child page over the question, an answer without one goes back to the
// parent page (whose question is asked again, its answers judged anew) or,
// on the first page, closes the screen. Every chosen answer is reported as
// the key sub-quest name + "-" + the answer's index, before the answer's
// own actions run.
//
//     auto dialog = std::make_shared<QuestDialogScreen>(app, holder, &events,
//                                                       [player](const std::string& key) { ... });
//     dialog->set_on_close([this] { advance_action(true); });
//     controller->push_modal_screen(dialog);
//
// Escape and Enter do nothing here: the dialog ends through its own buttons.
#include "gui/common/basic_screen.h"
#include "gui/common/push_effects.h"

#include "nelvo/brisko/image_buttons.h"
#include "nelvo/brisko/image_spot.h"
#include "nelvo/brisko/image_text_push_button.h"
#include "nelvo/brisko/text_spot.h"
#include "Core/quests.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace nelvo::brannoc {
class GameApp;
}

namespace nelvo::fenmoor {

class QuestDialogScreen : public nelvo::brannoc::gui::BasicScreen {
public:
    using Callback = std::function<void()>;
    using AnswerKeyCallback = std::function<void(const std::string&)>;

    // One page of the dialog: the item shown and its buttons.
    class DialogPage : public nelvo::brisko::quests::QuestDialogEvents {
    public:
        DialogPage(QuestDialogScreen* screen, nelvo::brisko::quests::QuestDialog* dialog, std::int32_t item_index,
                   DialogPage* parent);
        ~DialogPage() override;

        void on_phrase(nelvo::brisko::quests::QuestDialogPhrase* phrase) override { fill_phrase(phrase); }
        void on_question(nelvo::brisko::quests::QuestDialogQuestion* question) override { fill_question(question); }

        void fill_phrase(nelvo::brisko::quests::QuestDialogPhrase* phrase);
        void fill_question(nelvo::brisko::quests::QuestDialogQuestion* question);
        void on_answer(const nelvo::brisko::quests::QuestDialogAnswer* answer);
        void next_item();
        void prev_item();
        void update_buttons();
        void hide_page();
        void show_page();
        // The portrait and text of this page, then of its child pages.
        void paint(Vivra::Graphics* g);

        DialogPage* parent() const { return m_parent; }
        DialogPage* child() const { return m_child.get(); }
        std::int32_t item_index() const { return m_item_index; }
        const nelvo::brisko::ImageSpot& portrait() const { return m_portrait; }
        const nelvo::brisko::TextSpot& text() const { return m_text; }
        const std::vector<std::shared_ptr<nelvo::brisko::ImageTextPushButton>>& buttons() const { return m_buttons; }
        nelvo::brisko::ImagePushButton& next_button() { return m_next; }
        nelvo::brisko::ImagePushButton& prev_button() { return m_prev; }

    private:
        // Portrait and text of an item; phrase_error turns a missing portrait
        // into this screen's own error.
        void fill_talker(const std::string& talker, const std::u16string& text, bool phrase_error);
        std::shared_ptr<nelvo::brisko::ImageTextPushButton> add_ok_button();
        bool is_last_item() const;
        int num_items() const;

        DialogPage* m_parent;
        std::shared_ptr<DialogPage> m_child;
        QuestDialogScreen* m_screen;
        nelvo::brisko::quests::QuestDialog* m_dialog;
        std::int32_t m_item_index;
        nelvo::brisko::ImageSpot m_portrait;
        nelvo::brisko::TextSpot m_text;
        std::vector<std::shared_ptr<nelvo::brisko::ImageTextPushButton>> m_buttons;
        nelvo::brisko::ImagePushButton m_next;
        nelvo::brisko::ImagePushButton m_prev;
    };

    // The screen system is the application's.
    QuestDialogScreen(nelvo::brannoc::GameApp* app, nelvo::brisko::quests::QuestHolder* holder,
                      nelvo::brisko::quests::QuestsEvents* events, AnswerKeyCallback on_answer_key);
    ~QuestDialogScreen() override;

    // Run after the screen popped itself.
    void set_on_close(Callback callback) { m_on_close = std::move(callback); }
    // The sub-quest's actions, the pop, then the close callback.
    void close();

    DialogPage* root_page() const { return m_root_page.get(); }
    nelvo::brisko::quests::QuestsEvents* events() const { return m_events; }
    nelvo::brisko::quests::QuestHolder* holder() const { return m_holder; }
    void report_answer_key(const std::string& key) const;

protected:
    void on_screen_control_draw(Vivra::Graphics* g) override;
    nelvo::brisko::PushScreenEffect* create_push_effect() override { return &m_push_effect; }

private:
    nelvo::brisko::quests::QuestsEvents* m_events;
    nelvo::brisko::quests::QuestHolder* m_holder;
    nelvo::brisko::quests::QuestDialog* m_dialog;
    std::shared_ptr<DialogPage> m_root_page;
    FaderPushScreenEffect m_push_effect;
    Callback m_on_close;
    AnswerKeyCallback m_on_answer_key;
};

// The closing shared by the dialog screens: the holder's actions with the
// events, the screen's pop, then on_close when it is set.
void close_quest_screen(nelvo::brannoc::gui::BasicScreen* screen, nelvo::brisko::quests::QuestHolder* holder,
                        nelvo::brisko::quests::QuestsEvents* events, const std::function<void()>& on_close);

} // namespace nelvo::fenmoor
