/*
 * Maps a pointer position along one axis to a value from 0 to 1, and that value back to where the
 * thumb is drawn. The horizontal flag picks the axis, and most of the code works with a single
 * coordinate along it. A press on the thumb starts a drag, which OnPointerDrag turns into values
 * until the release; a press elsewhere sets the value without starting one.
 */
#include "engine/widgets/Slider.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/Truncate.h"
#include "engine/images/Image.h"
#include "engine/widgets/SliderListener.h"
#include "engine/widgets/WidgetCursor.h"

#include <algorithm>

namespace Vivra {

namespace {

double Clamp01(double fraction)
{
    return std::min(std::max(fraction, 0.0), 1.0);
}

} // namespace

Slider::Slider(Image* trackImage_, Image* thumbImage_, int32_t id_, SliderListener* listener_)
    : listener(listener_), id(id_), trackImage(trackImage_), thumbImage(thumbImage_)
{
}

void Slider::SetFraction(double fraction)
{
    value = Clamp01(fraction);
    FlagFullRedraw();
}

int32_t Slider::ThumbLength() const
{
    if (!thumbImage)
        return 0;
    return horizontal ? thumbImage->Width() : thumbImage->Height();
}

int32_t Slider::ThumbStart() const
{
    // The value spans only the room the thumb leaves free, so the thumb never passes the end: with
    // length 200 and a thumb of 20, value 0.5 gives 90 and value 1 gives 180.
    return TruncToInt32(value * (Length() - ThumbLength()));
}

bool Slider::OverThumb(int32_t along) const
{
    const int32_t start = ThumbStart();
    return along >= start && along < start + ThumbLength();
}

void Slider::PaintTrack(Graphics* g)
{
    // Three cells: the first end, the middle, the other end.
    const int32_t cellWidth = horizontal ? trackImage->Width() / 3 : trackImage->Width();
    const int32_t cellHeight = horizontal ? trackImage->Height() : trackImage->Height() / 3;
    // An image too small for three cells has nothing to repeat.
    if (cellWidth <= 0 || cellHeight <= 0)
        return;
    const int32_t cell = horizontal ? cellWidth : cellHeight;
    // The cell k of the image, drawn at the point at along.
    auto cellAt = [&](Graphics* target, int32_t k, int32_t along, int32_t across) {
        const IntRect source = horizontal ? IntRect(k * cellWidth, 0, cellWidth, cellHeight)
                                          : IntRect(0, k * cellHeight, cellWidth, cellHeight);
        if (horizontal)
            target->DrawImage(trackImage, along, across, source);
        else
            target->DrawImage(trackImage, across, along, source);
    };
    const int32_t across = horizontal ? (height - cellHeight) / 2 : 0;
    const int32_t length = Length();
    cellAt(g, 0, 0, across);
    // The clip is set on a copy, so it cuts the repeated middle cells while the last end cell is
    // still drawn through the caller's graphics.
    Graphics middle(*g);
    if (horizontal)
        middle.IntersectClip(cellWidth, across, width - 2 * cellWidth, cellHeight);
    else
        middle.IntersectClip(0, cellHeight, cellWidth, height - 2 * cellHeight);
    // The count is the middle length divided by the cell, rounded up. For length 105 and cell 10
    // it is 94 / 10 = 9 cells from 10 to 100, and the clip cuts the last one at 95, where the end
    // cell starts.
    for (int32_t i = 0; i < (length - cell - 1) / cell; ++i)
        cellAt(&middle, 1, cell + i * cell, across);
    cellAt(g, 2, length - cell, across);
}

void Slider::Paint(Graphics* g)
{
    if (trackImage)
        PaintTrack(g);
    if (!thumbImage)
        return;
    if (horizontal)
        g->DrawImage(thumbImage, ThumbStart(), (height - thumbImage->Height()) / 2);
    else
        g->DrawImage(thumbImage, (width - thumbImage->Width()) / 2, ThumbStart());
}

void Slider::OnPointerPress(int32_t localX, int32_t localY, int32_t)
{
    if (!thumbImage)
        return;
    const int32_t along = horizontal ? localX : localY;
    if (OverThumb(along)) {
        SetApplicationCursor(*this, CURSOR_DRAGGING);
        // Remembers where the thumb was gripped, so it does not jump to the pointer at the first
        // drag. A thumb at 90 pressed at 97 keeps an offset of 7.
        if (horizontal)
            dragOffsetX = along - ThumbStart();
        else
            dragOffsetY = along - ThumbStart();
        dragging = true;
    } else {
        // Dividing by the full length leaves the thumb under the pointer: a press at 50 of 200
        // gives 0.25, which puts a thumb of 20 at 45. As dragging stays false, later drag events
        // do not move it.
        SetFraction(double(along) / Length());
    }
}

void Slider::OnPointerMove(int32_t localX, int32_t localY)
{
    if (!thumbImage)
        return;
    SetApplicationCursor(*this, OverThumb(horizontal ? localX : localY) ? CURSOR_DRAGGING : CURSOR_NORMAL);
}

void Slider::OnPointerDrag(int32_t localX, int32_t localY)
{
    if (!dragging || !thumbImage)
        return;
    // A thumb as long as the slider has nowhere to move.
    const int32_t room = Length() - ThumbLength();
    if (room <= 0)
        return;
    const int32_t along = horizontal ? localX - dragOffsetX : localY - dragOffsetY;
    // Undoes ThumbStart: with offset 7 and room 180, a pointer at 142 gives 135 / 180 = 0.75.
    const double moved = Clamp01(double(along) / room);
    // A pointer moving on past either end keeps giving the same clamped value, which is neither
    // reported nor redrawn.
    if (moved == value)
        return;
    value = moved;
    if (listener)
        listener->OnSliderMoved(id, value);
    FlagFullRedraw();
}

void Slider::OnPointerReleaseAt(int32_t, int32_t)
{
    if (!thumbImage)
        return;
    dragging = false;
    SetApplicationCursor(*this, CURSOR_NORMAL);
    // Also after a plain press on the track: that is when it is reported.
    if (listener)
        listener->OnSliderMoved(id, value);
}

void Slider::OnPointerLeave()
{
    // A drag may carry the pointer outside the slider; the dragging cursor then stays until the
    // release.
    if (thumbImage && !dragging)
        SetApplicationCursor(*this, CURSOR_NORMAL);
}

} // namespace Vivra
