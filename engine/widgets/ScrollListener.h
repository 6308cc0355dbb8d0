#pragma once
// What a scroll bar tells its listener: the position it scrolled to.
#include <cstdint>

namespace Vivra {

class ScrollListener {
public:
    virtual ~ScrollListener() = default;

    virtual void OnScrolled(int32_t /*id*/, double /*position*/) {}
};

} // namespace Vivra
