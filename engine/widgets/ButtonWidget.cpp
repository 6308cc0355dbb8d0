// The engine's push buttons: the bevelled label button, the dialog's button
// and the scroll bar's arrow button.
#include "engine/widgets/ButtonWidget.h"

#include "engine/font/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/widgets/ButtonListener.h"
#include "engine/widgets/DialogButton.h"
#include "engine/widgets/FallbackFont.h"
#include "engine/widgets/ScrollbuttonWidget.h"
#include "engine/widgets/WidgetManager.h"

namespace Vivra {

namespace {

constexpr int32_t kLabelPointSize = 10;

// The rows stand in the order of ButtonWidget::ColourIndex; a row moved here changes which part of
// the button it paints.
const int32_t kButtonColours[6][3] = {
    {0, 0, 0},         // label
    {0, 0, 0},         // label while hovered
    {0, 0, 0},         // dark frame line
    {255, 255, 255},   // light frame line
    {132, 132, 132},   // inner shadow line
    {212, 212, 212},   // face
};

const int32_t kDialogButtonColours[6][3] = {
    {255, 255, 255}, {255, 255, 255}, {0, 0, 0}, {255, 255, 255}, {132, 132, 132}, {212, 212, 212},
};

const Color kArrowFace(212, 212, 212);
const Color kArrowLight(255, 255, 255);
const Color kArrowShadow(132, 132, 132);
const Color kArrowDark(0, 0, 0);

void Fill(Graphics* g, const Color& colour, int32_t x, int32_t y, int32_t w, int32_t h)
{
    g->SetColor(colour);
    g->FillRect(x, y, w, h);
}

} // namespace

ButtonWidget::ButtonWidget(int32_t id_, ButtonListener* listener_) : id(id_), listener(listener_)
{
    translucent = true;
    SetColourTableRGB(kButtonColours, 6);
}

ButtonWidget::~ButtonWidget()
{
    delete labelFont;
}

bool ButtonWidget::IsPressedNow()
{
    return pressed && hovered && !disabled;
}

void ButtonWidget::Tick()
{
    Widget::Tick();
    if (pressed && hovered && listener)
        listener->OnButtonHeldTick(id);
}

void ButtonWidget::Paint(Graphics* g)
{
    // An empty label makes no font, so labelFont can still be null below and the text steps are
    // skipped.
    if (!labelFont && !label.empty())
        labelFont = CreateFallbackFont(*this, kLabelPointSize);
    const bool sunken = IsPressedNow();
    int32_t labelX = 0;
    int32_t labelY = 0;
    if (labelFont) {
        const int32_t ascent = labelFont->Ascent();
        // Centres the text: a width of 100 and a text of 40 give x 30. With height 24 and ascent
        // 12, y is (24 - 2 + 12 - 1) / 2 = 16.
        labelX = (width - labelFont->MeasureText(label)) / 2;
        labelY = (height - ascent / 6 + ascent - 1) / 2;
        g->SetFont(labelFont);
    }

    Fill(g, GetColourAt(COLOUR_FACE), 0, 0, width, height);
    // Swapping the light and dark lines is what turns the raised frame into a sunken one.
    const Color& topLeft = GetColourAt(sunken ? COLOUR_DARK : COLOUR_LIGHT);
    const Color& bottomRight = GetColourAt(sunken ? COLOUR_LIGHT : COLOUR_DARK);
    // The top and left lines stop one pixel short, which leaves the top right and bottom left
    // corners to the other colour.
    Fill(g, topLeft, 0, 0, width - 1, 1);
    Fill(g, topLeft, 0, 0, 1, height - 1);
    Fill(g, bottomRight, 0, height - 1, width, 1);
    Fill(g, bottomRight, width - 1, 0, 1, height);
    if (sunken) {
        Fill(g, GetColourAt(COLOUR_SHADOW), 1, 1, width - 3, 1);
        Fill(g, GetColourAt(COLOUR_SHADOW), 1, 1, 1, height - 3);
        // The label moves one pixel right and down with the sunken face.
        ++labelX;
        ++labelY;
    } else {
        Fill(g, GetColourAt(COLOUR_SHADOW), 1, height - 2, width - 2, 1);
        Fill(g, GetColourAt(COLOUR_SHADOW), width - 2, 1, 1, height - 2);
    }

    if (labelFont) {
        g->SetColor(GetColourAt(hovered ? COLOUR_LABEL_HOVERED : COLOUR_LABEL));
        g->DrawString(label, labelX, labelY);
    }
}

// The pressed test is needed because IsPressedNow depends on hovered: a pressed button rises when
// the pointer leaves and sinks when it returns. With the default table both label colours are
// black, so an unpressed button asks for no redraw.
void ButtonWidget::FlagHoverRedraw()
{
    if (pressed || GetColourAt(COLOUR_LABEL_HOVERED) != GetColourAt(COLOUR_LABEL))
        FlagRedraw();
}

void ButtonWidget::OnPointerEnter()
{
    FlagHoverRedraw();
    if (listener)
        listener->OnButtonHoverStart(id);
}

void ButtonWidget::OnPointerLeave()
{
    FlagHoverRedraw();
    if (listener)
        listener->OnButtonHoverEnd(id);
}

void ButtonWidget::OnPointerMove(int32_t localX, int32_t localY)
{
    if (listener)
        listener->OnButtonHoverMove(id, localX, localY);
}

// The listener must not delete the button inside this call, since the redraw is flagged on it
// afterwards. The same holds for the release.
void ButtonWidget::OnPointerPressButton(int32_t, int32_t, int32_t, int32_t clickCount)
{
    if (listener)
        listener->OnButtonPressedCount(id, clickCount);
    FlagRedraw();
}

void ButtonWidget::OnPointerReleaseButton(int32_t, int32_t, int32_t, int32_t)
{
    // Only a release over the button is a click, and not while another
    // window has the focus.
    if (hovered && manager && manager->applicationActive && listener)
        listener->OnButtonReleased(id);
    FlagRedraw();
}

DialogButton::DialogButton(int32_t id_, ButtonListener* listener_) : ButtonWidget(id_, listener_)
{
    showsPointingCursor = true;
    // Replaces the table the base constructor has just set; the rows keep the same order.
    SetColourTableRGB(kDialogButtonColours, 6);
}

ScrollbuttonWidget::ScrollbuttonWidget(int32_t id_, ButtonListener* listener_, int32_t direction)
    : ButtonWidget(id_, listener_), arrowDirection(direction)
{
}

ScrollbuttonWidget::~ScrollbuttonWidget() = default;

// Replaces the base painting altogether: no label is drawn, and the fixed arrow colours are used
// instead of the widget's colour table.
void ScrollbuttonWidget::Paint(Graphics* g)
{
    const bool sunken = IsPressedNow();
    Fill(g, kArrowFace, 0, 0, width, height);
    int32_t shift = 0;
    if (sunken) {
        g->SetColor(kArrowShadow);
        g->DrawRect(0, 0, width - 1, height - 1);
        shift = 1;
    } else {
        // The order matters where lines meet: the dark and shadow lines come later and cover the
        // ends of the light ones.
        Fill(g, kArrowLight, 1, 1, width - 2, 1);
        Fill(g, kArrowLight, 1, 1, 1, height - 2);
        Fill(g, kArrowDark, 0, height - 1, width, 1);
        Fill(g, kArrowDark, width - 1, 0, 1, height);
        Fill(g, kArrowShadow, 1, height - 2, width - 2, 1);
        Fill(g, kArrowShadow, width - 2, 1, 1, height - 2);
    }

    // Four rows of 1, 3, 5 and 7 pixels, the tip towards the direction.
    g->SetColor(disabled ? kArrowShadow : kArrowDark);
    const bool up = PointsUp();
    for (int32_t i = 0; i < 4; ++i) {
        // Row i is 2 * i + 1 pixels wide around one column. At 16 by 16, rowX runs 7, 6, 5, 4, so
        // the rows centre on column 7; rowY runs 6 to 9 when pointing up and 9 to 6 when pointing
        // down. A sunken button shifts them all by one pixel.
        const int32_t rowX = width / 2 - i - 1;
        const int32_t rowY = up ? (height - 4) / 2 + i : (height - 4) / 2 - i + 3;
        g->FillRect(rowX + shift, rowY + shift, 2 * i + 1, 1);
    }
}

} // namespace Vivra
