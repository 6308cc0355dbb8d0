#pragma once
// A thumb image moved along a track image, with a value from 0 to 1. The
// track is three cells of one image (in a row for a horizontal slider, in a
// column for a vertical one): the first end, a middle repeated to fill, the
// other end. Dragging the thumb reports every change; a press on the track
// moves the value at once and reports it at the release.
//
// A slider without a thumb image draws no thumb and ignores the pointer.
#include "engine/widgets/Widget.h"

#include <cstdint>

namespace Vivra {

class Image;
class SliderListener;

class Slider : public Widget {
public:
    SliderListener* listener;   // may be null
    double value = 0.0;         // within [0, 1]
    int32_t id;
    Image* trackImage;          // not owned; null: no track drawn
    Image* thumbImage;          // not owned
    bool dragging = false;
    int32_t dragOffsetX = 0;    // where in the thumb the drag took it
    int32_t dragOffsetY = 0;
    bool horizontal = true;

    Slider(Image* trackImage, Image* thumbImage, int32_t id, SliderListener* listener);

    // Clamped to [0, 1]; the listener is not told.
    virtual void SetFraction(double fraction);

    void Paint(Graphics* g) override;
    void OnPointerLeave() override;
    void OnPointerMove(int32_t localX, int32_t localY) override;
    // Every pointer button presses.
    void OnPointerPress(int32_t localX, int32_t localY, int32_t clickCode) override;
    void OnPointerReleaseAt(int32_t localX, int32_t localY) override;
    void OnPointerDrag(int32_t localX, int32_t localY) override;

    // Where the thumb starts along the slider, and how long it is that way.
    int32_t ThumbStart() const;
    int32_t ThumbLength() const;

private:
    // The slider's length along its direction, and the pointer along it.
    int32_t Length() const { return horizontal ? width : height; }
    bool OverThumb(int32_t along) const;
    void PaintTrack(Graphics* g);
};

} // namespace Vivra
