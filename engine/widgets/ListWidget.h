#pragma once
// A vertical list of text lines in one font. It highlights the line under
// the pointer, marks one selected line (chosen by its owner, never by a
// click), scrolls by a scroll bar or the wheel, and reports clicks and hover
// changes to its ListListener. Each line keeps the colour it was given.
//
// The scroll position and the page are counted in lines and may be
// fractional. A list without a font, or with a line height of 0 or below,
// has no rows: it paints no line, hovers none and its page is 1.
//
// Colours: 0 background, 1 outline, 2 text of a new line, 3 text of the
// hovered line, 4 selection bar, 5 text of the selected line.
#include "engine/images/Color.h"
#include "engine/widgets/ScrollListener.h"
#include "engine/widgets/Widget.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Vivra {

class Font;
class ListListener;
class ScrollbarWidget;

class ListWidget : public Widget, public ScrollListener {
public:
    enum ColourIndex : int32_t {
        COLOUR_BACKGROUND = 0,
        COLOUR_OUTLINE = 1,
        COLOUR_NEW_LINE = 2,
        COLOUR_HOVERED_TEXT = 3,
        COLOUR_SELECTION = 4,
        COLOUR_SELECTED_TEXT = 5,
    };
    enum Alignment : int32_t {
        ALIGN_LEFT = 0,
        ALIGN_CENTRE = 1,
        ALIGN_RIGHT = 2,   // any other value too
    };

    int32_t id;
    Font* font;                            // not owned; may be null
    ScrollbarWidget* scrollbar = nullptr;  // not owned; set by the owner
    int32_t alignment = ALIGN_LEFT;
    std::vector<std::u16string> lines;
    std::vector<Color> lineColours;        // one per line
    double scrollPosition = 0.0;           // the first visible line
    double page = 0.0;                     // the lines that fit
    int32_t hoveredLine = -1;
    int32_t selectedLine = -1;
    ListListener* listener;                // may be null
    // The font's height at construction (−1 without a font); −1 means the
    // font's height, whatever the font is then.
    int32_t lineHeight;

    ListWidget(int32_t id, Font* font, ListListener* listener);
    ~ListWidget() override;

    // An empty text for a row that is not there.
    virtual std::u16string GetLine(int32_t index);
    // Appends the line in colour 2; the index it got.
    virtual int32_t InsertLine(const std::u16string& text);
    // Nothing for a row that is not there.
    virtual void ReplaceLine(int32_t index, const std::u16string& text);
    virtual int32_t LineCount();
    // The first line equal to the text, exactly; −1 when none.
    virtual int32_t FindLine(const std::u16string& text);
    virtual void SetColourOfLine(const std::u16string& text, const Color& colour);
    virtual void SetLineColour(int32_t index, const Color& colour);
    // Nothing for a row that is not there; the hovered and selected
    // indices stay as they are.
    virtual void EraseLine(int32_t index);
    virtual void ClearLines();
    // The widest line plus 16.
    virtual int32_t WidestLineWidth();
    // Every line plus 8.
    virtual int32_t ContentHeight();
    // No range check: −1 clears the selection.
    virtual void SelectLine(int32_t index);

    void OnDetachedFromManager(WidgetManager* root) override;
    void Paint(Graphics* g) override;
    // Keeps the scroll bar just above the list.
    void OnStackingChanged() override;
    void SetBounds(int32_t newX, int32_t newY, int32_t newWidth, int32_t newHeight) override;
    void OnPointerLeave() override;
    void OnPointerMove(int32_t localX, int32_t localY) override;
    void OnPointerPressButton(int32_t localX, int32_t localY, int32_t button, int32_t clickCount) override;
    // Five lines per notch, through the scroll bar.
    void OnWheel(int32_t delta) override;
    void OnScrolled(int32_t scrollId, double position) override;

    // The height of a row; 0 when the list has no rows.
    int32_t RowHeight() const;

private:
    bool HasRow(int32_t index) const { return index >= 0 && size_t(index) < lines.size(); }
    void SetHoveredLine(int32_t line);
};

} // namespace Vivra
