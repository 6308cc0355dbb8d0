// The quest dialog and scenario screens over the demo content, with dialogs
// built in the test and an events object that records the actions run and
// answers the conditions it is told to: the pages' buttons, the answer keys
// and their order against the actions, the chain of pages, the closing
// order, and the errors of missing pictures.
#include "gui/shell/quest_dialog_screen.h"
#include "gui/shell/scenario_action_screen.h"

#include "Core/quests.h"
#include "nelvo/codepage.h"
#include "support/game_app_fixture.h"
#include "support/log_capture.h"
#include "support/screen_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace quest_screens_test {

namespace {

namespace gui = nelvo::brannoc::gui;
namespace quests = nelvo::brisko::quests;
using nelvo::fenmoor::QuestDialogScreen;
using nelvo::fenmoor::ScenarioActionScreen;

// Builds a command with just a name and an id. The tests use names that end up in the
// unknown_action() and unknown_condition() handlers below, where the id alone tells one command
// from another.
quests::QuestCommand command(const std::string& name, const std::string& id)
{
    quests::QuestCommand c;
    c.m_name = name;
    c.m_attributes["id"] = id;
    return c;
}

// Actions of no known name reach unknown_action; conditions of no known name
// hold when their id is in the open set.
class RecordingEvents : public quests::QuestsEvents {
public:
    // Only a reference to the log is held, so the log must outlive this object. Sharing it puts
    // actions, keys and closing into one sequence whose order can be checked.
    explicit RecordingEvents(std::vector<std::string>& log) : m_log(log) {}
    void unknown_action(const quests::QuestCommand& action) override
    {
        // at() throws when a command carries no id, so a badly built command does not slip into
        // the log as an empty entry.
        m_log.push_back("action " + action.m_attributes.at("id"));
    }
    bool unknown_condition(const quests::QuestCommand& condition) override
    {
        return open.count(condition.m_attributes.at("id")) != 0;
    }
    // Empty at first, so such a condition fails until a test inserts its id.
    std::set<std::string> open;

private:
    std::vector<std::string>& m_log;
};

// Fixture that builds dialogs in memory and watches them through one log. A test fills the
// holder's dialog with the add_ helpers, makes a screen over it, and then steps through the page
// directly or shows the screen and clicks. Actions, answer keys and the close callback all write
// to the log, so one comparison proves both what happened and in which order. The dialog has to be
// filled before the screen is made, since the first page is built with it.
class QuestScreens : public testing_support::GameAppStart {
protected:
    void SetUp() override
    {
        start_to_main_menu();
        holder.m_name = "talk";
        holder.m_dialog = std::make_shared<quests::QuestDialog>();
        // The holder's own action leaves "action holder" in the log, the sign that the dialog as a
        // whole has ended and not just a page of it.
        holder.m_actions.push_back(command("run", "holder"));
    }

    quests::QuestDialog& dialog() { return *holder.m_dialog; }
    void add_phrase(quests::QuestDialog& to, const std::string& talker, const std::u16string& text)
    {
        auto phrase = std::make_shared<quests::QuestDialogPhrase>();
        phrase->m_talker = talker;
        phrase->m_text = text;
        // An item is a pair of phrase and question with one side set and the other null.
        to.m_items.push_back({phrase, nullptr});
    }
    std::shared_ptr<quests::QuestDialogQuestion> add_question(quests::QuestDialog& to, const std::string& talker,
                                                             const std::u16string& text)
    {
        auto question = std::make_shared<quests::QuestDialogQuestion>();
        // The link to the holder gives the question its name: the keys checked below begin with
        // "talk", the holder's m_name.
        question->m_holder = &holder;
        question->m_phrase.m_talker = talker;
        question->m_phrase.m_text = text;
        to.m_items.push_back({nullptr, question});
        return question;
    }
    quests::QuestDialogAnswer* add_answer(quests::QuestDialogQuestion& question, const std::u16string& text)
    {
        auto answer = std::make_shared<quests::QuestDialogAnswer>();
        answer->m_question = &question;
        answer->m_text = text;
        question.m_answers.push_back(answer);
        // The pointer does not own the answer. It stays valid while the question keeps the answer
        // in its list.
        return answer.get();
    }

