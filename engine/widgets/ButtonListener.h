#pragma once
// What a button tells its listener. Every operation does nothing unless a
// listener overrides it; a press with a click count goes to the plain press.
#include <cstdint>

namespace Vivra {

class ButtonListener {
public:
    virtual ~ButtonListener() = default;

    virtual void OnButtonPressedCount(int32_t id, int32_t clickCount);
    virtual void OnButtonPressed(int32_t id);
    virtual void OnButtonReleased(int32_t id);
    virtual void OnButtonHeldTick(int32_t id);
    virtual void OnButtonHoverStart(int32_t id);
    virtual void OnButtonHoverEnd(int32_t id);
    virtual void OnButtonHoverMove(int32_t id, int32_t x, int32_t y);
};

} // namespace Vivra
