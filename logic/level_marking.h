#pragma once
// The static description of one level, as its designer laid it out: windows,
// plane sizes, the objects of the level file and the places for objects to
// find. The game keeps one per level; until levels are read from their
// files it stays empty.

namespace nelvo::brannoc::logic {

class LevelMarking {
public:
    LevelMarking() = default;
};

} // namespace nelvo::brannoc::logic
