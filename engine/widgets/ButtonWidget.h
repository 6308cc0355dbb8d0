#pragma once
// A bevelled push button with a centred text label. It has no action of its
// own: it tells its ButtonListener, by its id, of presses, clicks (a release
// while hovered and while the application is active), every tick it is held
// and hovered, and the pointer entering, moving over and leaving it.
//
// Colours: 0 label, 1 label while hovered, 2 dark frame line, 3 light frame
// line, 4 inner shadow line, 5 face. Without a label font of its own the
// button makes the fallback font on the first paint of a label, and owns it.
#include "engine/widgets/Widget.h"

#include <cstdint>
#include <string>

namespace Vivra {

class ButtonListener;
class Font;

class ButtonWidget : public Widget {
public:
    enum ColourIndex : int32_t {
        COLOUR_LABEL = 0,
        COLOUR_LABEL_HOVERED = 1,
        COLOUR_DARK = 2,
        COLOUR_LIGHT = 3,
        COLOUR_SHADOW = 4,
        COLOUR_FACE = 5,
    };

    int32_t id;
    std::u16string label;
    Font* labelFont = nullptr;   // owned
    ButtonListener* listener;    // may be null

    ButtonWidget(int32_t id, ButtonListener* listener);
    ~ButtonWidget() override;

    // Pressed, hovered and enabled: the sunken look.
    virtual bool IsPressedNow();

    void Tick() override;
    void Paint(Graphics* g) override;
    void OnPointerEnter() override;
    void OnPointerLeave() override;
    void OnPointerMove(int32_t localX, int32_t localY) override;
    void OnPointerPressButton(int32_t localX, int32_t localY, int32_t button, int32_t clickCount) override;
    void OnPointerReleaseButton(int32_t localX, int32_t localY, int32_t button, int32_t clickCount) override;

private:
    // Entering and leaving change the look only when pressed or when the
    // hovered label has a colour of its own.
    void FlagHoverRedraw();
};

} // namespace Vivra
