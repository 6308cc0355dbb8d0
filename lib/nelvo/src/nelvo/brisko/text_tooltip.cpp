#include "nelvo/brisko/text_tooltip.h"

#include "nelvo/brisko/skinned_widget.h"
#include "nelvo/brisko/static_text.h"

#include "engine/app/VivraAppBase.h"
#include "engine/font/SysFont.h"

namespace nelvo::brisko {

class TextTooltip_Impl_ {
public:
    TextTooltip* owner = nullptr;
    std::shared_ptr<StaticText> text;
    // Made only when the skin has no font for the tooltip.
    std::unique_ptr<Vivra::Font> fallback_font;
};

TextTooltip::TextTooltip(const std::string& skin_path, const std::u16string& text)
    : Tooltip(skin_path), m_text(std::make_unique<TextTooltip_Impl_>())
{
    TextTooltip_Impl_& d = *m_text;
    d.owner = this;
    d.text = std::make_shared<StaticText>();
    d.text->set_position({padding_left(), padding_top()});
    const Skin& skin = widget_skin();
    d.text->set_text(text.empty() ? skin.text(skin_path + "/text") : text);

    Vivra::Font* font = nullptr;
    try {
        font = skin.font(skin_path + "/font");
    } catch (...) {
        d.fallback_font = std::make_unique<Vivra::SysFont>(Vivra::gVivraApp, "SansSerif", 14, 0, false, false, false);
        font = d.fallback_font.get();
    }
    d.text->set_font(font);
    d.text->set_color(skin.color(skin_path + "/text"));

    // A third of the application's width is the wrapping width.
    const int width = Vivra::gVivraApp ? Vivra::gVivraApp->width / 3 : 0;
    d.text->set_dimensions({width, 0});
    d.text->fit_text();
    set_content(d.text);
}

TextTooltip::~TextTooltip()
{
    // The text may outlive this part while the base lets it go: it must not
    // keep the fallback font freed here.
    m_text->text->set_font(nullptr);
}

const std::u16string& TextTooltip::text() const { return m_text->text->text(); }

} // namespace nelvo::brisko
