#pragma once
// Which window messages are pointer moves and button presses: the queue, the
// dispatch and the demo recorder treat the ten of them as one kind.
#include "platform/win32.h"

namespace Vivra {

// WM_MOUSEMOVE and the left, right and middle button messages (down, up,
// double-click), which the system numbers consecutively; not the wheel.
constexpr bool IsPointerMessage(platform::UINT message)
{
    return message >= platform::WM_MOUSEMOVE && message <= platform::WM_MBUTTONDBLCLK;
}

} // namespace Vivra
