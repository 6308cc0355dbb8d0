#pragma once
// The button of the engine's dialog box: a ButtonWidget with a white label
// that shows the pointing cursor while hovered.
#include "engine/widgets/ButtonWidget.h"

namespace Vivra {

class DialogButton : public ButtonWidget {
public:
    DialogButton(int32_t id, ButtonListener* listener);
};

} // namespace Vivra
