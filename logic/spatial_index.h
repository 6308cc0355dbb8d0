#pragma once
// The game's index of its material objects by window, plane and rectangle,
// which turns a click into the objects under it. Its queries arrive with the
// material objects; until then the game holds an empty index.

namespace nelvo::brannoc::logic {

class SpatialIndex {
public:
    SpatialIndex() = default;
};

} // namespace nelvo::brannoc::logic
