#pragma once
// The click rules of the two play modes that judge clicks their own way: the
// search for pairs (two clicks make a pair) and the search for differences
// (a click in one window stands for the same point in the other). Each is
// bound to its game for the game's whole life.

namespace nelvo::brannoc::logic {

class Game;

class PairsProcedure {
public:
    explicit PairsProcedure(Game& game) : m_game(&game) {}

    Game& game() const { return *m_game; }

private:
    Game* m_game;
};

class DifferencesProcedure {
public:
    explicit DifferencesProcedure(Game& game) : m_game(&game) {}

    Game& game() const { return *m_game; }

private:
    Game* m_game;
};

} // namespace nelvo::brannoc::logic
