#pragma once
// The arrow button at each end of a scroll bar: a grey bevelled square with
// a black arrow (grey while disabled). The arrow points up for id 0 or
// direction 1, down otherwise.
#include "engine/widgets/ButtonWidget.h"

namespace Vivra {

class ScrollbuttonWidget : public ButtonWidget {
public:
    enum ArrowDirection : int32_t {
        ARROW_BY_ID = 0,   // id 0 up, any other id down
        ARROW_UP = 1,
        ARROW_DOWN = 2,
    };

    int32_t arrowDirection;

    ScrollbuttonWidget(int32_t id, ButtonListener* listener, int32_t arrowDirection);
    ~ScrollbuttonWidget() override;

    void Paint(Graphics* g) override;

    bool PointsUp() const { return id == 0 || arrowDirection == ARROW_UP; }
};

} // namespace Vivra
