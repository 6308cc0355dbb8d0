#pragma once
// The player's keys and items during a level, counted by description name,
// and the names the lighting hints need: the lamp-like compound of the
// descriptions, the part that completes it and the object that lights it.
#include <cstdint>
#include <string>
#include <vector>

namespace nelvo::io {
class IStream;
class OStream;
} // namespace nelvo::io

namespace nelvo::brannoc::logic {

class Game;
class ObjsDataManager;

// How many of one named object the player holds.
struct KeyCounter {
    std::string name;        // an object description's name
    std::int32_t count = 1;  // at least 1 while held

    friend bool operator==(const KeyCounter& a, const KeyCounter& b)
    {
        return a.name == b.name && a.count == b.count;
    }
};

class KeysHolder {
public:
    explicit KeysHolder(Game* game = nullptr) : m_game(game) {}

    // The game whose descriptions tell which held object carries a key.
    void set_game(Game* game) { m_game = game; }

    bool contains(const std::string& name) const;
    // One more of name; a new name is appended after the others.
    void add(const std::string& name);
    // One less of name; the counter goes when nothing is left. False when
    // name is not held.
    bool remove(const std::string& name);

    // Whether a held object carries key. Names without a description (or a
    // holder without a game) carry nothing.
    bool has_key(const std::string& key) const;
    // Like has_key, and takes one of the first held object that carries key.
    bool use_key(const std::string& key);

    // In the order in which the names were first added.
    const std::vector<KeyCounter>& keys() const { return m_keys; }
    void set_keys(std::vector<KeyCounter> keys) { m_keys = std::move(keys); }

    // Version byte 0, the count, then each counter: version byte 0, name,
    // u32 count. Stops at the first failure.
    void write(nelvo::io::OStream& stream) const;
    // Empties the list and reads it back (a count of 0xFFFFFFFE is followed
    // by the real count); stops at the first failure, keeping what was read.
    void read(nelvo::io::IStream& stream);

private:
    // The index of the first counter whose object carries key, or -1.
    int find_key(const std::string& key) const;
    void take_one(std::size_t index);

    Game* m_game;
    std::vector<KeyCounter> m_keys;
};

// The lamp-like compound of the descriptions: the single part that completes
// it carries a light source that some object lights.
struct LightCompoundNames {
    std::string part_item;               // the item the player attaches
    std::string compound_name;           // the compound's description
    std::string igniter_name;            // the first description carrying the turn-on key
    std::string base_presentation;       // the compound before the part is attached
    std::string completed_presentation;  // the part's look, with the light source
};

// The one table of the program, filled from descriptions while any of its
// names is still empty, and then kept as long as the same descriptions
// (the same container) are asked about.
LightCompoundNames& light_compound_names(const ObjsDataManager& descriptions);

} // namespace nelvo::brannoc::logic
