/*
 * Turns presses, drags and held ticks into a position, and the position back into thumb geometry.
 * The input handlers work out a new position and hand it to SetPosition, which clamps it and tells
 * the listener. Thumb length and offset are computed afresh from position, total and page whenever
 * painting or hit testing asks, so nothing has to be kept in step with them. A press starts either
 * a track hold or a thumb drag, Tick or OnPointerDrag carries it on, and the release ends both.
 */
#include "engine/widgets/ScrollbarWidget.h"

#include "engine/graphics/Truncate.h"
#include "engine/widgets/ScrollListener.h"
#include "engine/widgets/ScrollbuttonWidget.h"

#include <algorithm>

namespace Vivra {

namespace {

constexpr int32_t kMinThumbLength = 8;
// Holding the track pages at the press, at the 25th tick and then every
// 5 ticks; holding an arrow steps at the press and every tick from the 25th.
constexpr int32_t kTrackFirstRepeat = 25;
constexpr int32_t kTrackRepeatRestart = 20;
constexpr int32_t kArrowRepeatAfter = 24;

int32_t Round(double value)
{
    return TruncToInt32(value + 0.5);
}

} // namespace

// m_madeArrows is declared after upButton and downButton, so both pointers are already set when it
// copies them. The copy keeps hold of these two objects even when a subclass puts other buttons in
// the public fields.
ScrollbarWidget::ScrollbarWidget(int32_t id_, ScrollListener* listener_)
    : upButton(new ScrollbuttonWidget(0, this, ScrollbuttonWidget::ARROW_BY_ID)),
      downButton(new ScrollbuttonWidget(1, this, ScrollbuttonWidget::ARROW_BY_ID)), id(id_), listener(listener_),
      m_madeArrows{upButton, downButton}
{
    disabled = true;
    upButton->SetInactive(true);
    downButton->SetInactive(true);
    AttachChild(upButton);
    AttachChild(downButton);
}

ScrollbarWidget::~ScrollbarWidget()
{
    // A recursive detach of the tree takes the arrows off the bar; they are
    // still the bar's to delete.
    for (ScrollbuttonWidget* arrow : m_madeArrows) {
        // An arrow still on the bar is left to DetachAllChildren below, which deletes it; deleting
        // it here as well would free it twice.
        if (arrow->parent == this)
            continue;
        if (arrow->parent)
            arrow->parent->DetachChild(arrow);
        delete arrow;
    }
    DetachAllChildren(true, false);
}

void ScrollbarWidget::SetTotal(double newTotal)
{
    total = newTotal;
    ClampPosition();
    FlagRedraw();
}

void ScrollbarWidget::SetPage(double newPage)
{
    page = newPage;
    ClampPosition();
    FlagRedraw();
}

// The listener is told even when the position stays the same. When clamping changes the value it
// is told twice with the same number: with total 100 and page 20, a request for 90 reports 80 from
// ClampPosition and 80 again from here.
void ScrollbarWidget::SetPosition(double newPosition)
{
    position = newPosition;
    ClampPosition();
    if (listener)
        listener->OnScrolled(id, position);
    FlagRedraw();
}

void ScrollbarWidget::SetBoundsAndLayout(int32_t newX, int32_t newY, int32_t newWidth, int32_t newHeight)
{
    SetBounds(newX, newY, newWidth, newHeight);
    // The arrows are placed in the bar's own coordinates. For width 16 and height 200 they start
    // at 0 and 184, which leaves a track of 168.
    upButton->SetBounds(0, 0, newWidth, newWidth);
    downButton->SetBounds(0, newHeight - newWidth, newWidth, newWidth);
}

bool ScrollbarWidget::IsAtEnd()
{
    return total - page - position <= 1.0;
}

void ScrollbarWidget::ScrollToEnd()
{
    // With a page larger than the total this is negative, and the clamping brings it to 0.
    position = total - page;
    ClampPosition();
    SetPosition(position);
}

void ScrollbarWidget::PaintBevelBox(Graphics*, int32_t, int32_t, int32_t, int32_t) {}

int32_t ScrollbarWidget::ArrowSize() const
{
    return upButton ? upButton->width : 0;
}

int32_t ScrollbarWidget::GetTrackLength()
{
    return height - 2 * ArrowSize();
}

int32_t ScrollbarWidget::GetThumbLength()
{
    if (page > total)
        return 0;
    // With nothing to scroll over (total 0 or below) the thumb fills the
    // track, as it does when the page equals the total; the share itself
    // would divide 0 by 0.
    const double share = total > 0.0 ? page / total : 1.0;
    // With a track of 168, total 100 and page 20 this is 33.6, rounded to 34. The minimum keeps a
    // thumb that can still be grabbed when the page is a tiny share of the total.
    return std::max(Round(GetTrackLength() * share), kMinThumbLength);
}

int32_t ScrollbarWidget::GetThumbOffset()
{
    if (page >= total)
        return ArrowSize();
    // The early return above keeps the divisor above 0. With a track of 168, a thumb of 34, arrows
    // of 16, total 100 and page 20, position 40 gives 16 + 134 * 40 / 80 = 83.
    return ArrowSize() + Round((GetTrackLength() - GetThumbLength()) * position / (total - page));
}

void ScrollbarWidget::ClampPosition()
{
    const double before = position;
    // The upper limit comes first and 0 last, so a page larger than the total ends at 0 and not at
    // a negative position.
    if (position > total - page)
        position = total - page;
    if (position < 0.0)
        position = 0.0;
    const bool scrollable = page < total;
    SetInactive(!scrollable);
    upButton->SetInactive(!scrollable);
    downButton->SetInactive(!scrollable);
    if (position != before && listener)
        listener->OnScrolled(id, position);
}

void ScrollbarWidget::PositionFromOffset(int32_t thumbOffset)
{
    // A thumb as long as the track (or longer) has nowhere to move.
    const int32_t room = GetTrackLength() - GetThumbLength();
    if (room <= 0)
        return;
    // The inverse of GetThumbOffset: with the same numbers, offset 83 gives 67 * 80 / 134 = 40.
    // Offsets beyond the track need no check here, because SetPosition clamps the result.
    SetPosition(double(thumbOffset - ArrowSize()) * (total - page) / room);
}

int32_t ScrollbarWidget::ThumbSideAt(int32_t, int32_t localY)
{
    const int32_t offset = GetThumbOffset();
    if (localY < offset)
        return -1;
    if (localY >= offset + GetThumbLength())
        return 1;
    return 0;
}

void ScrollbarWidget::Tick()
{
    Widget::Tick();
    if (trackHold == TRACK_NOT_HELD)
        return;
    const bool before = trackHold == TRACK_HELD_BEFORE_THUMB;
    // Paging stops once the thumb has reached the pointer.
    if (ThumbSideAt(lastX, lastY) != (before ? -1 : 1)) {
        trackHold = TRACK_NOT_HELD;
        FlagRedraw();
        return;
    }
    if (++trackRepeatCounter >= kTrackFirstRepeat) {
        SetPosition(before ? position - page : position + page);
        // Restarting at 20 leaves five more ticks until the counter reaches 25 again.
        trackRepeatCounter = kTrackRepeatRestart;
    }
}

void ScrollbarWidget::OnPointerPressButton(int32_t localX, int32_t localY, int32_t, int32_t)
{
    if (disabled)
        return;
    switch (ThumbSideAt(localX, localY)) {
    case -1:
        SetPosition(position - page);
        trackHold = TRACK_HELD_BEFORE_THUMB;
        trackRepeatCounter = 0;
        break;
    case 0:
        thumbDragging = true;
        thumbOffsetAtPress = GetThumbOffset();
        pressX = lastX = localX;
        pressY = lastY = localY;
        return;
    default:
        SetPosition(position + page);
        trackHold = TRACK_HELD_AFTER_THUMB;
        trackRepeatCounter = 0;
        break;
    }
    // Tick compares the thumb with this point, so it must be stored for a track press even if the
    // pointer never moves afterwards.
    lastX = localX;
    lastY = localY;
}

void ScrollbarWidget::OnPointerReleaseButton(int32_t, int32_t, int32_t, int32_t)
{
    trackHold = TRACK_NOT_HELD;
    thumbDragging = false;
    FlagRedraw();
}

void ScrollbarWidget::OnPointerDrag(int32_t localX, int32_t localY)
{
    // The offset is measured from the press and not from the previous drag event, so rounding does
    // not add up and the thumb meets the pointer again after an overshoot.
    if (thumbDragging)
        PositionFromOffset(thumbOffsetAtPress + localY - pressY);
    lastX = localX;
    lastY = localY;
}

void ScrollbarWidget::StepFor(int32_t buttonId)
{
    SetPosition(buttonId == 0 ? position - 1.0 : position + 1.0);
}

void ScrollbarWidget::OnButtonPressed(int32_t buttonId)
{
    arrowRepeatCounter = 0;
    StepFor(buttonId);
}

void ScrollbarWidget::OnButtonHeldTick(int32_t buttonId)
{
    // Ticks 1 to 24 only count. The 25th makes the counter 25 and steps, and setting it back to 24
    // lets each later tick step too.
    if (++arrowRepeatCounter > kArrowRepeatAfter) {
        StepFor(buttonId);
        arrowRepeatCounter = kArrowRepeatAfter;
    }
}

} // namespace Vivra
