#pragma once
// What a dialog tells its listener when one of its buttons is pressed or
// released.
#include <cstdint>

namespace Vivra {

class DialogListener {
public:
    virtual ~DialogListener() = default;

    virtual void OnDialogButtonPressed(int32_t dialogId, int32_t buttonId) = 0;
    virtual void OnDialogButtonReleased(int32_t dialogId, int32_t buttonId) = 0;
};

} // namespace Vivra
