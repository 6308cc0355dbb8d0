#pragma once
// A modal dialog with a title and a text from the skin, on the background of
// its dialog style. The node names the style ("type": the skin name becomes
// "menu/dialogs/" + type, whose "/title" and "/text" give the fonts and
// colours) and the texts (node + "/@title", node + "/@text"); the text's
// position is the node's own ("/text").
//
//     class QuitScreen : public ModalScreenWithText {
//     public:
//         explicit QuitScreen(ScreenSystem* system) : ModalScreenWithText(system, "menu/confirm-close-game") {}
//     };
#include "gui/common/basic_screen.h"
#include "nelvo/brisko/string_spot.h"
#include "nelvo/brisko/text_spot.h"

#include <memory>
#include <string>

namespace Vivra {
class Image;
}

namespace nelvo::brannoc::gui {

class ModalScreenWithText : public BasicModalScreen {
public:
    ModalScreenWithText(ScreenSystem* system, const std::string& node);
    ~ModalScreenWithText() override;

    // The localised title and text of node, laid out on the screen's root
    // control: the title centred at the y of root + "/title", the text at
    // node + "/text" with its lines centred over the control's width.
    void set_texts(const std::string& node);

    const std::string& node() const { return m_node; }
    // "menu/dialogs/" + the node's type.
    const std::string& root() const { return m_root; }
    const nelvo::brisko::StringSpot& title() const { return m_title; }
    const nelvo::brisko::TextSpot& text() const { return m_text; }

protected:
    void on_screen_control_draw(Vivra::Graphics* g) override;

private:
    std::shared_ptr<Vivra::Image> m_background;
    nelvo::brisko::StringSpot m_title;
    nelvo::brisko::TextSpot m_text;
    std::string m_node;
    std::string m_root;
};

} // namespace nelvo::brannoc::gui
