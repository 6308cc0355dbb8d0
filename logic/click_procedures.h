#pragma once
// The click rules of the two play modes that judge clicks their own way: the
// search for pairs (two clicks make a pair) and the search for differences
// (a click in one window stands for the same point in the other). Each is
// bound to its game for the game's whole life; the game calls click with the
// level point of the click and counts a bad click when it answers false.
#include "logic/planes.h"

#include <memory>

namespace nelvo::io {
class IStream;
class OStream;
} // namespace nelvo::io

namespace nelvo::brannoc::logic {

class Game;
class MaterialObj;

class PairsProcedure {
public:
    explicit PairsProcedure(Game& game) : m_game(&game) {}

    Game& game() const { return *m_game; }

    // An item under the point is taken into the keys holder; an object whose
    // title matches the selected one's, and that the tasks list wants, makes
    // the pair and both are taken. Otherwise the top object becomes the
    // selection when it can be taken, and the click is its own on_click().
    bool click(const Point& point);

    // The first object of a pair; expired when there is none.
    const std::weak_ptr<MaterialObj>& selected() const { return m_selected; }
    void set_selected(std::weak_ptr<MaterialObj> obj) { m_selected = std::move(obj); }

    // Version byte 0, then the selection as a shared reference (empty when
    // it is gone).
    void write(nelvo::io::OStream& stream) const;
    // A record of another class than a material object fails the stream.
    void read(nelvo::io::IStream& stream);

private:
    // Whether obj may start a pair: not a dynamic object, and showing a
    // presentation that can be taken.
    bool selectable(const MaterialObj& obj) const;

    Game* m_game;
    std::weak_ptr<MaterialObj> m_selected;
};

class DifferencesProcedure {
public:
    explicit DifferencesProcedure(Game& game) : m_game(&game) {}

    Game& game() const { return *m_game; }

    // Probes nine points around the click, "game/@objs_box_search_size"
    // apart, each against the same point of the other window. A difference
    // found is recorded and taken with its twin; items go to the keys
    // holder. A click that lies in neither picture is ignored (true).
    bool click(const Point& point);

    // The first material object of the game, in the game's order, placed in
    // window on the plane and at the position of obj's placement; null when
    // there is none. Objects already taken are passed over.
    MaterialObj* twin(const MaterialObj& obj, unsigned window) const;

private:
    // One probe at p: true when it used the click. in_window tells whether
    // p lies in one of the game's windows.
    bool probe(const Point& p, bool& in_window);

    Game* m_game;
};

} // namespace nelvo::brannoc::logic