    std::shared_ptr<QuestDialogScreen> make_dialog()
    {
        // Takes the place of whatever would store the answer keys, and writes them to the shared
        // log.
        auto screen = std::make_shared<QuestDialogScreen>(app.get(), &holder, &events,
                                                          [this](const std::string& key) { log.push_back("key " + key); });
        // Looks at the screen system's queue at the moment of closing: "closed+popped" means that
        // something, the pop, was already queued when the callback ran, and "closed" that nothing
        // was.
        screen->set_on_close([this] { log.push_back(system()->actions_empty() ? "closed" : "closed+popped"); });
        return screen;
    }
    // Pushes the screen and runs frames until its fade is over.
    void show(const std::shared_ptr<gui::BasicScreen>& screen)
    {
        controller().push_modal_screen(screen);
        until_shown();
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(system()->top_screen(), screen.get());
    }
    void click(nelvo::brisko::Control& button)
    {
        const auto at = button.screen_position();
        const auto size = button.dimensions();
        // The button's centre in screen coordinates, packed into one value shared by the three
        // input events that make up the click. The screen must already be shown, or the events
        // would not reach the button.
        const std::int32_t point = testing_support::pack_point(at.x + size.width / 2, at.y + size.height / 2);
        system()->dispatch_input(512, 0, point);
        system()->dispatch_input(513, 1, point);
        system()->dispatch_input(514, 0, point);
    }
    static int visible_buttons(const QuestDialogScreen::DialogPage& page)
    {
        int count = 0;
        // Goes by visibility and not by the size of the list, so a hidden button is not counted.
        for (const auto& button : page.buttons())
            count += button->is_visible() ? 1 : 0;
        return count;
    }

    quests::QuestHolder holder;
    std::vector<std::string> log;
    // Declared after log because it is built with a reference to it; members are constructed in
    // the order of their declaration.
    RecordingEvents events{log};
};

TEST_F(QuestScreens, OnePhraseShowsNoPagingAndItsOkRunsTheActionsThenPopsThenCloses)
{
    add_phrase(dialog(), "keeper", u"Welcome");
    auto screen = make_dialog();
    QuestDialogScreen::DialogPage& page = *screen->root_page();
    // With a single item there is nowhere to page to, so the paging buttons are hidden and not
    // merely disabled.
    EXPECT_FALSE(page.next_button().is_visible());
    EXPECT_FALSE(page.prev_button().is_visible());
    ASSERT_EQ(page.buttons().size(), 1u);
    EXPECT_TRUE(page.buttons()[0]->is_visible());
    EXPECT_EQ(page.text().text(), u"Welcome");
    EXPECT_EQ(page.portrait().image_size().width, 160);

    show(screen);
    // Escape and Enter do nothing on the dialog.
    key(0x1B);
    key(0x0D);
    frame();
    EXPECT_EQ(system()->top_screen(), screen.get());
    EXPECT_TRUE(log.empty());

    click(*page.buttons()[0]);
    // The order is the point here: the holder's actions run first, then the pop is queued, and the
    // close callback comes last.
    EXPECT_EQ(log, (std::vector<std::string>{"action holder", "closed+popped"}));
    // The pop was only queued during the click; this frame carries it out and uncovers the menu.
    frame();
    EXPECT_EQ(system()->top_screen(), controller().main_menu_slot());
}

TEST_F(QuestScreens, PagingEnablesPrevAndNextByTheItemAndShowsOkOnTheLastPhraseOnly)
{
    add_phrase(dialog(), "keeper", u"One");
    add_phrase(dialog(), "anna", u"Two");
    add_phrase(dialog(), "keeper", u"Three");
    auto screen = make_dialog();
    QuestDialogScreen::DialogPage& page = *screen->root_page();
    // Packs the page's state into three digits: Prev enabled, Next enabled, number of visible
    // buttons. "010" is the first phrase, "110" one in the middle and "101" the last, where OK
    // appears.
    const auto state = [&] {
        return std::to_string(page.prev_button().is_enabled()) + std::to_string(page.next_button().is_enabled()) +
               std::to_string(visible_buttons(page));
    };
    EXPECT_TRUE(page.next_button().is_visible());
    EXPECT_EQ(state(), "010");
    page.next_item();
    EXPECT_EQ(state(), "110");
    EXPECT_EQ(page.text().text(), u"Two");
    page.next_item();
    EXPECT_EQ(state(), "101");
    // Going back from the last phrase must take OK away again, not only change the text.
    page.prev_item();
    EXPECT_EQ(state(), "110");
    EXPECT_EQ(page.text().text(), u"Two");
}

TEST_F(QuestScreens, FollowUpOpensAChildAndItsEndReturnsToTheQuestionJudgedAgain)
{
    auto question = add_question(dialog(), "anna", u"Which way?");
    quests::QuestDialogAnswer* left = add_answer(*question, u"Left");
    left->m_actions.push_back(command("run", "left"));
    // A dialog of its own makes this an answer with a follow-up: choosing it opens a child page
    // instead of ending the dialog.
    left->m_dialog = std::make_shared<quests::QuestDialog>();
    auto back = add_question(*left->m_dialog, "keeper", u"Go back?");
    quests::QuestDialogAnswer* yes = add_answer(*back, u"Yes");
    yes->m_actions.push_back(command("run", "yes"));
    quests::QuestDialogAnswer* right = add_answer(*question, u"Right");
    right->m_conditions.push_back(command("has", "lamp"));

    auto screen = make_dialog();
    QuestDialogScreen::DialogPage& root = *screen->root_page();
    // "lamp" is not in the open set yet, so Right gets no button.
    ASSERT_EQ(root.buttons().size(), 1u);
    EXPECT_EQ(root.buttons()[0]->text(), u"Left");

    root.on_answer(left);
    // The key comes before the answer's own actions.
    EXPECT_EQ(log, (std::vector<std::string>{"key talk-0", "action left"}));
    EXPECT_FALSE(root.text().is_visible());
    EXPECT_FALSE(root.portrait().is_visible());
    // The parent page is emptied from view while its child is open, but it stays alive, since the
    // child returns to it.
    EXPECT_EQ(visible_buttons(root), 0);
    QuestDialogScreen::DialogPage* child = root.child();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->parent(), &root);
    EXPECT_EQ(child->text().text(), u"Go back?");
    EXPECT_EQ(visible_buttons(*child), 1);

