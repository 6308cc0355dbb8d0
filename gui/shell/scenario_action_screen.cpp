/*
 * Shows a picture with a line of dialog text and ends the step through one button. The screen's
 * constructor builds the page first and then passes it the dialog's first item. A phrase comes
 * back through the page's handler, which loads the picture and lays out the text. Each draw of the
 * control paints the page, and the button leads to close(), which shares its closing order with
 * the question dialog.
 */
#include "gui/shell/scenario_action_screen.h"

#include "gui/game_app.h"
#include "gui/shell/quest_dialog_screen.h"
#include "gui/screen_system.h"
#include "gui/common/skin_image_loader.h"

#include "engine/images/Image.h"
#include "nelvo/brisko/skin.h"
#include "nelvo/report.h"

namespace nelvo::fenmoor {

namespace quests = nelvo::brisko::quests;

namespace {

const std::string kScenarioActionNode = "menu/scenario-action";

} // namespace

ScenarioActionScreen::DialogPage::DialogPage(ScenarioActionScreen* screen, quests::QuestDialog* dialog,
                                             std::int32_t item_index, std::string image_name)
    : m_image_name(std::move(image_name)), m_screen(screen), m_dialog(dialog), m_item_index(item_index),
      m_next(screen->control(), kScenarioActionNode + "/next"),
      m_images(std::make_shared<nelvo::brannoc::gui::SkinImageLoader>())
{
    // The action captures the screen and not the page, since closing is the screen's work.
    ScenarioActionScreen* owner = m_screen;
    m_next.set_action([owner] { owner->close(); });
    m_next.set_visible(true);
}

ScenarioActionScreen::DialogPage::~DialogPage() = default;

void ScenarioActionScreen::DialogPage::fill_phrase(quests::QuestDialogPhrase* phrase)
{
    try {
        m_shown = m_images.image(m_image_name);
    } catch (...) {
        nelvo::throw_runtime_error(
            {"gui\\scenario_action_screen", 0, "nelvo::fenmoor::ScenarioActionScreen::DialogPage::fill_phrase"},
            ("Can not load image: " + m_image_name).c_str());
    }
    // The spot is given a bare pointer, so m_shown holds the image for as long as the page may
    // paint it.
    m_picture.set_image(m_shown.get());
    m_picture.set_position({0, 0});
    // The size is read back from the spot, so the image must be set before this line.
    m_picture.set_dimensions(m_picture.image_size());

    nelvo::brisko::Skin& skin = *nelvo::brisko::skin();
    m_text.set_font(skin.font("DebugFont"));
    m_text.set_color(Vivra::Color(0, 0, 0, 255));
    m_text.set_position(skin.position(kScenarioActionNode + "/text"));
    m_text.set_dimensions(skin.dimensions(kScenarioActionNode + "/text"));
    m_text.set_text(phrase->m_text);
    m_text.update_size();
}

void ScenarioActionScreen::DialogPage::paint(Vivra::Graphics* g)
{
    m_picture.paint(g);
    m_text.paint(g);
}

ScenarioActionScreen::ScenarioActionScreen(nelvo::brannoc::GameApp* app, quests::QuestHolder* holder,
                                           quests::QuestsEvents* events, const std::string& image_name)
    : BasicScreen(app->game_screen_system(), kScenarioActionNode), m_events(events), m_holder(holder),
      m_dialog(holder->dialog()), m_push_effect(this, app, 0.25f)
{
    // accept_item calls back into the page, so the page has to exist by then. With no dialog the
    // page still stands, and its button can end the step.
    m_page = std::make_shared<DialogPage>(this, m_dialog, 0, image_name);
    if (m_dialog)
        m_dialog->accept_item(*m_page, 0);
}

ScenarioActionScreen::~ScenarioActionScreen() { m_page.reset(); }

void ScenarioActionScreen::close() { close_quest_screen(this, m_holder, m_events, m_on_close); }

void ScenarioActionScreen::on_screen_control_draw(Vivra::Graphics* g)
{
    if (m_page)
        m_page->paint(g);
}

} // namespace nelvo::fenmoor
