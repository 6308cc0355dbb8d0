#pragma once
// What a list tells its listener: a click on a line, the list leaving the
// widget manager, and the hovered line changing (−1 for none).
#include <cstdint>

namespace Vivra {

class ListListener {
public:
    virtual ~ListListener() = default;

    virtual void OnListLineClicked(int32_t /*id*/, int32_t /*line*/, int32_t /*clickCount*/) {}
    virtual void OnListDetached(int32_t /*id*/) {}
    virtual void OnListHoverChanged(int32_t /*id*/, int32_t /*oldLine*/, int32_t /*newLine*/) {}
};

} // namespace Vivra
