/*
 * Shows lines of text as rows of equal height and tracks a hovered line, which clicks report to
 * the listener. lines and lineColours run in parallel, so inserting or erasing a line must change
 * both. Scrolling is counted in lines: the line count and the size set the scrollbar's total and
 * page, the wheel sets its position, and OnScrolled stores the position that Paint and
 * OnPointerMove use.
 */
#include "engine/widgets/ListWidget.h"

#include "engine/font/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Truncate.h"
#include "engine/widgets/ListListener.h"
#include "engine/widgets/ScrollbarWidget.h"
#include "engine/widgets/WidgetCursor.h"
#include "engine/widgets/WidgetManager.h"

#include <algorithm>

namespace Vivra {

namespace {

constexpr int32_t kInset = 4;          // between the edge and the text
constexpr int32_t kWidthMargin = 16;   // added to the widest line
constexpr int32_t kHeightMargin = 8;   // added to the lines' height
constexpr double kWheelLines = 5.0;

const int32_t kListColours[6][3] = {
    {255, 255, 255},   // background
    {255, 255, 255},   // outline
    {0, 0, 0},         // text of a new line
    {0, 192, 0},       // text of the hovered line
    {0, 0, 128},       // selection bar
    {255, 255, 255},   // text of the selected line
};

} // namespace

ListWidget::ListWidget(int32_t id_, Font* font_, ListListener* listener_)
    : id(id_), font(font_), listener(listener_), lineHeight(font_ ? font_->Height() : -1)
{
    SetColourTableRGB(kListColours, 6);
}

ListWidget::~ListWidget() = default;

// Answers 0 without a font or for a negative height; Paint, SetBounds and OnPointerMove test for
// that before they draw or divide.
int32_t ListWidget::RowHeight() const
{
    if (!font)
        return 0;
    const int32_t h = lineHeight == -1 ? font->Height() : lineHeight;
    return std::max(h, 0);
}

std::u16string ListWidget::GetLine(int32_t index)
{
    return HasRow(index) ? lines[size_t(index)] : std::u16string();
}

int32_t ListWidget::InsertLine(const std::u16string& text)
{
    const int32_t index = LineCount();
    lines.push_back(text);
    // The line takes the table's colour at insertion; a later change of the table does not
    // recolour it.
    lineColours.push_back(GetColourAt(COLOUR_NEW_LINE));
    FlagRedraw();
    if (scrollbar)
        scrollbar->SetTotal(double(lines.size()));
    return index;
}

void ListWidget::ReplaceLine(int32_t index, const std::u16string& text)
{
    if (!HasRow(index))
        return;
    lines[size_t(index)] = text;
    FlagRedraw();
}

int32_t ListWidget::LineCount()
{
    return int32_t(lines.size());
}

// The first of several equal lines wins, so SetColourOfLine colours only that one.
int32_t ListWidget::FindLine(const std::u16string& text)
{
    auto found = std::find(lines.begin(), lines.end(), text);
    return found == lines.end() ? -1 : int32_t(found - lines.begin());
}

void ListWidget::SetColourOfLine(const std::u16string& text, const Color& colour)
{
    SetLineColour(FindLine(text), colour);
}

void ListWidget::SetLineColour(int32_t index, const Color& colour)
{
    if (!HasRow(index))
        return;
    lineColours[size_t(index)] = colour;
    FlagRedraw();
}

void ListWidget::EraseLine(int32_t index)
{
    if (!HasRow(index))
        return;
    lines.erase(lines.begin() + index);
    lineColours.erase(lineColours.begin() + index);
    FlagRedraw();
    if (scrollbar)
        scrollbar->SetTotal(double(lines.size()));
}

void ListWidget::ClearLines()
{
    lines.clear();
    lineColours.clear();
    hoveredLine = -1;
    selectedLine = -1;
    FlagRedraw();
    if (scrollbar)
        scrollbar->SetTotal(0.0);
}

int32_t ListWidget::WidestLineWidth()
{
    int32_t widest = 0;
    if (font)
        for (const std::u16string& line : lines)
            widest = std::max(widest, font->MeasureText(line));
    return widest + kWidthMargin;
}

int32_t ListWidget::ContentHeight()
{
    // Ten rows of 12 pixels give 10 * 12 + 8 = 128.
    return LineCount() * RowHeight() + kHeightMargin;
}

void ListWidget::SelectLine(int32_t index)
{
    selectedLine = index;
    FlagRedraw();
}

void ListWidget::OnDetachedFromManager(WidgetManager* root)
{
    Widget::OnDetachedFromManager(root);
    if (listener)
        listener->OnListDetached(id);
}

void ListWidget::Paint(Graphics* g)
{
    g->SetColor(GetColourAt(COLOUR_BACKGROUND));
    g->FillRect(0, 0, width, height);

    const int32_t h = RowHeight();
    if (h > 0 && !lines.empty()) {
        // Two copies carry separate clips: the text keeps the inset on all sides, while the
        // selection bar spans the full width.
        Graphics text(*g);
        text.IntersectClip(kInset, kInset, width - 2 * kInset, height - 2 * kInset);
        text.SetFont(font);
        Graphics bar(*g);
        bar.IntersectClip(0, kInset, width, height - 2 * kInset);

        // scrollPosition may lie within a row. At 2.5 with rows of 12 and a page of 4.2, first is
        // 2 and last at most 7; row 2 starts at -6 + 4 = -2 and is cut by the clip.
        const int32_t first = TruncToInt32(scrollPosition);
        const int32_t last = std::min(LineCount() - 1, first + TruncToInt32(page) + 1);
        // A line height of its own centres the text in the row.
        const int32_t drop = lineHeight == -1 ? 0 : (h - font->Height()) / 2;
        for (int32_t i = std::max(first, 0); i <= last; ++i) {
            const int32_t rowY = TruncToInt32((i - scrollPosition) * h) + kInset;
            if (i == selectedLine) {
                bar.SetColor(GetColourAt(COLOUR_SELECTION));
                bar.FillRect(0, rowY, width, h);
            }
            // Hover wins over selection. A colour table of five entries or fewer has no
            // selected-text colour, so the line's own colour serves.
            if (i == hoveredLine)
                text.SetColor(GetColourAt(COLOUR_HOVERED_TEXT));
            else if (i == selectedLine && colours.size() > 5)
                text.SetColor(GetColourAt(COLOUR_SELECTED_TEXT));
            else
                text.SetColor(lineColours[size_t(i)]);
            const std::u16string& line = lines[size_t(i)];
            int32_t textX = kInset;
            if (alignment == ALIGN_CENTRE)
                textX = (width - font->MeasureText(line)) / 2;
            else if (alignment != ALIGN_LEFT)
                textX = width - font->MeasureText(line) - kInset;
            text.DrawString(line, textX, rowY + font->Ascent() + drop);
        }
    }

    g->SetColor(GetColourAt(COLOUR_OUTLINE));
    g->DrawRect(0, 0, width - 1, height - 1);
}

void ListWidget::OnStackingChanged()
{
    if (scrollbar && manager)
        manager->PlaceChildAbove(scrollbar, this);
}

void ListWidget::SetBounds(int32_t newX, int32_t newY, int32_t newWidth, int32_t newHeight)
{
    Widget::SetBounds(newX, newY, newWidth, newHeight);
    const int32_t h = RowHeight();
    // A height of 128 with rows of 12 gives 120 / 12 = 10 lines, and fractions are kept. A list no
    // higher than one row plus the margin counts as 1.
    page = h > 0 && h + kHeightMargin < height ? (height - 8.0) / h : 1.0;
    if (scrollbar)
        scrollbar->SetPage(page);
}

void ListWidget::SetHoveredLine(int32_t line)
{
    const int32_t old = hoveredLine;
    // Stored before the call, so a listener that reads hoveredLine sees the new line.
    hoveredLine = line;
    if (listener)
        listener->OnListHoverChanged(id, old, line);
    FlagRedraw();
}

void ListWidget::OnPointerLeave()
{
    if (hoveredLine != -1)
        SetHoveredLine(-1);
    else
        FlagRedraw();
    SetApplicationCursor(*this, CURSOR_NORMAL);
}

void ListWidget::OnPointerMove(int32_t, int32_t localY)
{
    int32_t line = -1;
    const int32_t h = RowHeight();
    if (h > 0) {
        // Truncation toward zero: the few pixels above the first row still
        // hover it.
        line = TruncToInt32(double(localY - kInset) / h + scrollPosition);
        if (!HasRow(line))
            line = -1;
    }
    // Moving within one row neither calls the listener nor redraws.
    if (line != hoveredLine)
        SetHoveredLine(line);
    SetApplicationCursor(*this, hoveredLine != -1 ? CURSOR_POINTING : CURSOR_NORMAL);
}

void ListWidget::OnPointerPressButton(int32_t, int32_t, int32_t, int32_t clickCount)
{
    // Reports the line the last hover change stored, not one worked out from the press
    // coordinates.
    if (hoveredLine != -1 && listener)
        listener->OnListLineClicked(id, hoveredLine, clickCount);
}

void ListWidget::OnWheel(int32_t delta)
{
    if (!scrollbar || delta == 0)
        return;
    // A positive delta goes back five lines. The scrollbar's position is set here rather than
    // scrollPosition, which OnScrolled writes; without a scrollbar the wheel does nothing.
    scrollbar->SetPosition(scrollbar->position + (delta > 0 ? -kWheelLines : kWheelLines));
}

void ListWidget::OnScrolled(int32_t, double position)
{
    scrollPosition = position;
    FlagRedraw();
}

} // namespace Vivra
