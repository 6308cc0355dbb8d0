/*
 * Shows a quest's dialog as pages of talker portrait, text and buttons. A page moves through the
 * items of one dialog by giving itself and an index to accept_item, and fill_phrase or
 * fill_question lays the item out. An answer with a dialog of its own hides the page and opens a
 * child page; an answer without one returns to the parent page, or closes the screen from the root
 * page. Closing goes through close_quest_screen, which runs the holder's actions, pops the screen
 * and then calls the owner back. After each accept_item, update_buttons has to run to bring the
 * paging buttons in line with the new index.
 */
#include "gui/shell/quest_dialog_screen.h"

#include "gui/game_app.h"
#include "gui/screen_system.h"

#include "nelvo/brisko/skin.h"
#include "engine/images/MemoryImage.h"
#include "nelvo/brisko/xml_node_reader.h"
#include "nelvo/log.h"
#include "nelvo/report.h"

#include <string>

namespace nelvo::fenmoor {

namespace quests = nelvo::brisko::quests;

namespace {

const std::string kQuestDialogNode = "menu/quest_dialog";
// Ends in a slash because the talker's name is appended directly: "elder" gives
// "root/quests/talkers/elder".
const std::string kTalkers = "root/quests/talkers/";

// A skin must be loaded before a page is filled, since the pointer is dereferenced as it is.
nelvo::brisko::Skin& quest_main_skin() { return *nelvo::brisko::skin(); }

} // namespace

// The order matters: the holder's actions have run before on_close is called, and the pop comes
// before it too, so that a screen pushed by the callback is not the one popped. The actions are
// skipped when holder or events is null; screen must not be null.
void close_quest_screen(nelvo::brannoc::gui::BasicScreen* screen, quests::QuestHolder* holder,
                        quests::QuestsEvents* events, const std::function<void()>& on_close)
{
    if (holder && events)
        holder->run_actions(*events);
    screen->screen_system()->pop_screen();
    if (on_close) {
        // The callback may replace the screen that holds it.
        const std::function<void()> run = on_close;
        run();
    }
}

// The page ------------------------------------------------------------------

QuestDialogScreen::DialogPage::DialogPage(QuestDialogScreen* screen, quests::QuestDialog* dialog,
                                          std::int32_t item_index, DialogPage* parent)
    : m_parent(parent), m_screen(screen), m_dialog(dialog), m_item_index(item_index),
      m_next(screen->control(), kQuestDialogNode + "/next"), m_prev(screen->control(), kQuestDialogNode + "/prev")
{
    // The constructor shows no item yet: whoever makes a page calls accept_item and then
    // update_buttons on it.
    m_next.set_action([this] { next_item(); });
    m_prev.set_action([this] { prev_item(); });
}

QuestDialogScreen::DialogPage::~DialogPage() = default;

int QuestDialogScreen::DialogPage::num_items() const { return m_dialog ? m_dialog->num_items() : 0; }

// With 3 items index 2 is the last. Without a dialog there are 0 items, and index 0 does not count
// as the last.
bool QuestDialogScreen::DialogPage::is_last_item() const { return m_item_index + 1 == num_items(); }

void QuestDialogScreen::DialogPage::update_buttons()
{
    // A sub-quest without a dialog has nothing to page through either.
    if (num_items() <= 1) {
        m_next.hide();
        m_prev.hide();
    }
    m_prev.set_enabled(m_item_index > 0);
    m_next.set_enabled(m_item_index + 1 < num_items());
}

void QuestDialogScreen::DialogPage::next_item()
{
    if (!m_dialog)
        return;
    // The index moves first because filling the item asks is_last_item. It is not checked against
    // the range here; update_buttons keeps it inside by disabling the button at either end.
    ++m_item_index;
    m_dialog->accept_item(*this, m_item_index);
    update_buttons();
}

void QuestDialogScreen::DialogPage::prev_item()
{
    if (!m_dialog)
        return;
    --m_item_index;
    m_dialog->accept_item(*this, m_item_index);
    update_buttons();
}

void QuestDialogScreen::DialogPage::fill_talker(const std::string& talker, const std::u16string& text,
                                                bool phrase_error)
{
    nelvo::brisko::Skin& skin = quest_main_skin();
    const std::string portrait = kTalkers + talker;
    // With phrase_error set, a failed load is reported as an error naming the portrait's node;
    // otherwise the skin's own exception passes through unchanged.
    if (phrase_error) {
        Vivra::MemoryImage* image = nullptr;
        try {
            image = skin.image(portrait);
        } catch (...) {
            nelvo::throw_runtime_error(
                {"gui\\quest_dialog_screen", 0, "nelvo::fenmoor::QuestDialogScreen::DialogPage::fill_phrase"},
                ("Can not get resource: " + portrait).c_str());
        }
        m_portrait.set_image(image);
    } else {
        m_portrait.set_image(skin.image(portrait));
    }
    // Taken from the image, so the image must be set first.
    m_portrait.set_dimensions(m_portrait.image_size());
    m_portrait.set_position(skin.position(kQuestDialogNode + "/talker"));

    m_text.set_font(skin.font("root/quests/font"));
    m_text.set_color(skin.color(kQuestDialogNode + "/text"));
    m_text.set_dimensions(skin.dimensions(kQuestDialogNode + "/text"));
    m_text.set_text(text);
    // Runs once font, width and text are all set, as the size depends on each of them.
    m_text.update_size();
    m_text.set_position(skin.position(kQuestDialogNode + "/text"));
}

std::shared_ptr<nelvo::brisko::ImageTextPushButton> QuestDialogScreen::DialogPage::add_ok_button()
{
    auto ok = std::make_shared<nelvo::brisko::ImageTextPushButton>(m_screen->control(), kQuestDialogNode + "/ok");
    ok->set_text(quest_main_skin().text("menu/buttons/ok"));
    QuestDialogScreen* screen = m_screen;
    // Captures the screen and not the page, as closing concerns the whole dialog however deep the
    // page is.
    ok->set_action([screen] { screen->close(); });
    const nelvo::math::Point2<int> line = quest_main_skin().position(kQuestDialogNode + "/buttons_down_line");
    const auto size = ok->dimensions();
    // The skin gives the point where the middle of the button's lower edge goes: with the line at
    // (400, 560) and a button of 120 by 40, the corner is (340, 520).
    ok->set_position({line.x - size.width / 2, line.y - size.height});
    m_buttons.push_back(ok);
    return ok;
}

void QuestDialogScreen::DialogPage::fill_phrase(quests::QuestDialogPhrase* phrase)
{
    fill_talker(phrase->m_talker, phrase->m_text, true);
    m_buttons.clear();
    nelvo::brisko::xml::XmlNodeReader table(nelvo::brisko::skin_file(), kQuestDialogNode + "/talk_table");
    // OK is made for every phrase but shown on the last one only, so the player has to page
    // through to the end. It is appended to m_buttons, which is why the old buttons are cleared
    // first.
    add_ok_button()->set_visible(is_last_item());
    table.layout();
}

void QuestDialogScreen::DialogPage::fill_question(quests::QuestDialogQuestion* question)
{
    fill_talker(question->m_phrase.m_talker, question->m_phrase.m_text, false);
    nelvo::brisko::xml::XmlNodeReader table(nelvo::brisko::skin_file(), kQuestDialogNode + "/talk_table");
    table.set_cell(&m_text, "text");
    m_buttons.clear();
    nelvo::brisko::Skin& skin = quest_main_skin();
    nelvo::math::Point2<int> at = skin.position(kQuestDialogNode + "/answers");
    const nelvo::math::Point2<int> step = skin.offset(kQuestDialogNode + "/answers");
    for (int i = 0; i < question->num_answers(); ++i) {
        const quests::QuestDialogAnswer* answer = question->answer(i);
        // A skipped answer does not advance the position, so no gap is left: from y 300 with a
        // step of 30, active answers 0 and 2 land at 300 and 330.
        if (!answer->is_active(*m_screen->events()))
            continue;
        auto button =
            std::make_shared<nelvo::brisko::ImageTextPushButton>(m_screen->control(), kQuestDialogNode + "/answer");
        button->set_text(answer->m_text);
        // The answer is held as a plain pointer, so the quest data must outlive the buttons.
        button->set_action([this, answer] { on_answer(answer); });
        button->set_position(at);
        at.x += step.x;
        at.y += step.y;
        m_buttons.push_back(std::move(button));
    }
    // With no answer to choose, the last item would leave no way out of the
    // dialog: it closes like a phrase.
    if (m_buttons.empty() && is_last_item()) {
        nelvo::log_error << "The last question of the dialog of sub-quest '"
                         << (question->m_holder ? question->m_holder->m_name : std::string())
                         << "' has no active answer; it closes with OK" << std::endl;
        add_ok_button();
    }
    table.layout();
}

void QuestDialogScreen::DialogPage::on_answer(const quests::QuestDialogAnswer* answer)
{
    const quests::QuestDialogQuestion* question = answer->m_question;
    const std::string holder_name = question && question->m_holder ? question->m_holder->m_name : std::string();
    const int index = question ? question->index_of_answer(answer) : -1;
    // The key joins the sub-quest's name and the answer's index in its question, such as "well-1".
    // It is reported before the actions run.
    m_screen->report_answer_key(holder_name + "-" + std::to_string(index));
    answer->run_actions(*m_screen->events());
    if (answer->m_dialog) {
        hide_page();
        // Replaces the child left from an earlier answer, if there is one. The new page starts at
        // item 0 with this page as its parent.
        m_child = std::make_shared<DialogPage>(m_screen, answer->m_dialog.get(), 0, this);
        answer->m_dialog->accept_item(*m_child, 0);
        m_child->update_buttons();
    } else if (m_parent) {
        DialogPage* parent = m_parent;
        // The child is only hidden and stays owned by its parent: this method is still running on
        // it, called from one of its buttons.
        hide_page();
        parent->show_page();
        // The parent's item is filled again, not just shown, so its answers are tested against the
        // events as the actions above left them.
        parent->m_dialog->accept_item(*parent, parent->m_item_index);
        parent->update_buttons();
    } else {
        m_screen->close();
    }
}

// Hides without destroying, so the page can be shown again later and the button whose action led
// here stays alive.
void QuestDialogScreen::DialogPage::hide_page()
{
    m_next.hide();
    m_prev.hide();
    m_text.hide();
    m_portrait.hide();
    for (const auto& button : m_buttons)
        button->hide();
}

void QuestDialogScreen::DialogPage::show_page()
{
    update_buttons();
    m_text.set_visible(true);
    m_portrait.set_visible(true);
    for (const auto& button : m_buttons)
        button->set_visible(true);
}

void QuestDialogScreen::DialogPage::paint(Vivra::Graphics* g)
{
    // Follows the chain from this page down to the deepest child, so painting the root page covers
    // them all.
    for (DialogPage* page = this; page; page = page->m_child.get()) {
        page->m_portrait.paint(g);
        page->m_text.paint(g);
    }
}

// The screen ----------------------------------------------------------------

QuestDialogScreen::QuestDialogScreen(nelvo::brannoc::GameApp* app, quests::QuestHolder* holder,
                                     quests::QuestsEvents* events, AnswerKeyCallback on_answer_key)
    : BasicScreen(app->game_screen_system(), kQuestDialogNode), m_events(events), m_holder(holder),
      m_dialog(holder->dialog()), m_push_effect(this, app, 0.25f), m_on_answer_key(std::move(on_answer_key))
{
    // A holder without a dialog still gets a page; it has no items, and update_buttons hides its
    // paging buttons. m_events is already set at this point, which filling a question relies on.
    m_root_page = std::make_shared<DialogPage>(this, m_dialog, 0, nullptr);
    if (m_dialog)
        m_dialog->accept_item(*m_root_page, m_root_page->item_index());
    m_root_page->update_buttons();
}

QuestDialogScreen::~QuestDialogScreen()
{
    // The pages' controls go before the root control they hang on.
    m_root_page.reset();
}

void QuestDialogScreen::close() { close_quest_screen(this, m_holder, m_events, m_on_close); }

void QuestDialogScreen::report_answer_key(const std::string& key) const
{
    if (m_on_answer_key)
        m_on_answer_key(key);
}

void QuestDialogScreen::on_screen_control_draw(Vivra::Graphics* g)
{
    if (m_root_page)
        m_root_page->paint(g);
}

} // namespace nelvo::fenmoor