    // Opened while the child is showing, so Right can appear only if the conditions are judged
    // again on the return.
    events.open.insert("lamp");
    log.clear();
    child->on_answer(yes);
    // The index is counted within the child's own question, where Yes is first, hence 0 again. No
    // "action holder" follows, because ending a child does not end the dialog.
    EXPECT_EQ(log, (std::vector<std::string>{"key talk-0", "action yes"}));
    EXPECT_FALSE(child->text().is_visible());
    EXPECT_TRUE(root.text().is_visible());
    ASSERT_EQ(visible_buttons(root), 2);
    EXPECT_EQ(root.buttons()[1]->text(), u"Right");

    // An answer without follow-up on the first page closes the dialog.
    log.clear();
    root.on_answer(right);
    // Right is the second answer, so its key ends in 1. It has no actions of its own, and the
    // holder's follow directly.
    EXPECT_EQ(log, (std::vector<std::string>{"key talk-1", "action holder", "closed+popped"}));
}

TEST_F(QuestScreens, TheKeyIndexCountsAllAnswersFromTheBack)
{
    auto question = add_question(dialog(), "anna", u"Pick");
    add_answer(*question, u"A")->m_conditions.push_back(command("has", "never"));
    add_answer(*question, u"B")->m_conditions.push_back(command("has", "never"));
    quests::QuestDialogAnswer* c = add_answer(*question, u"C");
    // The same answer twice: the search from the back finds the later place.
    question->m_answers.push_back(question->m_answers.back());

    auto screen = make_dialog();
    // A and B fail their conditions and get no button, while C stands in the list twice and gets
    // two.
    ASSERT_EQ(screen->root_page()->buttons().size(), 2u);
    screen->root_page()->on_answer(c);
    // The list is A, B, C, C. Hidden answers count as well, and the later C is found first, so the
    // index is 3; counting buttons would have given 0 or 1.
    EXPECT_EQ(log.front(), "key talk-3");
}

TEST_F(QuestScreens, AQuestionsTextSitsInTheTalkTableWhileAPhraseKeepsItsSkinPlace)
{
    add_phrase(dialog(), "keeper", u"Hello");
    auto question = add_question(dialog(), "anna", u"Ready?");
    add_answer(*question, u"Yes");
    auto screen = make_dialog();
    QuestDialogScreen::DialogPage& page = *screen->root_page();
    // The demo skin: the text at (260, 100); the table's origin there too,
    // with 4 pixels of padding round the "text" cell.
    EXPECT_EQ(page.text().position(), (nelvo::math::Point2<int>{260, 100}));
    // Moves from the phrase to the question on the same page, so the text has to be placed anew.
    page.next_item();
    EXPECT_EQ(page.text().position(), (nelvo::math::Point2<int>{264, 104}));
    // The answers start at the skin's "answers" place.
    ASSERT_EQ(page.buttons().size(), 1u);
    EXPECT_EQ(page.buttons()[0]->position(), (nelvo::math::Point2<int>{160, 330}));
}

