/*
 * Builds a dialog from two skin nodes: the one passed in gives the texts, the text's position and
 * an optional background, and the style root gives the fonts, colours and the title's height. The
 * constructor sets fonts and background size before it calls set_texts, which measures the title
 * and centres it on that size.
 */
#include "gui/common/modal_screen_with_text.h"

#include "gui/common/node_names.h"
#include "nelvo/brisko/skin.h"

#include "engine/images/Image.h"

namespace nelvo::brannoc::gui {

namespace {

nelvo::brisko::Skin& dialog_main_skin()
{
    nelvo::brisko::Skin* skin = nelvo::brisko::skin();
    if (!skin)
        throw std::logic_error("a dialog needs the main skin");
    return *skin;
}

// A free function because its result is an argument of the base class, needed before the members
// exist.
std::string dialog_root(const std::string& node)
{
    return node_dialogs_prefix + dialog_main_skin().string_value(node, "type");
}

} // namespace

ModalScreenWithText::ModalScreenWithText(ScreenSystem* system, const std::string& node)
    : BasicModalScreen(system, dialog_root(node)), m_node(node), m_root(name())
{
    nelvo::brisko::Skin& skin = dialog_main_skin();
    m_title.set_font(skin.font(m_root + "/title/font"));
    m_text.set_font(skin.font(m_root + "/text/font"));
    m_title.set_color(skin.color(m_root + "/title"));
    m_text.set_color(skin.color(m_root + "/text"));
    if (skin.value_exist(node, "background")) {
        m_background = skin.image_file(skin.string_value(node, "background"), true);
        // Without an image the control keeps the background and size the base class gave it.
        if (m_background) {
            control()->set_background(m_background);
            control()->set_dimensions({m_background->Width(), m_background->Height()});
        }
    }
    // Laid out on the control's final size, so the title centres on the
    // dialog's own background.
    set_texts(node);
}

ModalScreenWithText::~ModalScreenWithText() = default;

void ModalScreenWithText::set_texts(const std::string& node)
{
    const nelvo::brisko::Skin& skin = dialog_main_skin();
    m_title.set_text(skin.text(node + "/@title"));
    m_text.set_text(skin.text(node + "/@text"));
    const math::Dimensions2<int> screen = dimensions();
    const math::Dimensions2<int> title = m_title.text_size();
    // Half the spare width goes on the left: a control 400 wide and a title 100 wide give x = 150.
    m_title.set_position({(screen.width - title.width) / 2, skin.position(m_root + "/title").y});
    m_text.set_position(skin.position(node + "/text"));
    m_text.set_centered_lines(1);
    m_text.set_dimensions(screen);
    m_title.set_dimensions(title);
}

void ModalScreenWithText::on_screen_control_draw(Vivra::Graphics* g)
{
    BasicModalScreen::on_screen_control_draw(g);
    m_title.paint(g);
    m_text.paint(g);
}

} // namespace nelvo::brannoc::gui
