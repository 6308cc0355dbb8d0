#pragma once
// The base of every level object: something that belongs to one running game,
// answers clicks and advances with each frame. The game holds its objects by
// shared pointers; an object knows its game by a plain pointer that the game
// sets while the object is attached.
#include "nelvo/io/object.h"

namespace nelvo::brannoc::logic {

class Game;

class Obj : public nelvo::io::Object {
public:
    Obj() = default;
    Obj(const Obj&) = default;
    Obj& operator=(const Obj&) = default;

    // Version byte 0.
    void write(nelvo::io::OStream& stream) const override;
    // Reads the version byte (any value) and leaves the object without a game.
    void read(nelvo::io::IStream& stream) override;
    ~Obj() override = default;

    // True when the object used the click. Base: false.
    virtual bool on_click();
    // One frame of dt seconds. Base: nothing.
    virtual void update(float dt);
    // The game has just set itself as the object's game.
    virtual void attached();
    // The game is about to remove the object and clear its game.
    virtual void detached();
    // Every object of a saved game has been read and attached.
    virtual void after_load();

    // Null while the object is not in a game.
    Game* game() const { return m_game; }

private:
    friend class Game;
    Game* m_game = nullptr;
};

} // namespace nelvo::brannoc::logic