TEST_F(QuestScreens, MissingPortraitsRaiseThePhrasesOwnErrorAndTheSkinsForAQuestion)
{
    add_phrase(dialog(), "nobody", u"Hi");
    try {
        make_dialog();
        // Reached only if no exception came. It records a failure and goes on, so the test still
        // runs its second half.
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Can not get resource: root/quests/talkers/nobody");
    }
    // The phrase is removed so that the question becomes the first item, the one the page loads
    // when it is built.
    dialog().m_items.clear();
    add_answer(*add_question(dialog(), "nobody", u"Hi?"), u"Yes");
    try {
        make_dialog();
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        // Only a part is compared, as the message may hold more around it; the phrase's error
        // above has to match as a whole.
        EXPECT_NE(std::string(e.what()).find("Image resource not found: root/quests/talkers/nobody"),
                  std::string::npos)
            << e.what();
    }
}

TEST_F(QuestScreens, ALastQuestionWithoutActiveAnswersOffersOk)
{
    // The capture starts before the screen is made, so a message written while building or paging
    // is caught.
    testing_support::LogCapture capture(state.program / "capture.log");
    add_phrase(dialog(), "keeper", u"Hello");
    // The id "no" is never put into the open set, so the only answer stays unavailable and the
    // player would have no button to leave by.
    add_answer(*add_question(dialog(), "anna", u"Well?"), u"Never")->m_conditions.push_back(command("has", "no"));
    auto screen = make_dialog();
    QuestDialogScreen::DialogPage& page = *screen->root_page();
    page.next_item();
    ASSERT_EQ(visible_buttons(page), 1);
    EXPECT_EQ(page.buttons()[0]->text(), nelvo::brisko::skin()->text("menu/buttons/ok"));
    // The log entry must name the quest holder, "talk", so that the author of the content can find
    // the dead end.
    EXPECT_NE(capture.text().find("sub-quest 'talk'"), std::string::npos) << capture.text();
    show(screen);
    click(*page.buttons()[0]);
    // The substitute OK ends the dialog like an ordinary one. No key is logged, since no answer
    // was given.
    EXPECT_EQ(log, (std::vector<std::string>{"action holder", "closed+popped"}));
}

// The scenario screen ------------------------------------------------------------------

class ScenarioScreen : public QuestScreens {
protected:
    // Unlike make_dialog() this passes no key callback: the scenario screen has no answers to
    // record.
    std::shared_ptr<ScenarioActionScreen> make_scene(const std::string& image)
    {
        auto screen = std::make_shared<ScenarioActionScreen>(app.get(), &holder, &events, image);
        screen->set_on_close([this] { log.push_back(system()->actions_empty() ? "closed" : "closed+popped"); });
        return screen;
    }
};

TEST_F(ScenarioScreen, ShowsTheFirstPhraseOverThePictureAndNextCloses)
{
    add_phrase(dialog(), "keeper", u"The bridge");
    // The second phrase is there to prove that Next does not page on: one click closes the screen.
    add_phrase(dialog(), "anna", u"Never shown");
    auto screen = make_scene("data/gui/scenario/bridge.png");
    ScenarioActionScreen::DialogPage& page = *screen->page();
    EXPECT_EQ(page.text().text(), u"The bridge");
    // The picture's size shows that the file was really loaded; the next test uses a width of 0 as
    // the sign of an empty one.
    EXPECT_EQ(page.picture().image_size().width, 800);
    EXPECT_EQ(page.picture().position(), (nelvo::math::Point2<int>{0, 0}));

    show(screen);
    // Both keys have to leave the screen open; if either closed it, the check after the frame
    // would fail.
    key(0x1B);
    key(0x0D);
    frame();
    EXPECT_EQ(system()->top_screen(), screen.get());
    click(page.next_button());
    EXPECT_EQ(log, (std::vector<std::string>{"action holder", "closed+popped"}));
}

TEST_F(ScenarioScreen, AQuestionFirstShowsOnlyNextAndAnUnloadablePictureStaysEmpty)
{
    add_answer(*add_question(dialog(), "anna", u"Hidden?"), u"Yes");
    auto asked = make_scene("data/gui/scenario/bridge.png");
    EXPECT_TRUE(asked->page()->text().text().empty());
    // The same file loads with a width of 800 in the test above, so the empty picture here comes
    // from the question standing first.
    EXPECT_EQ(asked->page()->picture().image_size().width, 0);
    EXPECT_TRUE(asked->page()->next_button().is_visible());

    dialog().m_items.clear();
    add_phrase(dialog(), "keeper", u"Dark");
    auto missing = make_scene("data/gui/scenario/missing.png");
    // A picture that cannot be loaded does not stop the screen from being made: nothing is thrown,
    // the picture stays empty and the phrase still appears.
    EXPECT_EQ(missing->page()->picture().image_size().width, 0);
    EXPECT_EQ(missing->page()->text().text(), u"Dark");
}

} // namespace

} // namespace quest_screens_test
