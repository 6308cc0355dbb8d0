/*
 * Supplies the default behaviour that concrete widgets inherit and override. Setters that change
 * how the widget looks flag a redraw, and changes to visibility, bounds or the disabled state also
 * involve the manager, since they can alter what the pointer is over. The manager is null while
 * the widget is detached, so its uses here are guarded. Press and release events arrive as one
 * click code and are decoded here into a button and a count for the handlers that want them.
 */
#include "engine/widgets/Widget.h"

#include "engine/app/VivraAppBase.h"
#include "engine/font/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/widgets/WidgetManager.h"

namespace Vivra {

namespace {

constexpr int32_t kTabKey = 9;
constexpr int32_t kShiftKey = 16;

} // namespace

void DecodeClickCode(int32_t clickCode, int32_t& button, int32_t& clickCount)
{
    // This test must come before the one for codes of 0 and above, or 3 would be read as a left
    // triple click. Code 2 gives left with 2 clicks, and -2 gives right with 2.
    if (clickCode == 3) {
        button = 2;
        clickCount = 1;
    } else if (clickCode >= 0) {
        button = 0;
        clickCount = clickCode;
    } else {
        button = 1;
        clickCount = -clickCode;
    }
}

Widget::~Widget() = default;

void Widget::OnStackingChanged() {}

void Widget::SetShown(bool shown)
{
    if (shown == visible)
        return;
    visible = shown;
    if (shown)
        FlagRedraw();
    else
        FlagFullRedraw();
    if (manager)
        manager->RefreshHover();
}

void Widget::SetColourTableRGBA(const int32_t (*rgba)[4], int32_t count)
{
    // Clearing first drops entries beyond the new count, which then read as missing: GetColourOr
    // returns its fallback for them and GetColourAt returns black.
    colours.clear();
    for (int32_t i = 0; i < count; ++i)
        SetColourAt(i, Color(rgba[i][0], rgba[i][1], rgba[i][2], rgba[i][3]));
    FlagRedraw();
}

void Widget::SetColourTableRGB(const int32_t (*rgb)[3], int32_t count)
{
    colours.clear();
    for (int32_t i = 0; i < count; ++i)
        SetColourAt(i, Color(rgb[i][0], rgb[i][1], rgb[i][2], 255));
    FlagRedraw();
}

void Widget::SetColourAt(int32_t index, const Color& colour)
{
    if (index < 0)
        return;
    // Growing fills the gap with opaque black: setting index 4 in a table of 2 makes 5 entries,
    // with 2 and 3 black.
    if (colours.size() < size_t(index) + 1)
        colours.resize(size_t(index) + 1, Color(0, 0, 0, 255));
    colours[size_t(index)] = colour;
    FlagRedraw();
}

Color Widget::GetColourOr(int32_t index, const Color& fallback)
{
    if (index < 0 || size_t(index) >= colours.size())
        return fallback;
    return colours[size_t(index)];
}

const Color& Widget::GetColourAt(int32_t index)
{
    // Static, so that the returned reference outlives the call. A reference into the table, by
    // contrast, lasts only until the table is cleared or grows.
    static const Color black(0, 0, 0, 255);
    if (index < 0 || size_t(index) >= colours.size())
        return black;
    return colours[size_t(index)];
}

void Widget::SetInactive(bool inactive)
{
    if (inactive == disabled)
        return;
    // Set before the manager is called, so any code it runs already sees the new state.
    disabled = inactive;
    if (inactive && manager)
        manager->ForgetWidget(this);
    FlagRedraw();
    // Enabling brings no pointer event of its own, so hover is worked out again from the last
    // known pointer position.
    if (!inactive && manager && ContainsPoint(manager->lastPointerX, manager->lastPointerY))
        manager->UpdateHover(manager->lastPointerX, manager->lastPointerY);
}

void Widget::ShowPointingCursor(bool pointing)
{
    if (manager && manager->application)
        manager->application->SetCursorKind(pointing ? 1 : 0);
}

void Widget::SetBoundsRect(const IntRect& rect) { SetBounds(rect.x, rect.y, rect.width, rect.height); }

void Widget::SetBounds(int32_t newX, int32_t newY, int32_t newWidth, int32_t newHeight)
{
    if (newX == x && newY == y && newWidth == width && newHeight == height)
        return;
    // Asked for while the old bounds still stand, so that the area being left is the one flagged;
    // the plain redraw below follows once the new bounds are in.
    FlagFullRedraw();
    x = newX;
    y = newY;
    width = newWidth;
    height = newHeight;
    FlagRedraw();
    if (manager)
        manager->RefreshHover();
}

void Widget::MoveTo(int32_t newX, int32_t newY) { SetBounds(newX, newY, width, height); }

bool Widget::AcceptsFocus() { return wantsFocus; }

void Widget::OnFocusGained() { hasFocus = true; }

void Widget::OnFocusLost() { hasFocus = false; }

void Widget::OnCharTyped(char16_t) {}

void Widget::OnKeyPressed(int32_t key)
{
    if (key != kTabKey || !manager)
        return;
    // The key event carries no modifiers, so Shift is read from the manager's key states. With no
    // neighbour on that side the focus stays. A subclass that overrides this method must call it
    // to keep Tab working.
    Widget* target = manager->keyStates[kShiftKey] ? previousTabWidget : nextTabWidget;
    if (target)
        manager->GiveFocus(target);
}

void Widget::OnKeyReleased(int32_t) {}
void Widget::OnPointerEnter() {}
void Widget::OnPointerLeave() {}
void Widget::OnPointerMove(int32_t, int32_t) {}
void Widget::OnPointerPressButton(int32_t, int32_t, int32_t, int32_t) {}

void Widget::OnPointerPress(int32_t localX, int32_t localY, int32_t clickCode)
{
    int32_t button = 0;
    int32_t count = 0;
    DecodeClickCode(clickCode, button, count);
    // A subclass can hook in at either level: Slider overrides OnPointerPress and takes every
    // button alike, while ScrollbarWidget overrides the decoded form. Overriding the former
    // without calling it cuts off the latter.
    OnPointerPressButton(localX, localY, button, count);
}

void Widget::OnPointerReleaseButton(int32_t, int32_t, int32_t, int32_t) {}

void Widget::OnPointerRelease(int32_t localX, int32_t localY, int32_t clickCode)
{
    // Both release hooks run for each release, this one first. Slider relies on this one and
    // ScrollbarWidget on the one with the button.
    OnPointerReleaseAt(localX, localY);
    int32_t button = 0;
    int32_t count = 0;
    DecodeClickCode(clickCode, button, count);
    OnPointerReleaseButton(localX, localY, button, count);
}

void Widget::OnPointerReleaseAt(int32_t, int32_t) {}
void Widget::OnPointerDrag(int32_t, int32_t) {}
void Widget::OnWheel(int32_t) {}

bool Widget::IsHitAt(int32_t, int32_t) { return true; }

IntRect Widget::PaintCentredText(Graphics* g, int32_t baselineY, const std::u16string& text)
{
    Font* font = g->GetFont();
    const int32_t textWidth = font ? font->MeasureText(text) : 0;
    // Text wider than the widget gets a negative start and spills equally on both sides: width 100
    // and text 130 give -15.
    const int32_t left = (width - textWidth) / 2;
    g->DrawString(text, left, baselineY);
    if (!font)
        return IntRect(left, baselineY, textWidth, 0);
    return IntRect(left, baselineY - font->Ascent(), textWidth, font->Ascent() + font->Descent());
}

int32_t Widget::PaintTextSpan(Graphics* g, const IntRect& rect, const std::u16string& text, int32_t lineSpacing,
                              int32_t justification)
{
    // Colour codes are always honoured here; the caller's switch comes back.
    struct Restore {
        Graphics* g;
        bool saved;
        // Runs after WriteWordWrapped has returned its height, and also if it throws.
        ~Restore() { g->colorCodes = saved; }
    } restore{g, g->colorCodes};
    // Must stay below the declaration of restore, which has just saved the old value.
    g->colorCodes = true;
    return g->WriteWordWrapped(rect, text, lineSpacing, justification);
}

int32_t Widget::MeasureWrappedHeight(Graphics* g, int32_t wrapWidth, const std::u16string& text,
                                     int32_t lineSpacing)
{
    return g->GetWordWrappedHeight(wrapWidth, text, lineSpacing);
}

bool Widget::ContainsPoint(int32_t px, int32_t py)
{
    // With x 10 and width 20 the points 10 to 29 are inside and 30 is not, so widgets placed edge
    // to edge never share a point.
    return px >= x && px < x + width && py >= y && py < y + height;
}

IntRect Widget::GetInnerBounds()
{
    // The result is in the parent's coordinates, like the bounds: x 10 and width 50 with insets of
    // 5 left and 3 right give x 15 and width 42.
    return IntRect(x + hitInsetLeft, y + hitInsetTop, width - hitInsetLeft - hitInsetRight,
                   height - hitInsetTop - hitInsetBottom);
}

} // namespace Vivra
