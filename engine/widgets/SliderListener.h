#pragma once
// What a slider tells its listener: its value, 0 to 1.
#include <cstdint>

namespace Vivra {

class SliderListener {
public:
    virtual ~SliderListener() = default;

    virtual void OnSliderMoved(int32_t /*id*/, double /*value*/) {}
};

} // namespace Vivra
