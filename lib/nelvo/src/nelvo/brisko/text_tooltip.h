#pragma once
// A tooltip whose content is a static text: wrapped to a third of the
// application's width, in the font and colour of the skin.
//
// Skin, for the tooltip's path P: what a tooltip reads, and the font
// resource P + "/font" (else a 14-point "SansSerif" system font), the colour
// at P + "/text" and, for an empty text, the skin text P + "/text".
//
//     auto tip = std::make_shared<nelvo::brisko::TextTooltip>("menu/main/tip", u"");
//     play_button.set_tooltip(tip);
#include "nelvo/brisko/tooltip.h"

#include <memory>
#include <string>

namespace nelvo::brisko {

class TextTooltip_Impl_;

class TextTooltip : public Tooltip {
public:
    TextTooltip(const std::string& skin_path, const std::u16string& text);
    ~TextTooltip() override;

    const std::u16string& text() const;

private:
    std::unique_ptr<TextTooltip_Impl_> m_text;
};

} // namespace nelvo::brisko
