#pragma once
// A vertical scroll bar over a scrolled extent (total) of which a page is
// visible: an arrow button at each end, a track between them and a thumb
// whose length shows the visible share. A press before or after the thumb
// pages (and repeats while held), dragging the thumb scrolls, and holding an
// arrow steps by one (repeating from the 25th tick). Every change passes
// through ClampPosition, which keeps the position in [0, total − page] and
// enables the bar only while there is something to scroll.
//
// The bar paints nothing itself: a subclass draws it, and PaintBevelBox is
// where it draws the thumb.
#include "engine/widgets/ButtonListener.h"
#include "engine/widgets/Widget.h"

#include <cstdint>

namespace Vivra {

class ScrollListener;
class ScrollbuttonWidget;

class ScrollbarWidget : public Widget, public ButtonListener {
public:
    enum TrackHold : int32_t {
        TRACK_NOT_HELD = 0,
        TRACK_HELD_BEFORE_THUMB = 1,
        TRACK_HELD_AFTER_THUMB = 2,
    };

    // The arrow buttons (ids 0 up and 1 down): owned children. A subclass
    // may put its own buttons in their places; the bar lays out, enables
    // and disables whatever stands here.
    ScrollbuttonWidget* upButton;
    ScrollbuttonWidget* downButton;
    int32_t id;
    double position = 0.0;
    double total = 0.0;   // the scrolled extent
    double page = 0.0;    // the visible extent
    bool thumbDragging = false;
    int32_t thumbOffsetAtPress = 0;
    int32_t pressX = 0;
    int32_t pressY = 0;
    int32_t trackHold = TRACK_NOT_HELD;
    int32_t trackRepeatCounter = 0;
    int32_t arrowRepeatCounter = 0;
    int32_t lastX = 0;   // the pointer as the last press or drag saw it
    int32_t lastY = 0;
    ScrollListener* listener;   // may be null

    // Starts disabled, with both arrow buttons made, disabled and attached.
    ScrollbarWidget(int32_t id, ScrollListener* listener);
    // Detaches and deletes every child, and the two arrows it made also
    // when something else took them off the bar.
    ~ScrollbarWidget() override;

    virtual void SetTotal(double newTotal);
    virtual void SetPage(double newPage);
    // Clamps and tells the listener.
    virtual void SetPosition(double newPosition);
    // The bounds, with the arrows as squares of the bar's width at both ends.
    virtual void SetBoundsAndLayout(int32_t newX, int32_t newY, int32_t newWidth, int32_t newHeight);
    // Less than or exactly one unit is left below the page.
    virtual bool IsAtEnd();
    virtual void ScrollToEnd();
    // Paints the thumb into the box; nothing here.
    virtual void PaintBevelBox(Graphics* g, int32_t boxX, int32_t boxY, int32_t boxWidth, int32_t boxHeight);
    // The height between the arrows.
    virtual int32_t GetTrackLength();
    virtual int32_t GetThumbLength();
    // From the top of the bar.
    virtual int32_t GetThumbOffset();
    virtual void ClampPosition();
    // Scrolls so that the thumb's top lies at the offset.
    virtual void PositionFromOffset(int32_t thumbOffset);
    // −1 before the thumb, 1 after it, 0 on it (by y).
    virtual int32_t ThumbSideAt(int32_t localX, int32_t localY);

    void Tick() override;
    void OnPointerPressButton(int32_t localX, int32_t localY, int32_t button, int32_t clickCount) override;
    void OnPointerReleaseButton(int32_t localX, int32_t localY, int32_t button, int32_t clickCount) override;
    void OnPointerDrag(int32_t localX, int32_t localY) override;

    // The arrow buttons' listener.
    void OnButtonPressed(int32_t buttonId) override;
    void OnButtonHeldTick(int32_t buttonId) override;

    // The side of the arrows.
    int32_t ArrowSize() const;

private:
    ScrollbuttonWidget* m_madeArrows[2];

    // One arrow step: up for the first button, down for any other.
    void StepFor(int32_t buttonId);
};

} // namespace Vivra
