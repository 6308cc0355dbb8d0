// The font base: its metrics and the measuring defaults.
#include "engine/font/Font.h"

namespace Vivra {

Font::~Font() = default;

// The differences are formed in 64 bits and wrapped, so metrics from a bad
// font description cannot overflow.
int32_t Font::Descent() const
{
    return int32_t(int64_t(height) - ascent);
}

int32_t Font::LineAdvance() const
{
    return int32_t(int64_t(height) + lineSpacingOffset);
}

int32_t Font::MeasureText(const std::u16string&)
{
    return 0;
}

int32_t Font::MeasureChar(char16_t c)
{
    return MeasureText(std::u16string(1, c));
}

int32_t Font::MeasureCharAfter(char16_t c, char16_t)
{
    return MeasureChar(c);
}

void Font::PaintText(Graphics*, int32_t, int32_t, const std::u16string&, const Color&, const IntRect&) {}

} // namespace Vivra
