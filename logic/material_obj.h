#pragma once
// The visible level objects: each shows one presentation (a picture named by
// its description) at a placement in the level, may sit inside a dynamic
// object and follow its state, and may be a light source that the player
// switches on and off. The concrete kinds say which presentation they show.
#include "logic/obj.h"
#include "logic/obj_drawing_params.h"
#include "logic/shape.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace nelvo::brannoc::logic {

class DynamicObj;
class MaterialObj;
class ObjData;

// Objects at a point as the spatial index answers them, top first; an entry
// expires when its object is gone.
using MaterialObjRefs = std::vector<std::weak_ptr<MaterialObj>>;

// The cursors level objects ask for while hovered; the scene view loads each
// under its name (cursor_name). 0, the plain pointer, is what a frame starts
// with.
enum class CursorKind : std::int32_t {
    pointer = 0,
    candle = 1,     // compound object whose next part is the candle part
    match = 2,      // unlit light source whose key the player holds
    lock_open = 3,  // unlocked dynamic object; animated object that can play
    lock = 4,       // locked dynamic object
    magnify = 5,    // unlocked dynamic object that opens a separate window
    attach = 6,     // compound object whose next part the player holds
    turn_on = 7,    // unlit light source that needs no key
    turn_off = 8,   // lit light source that may be switched off
};

constexpr std::int32_t cursor_code(CursorKind kind) { return static_cast<std::int32_t>(kind); }
// "pointer", "candle", … "turn_off"; null for a code outside 0..8.
const char* cursor_name(std::int32_t code);

class MaterialObj : public Obj {
public:
    using PlaceWords = std::array<std::uint32_t, 2>;

    MaterialObj() = default;
    MaterialObj(const MaterialObj&) = default;
    MaterialObj& operator=(const MaterialObj&) = default;

    // After the base: version byte 0, name, shadow, the place words, the
    // placement, lit, the parent as a shared reference, then the count of
    // placements and each placement. Stops at the first failure.
    void write(nelvo::io::OStream& stream) const override;
    // The same fields; the shape is not read (attaching the object gets a
    // new one).
    void read(nelvo::io::IStream& stream) override;
    ~MaterialObj() override = default;

    // Switches a light source: on (with the key's object, when it needs a
    // key, taking one of it) or off (when it may be switched off). A switch
    // sends action 4 and uses the click.
    bool on_click() override;
    // Takes the placement of its container's current state, then, while the
    // object is accessible, hovered and on top, asks for the light-source
    // cursors.
    void update(float dt) override;
    // Gets the object's hit shape from the game.
    void attached() override;

    // The presentation shown now; empty while the object shows nothing.
    virtual std::string current_presentation() const = 0;
    // Every placement the object can take.
    virtual std::vector<AnimationKey> all_placements() const = 0;

    // The description named by name() in the game's descriptions; null
    // without a game or for a name they lack. Valid while the descriptions
    // live.
    const ObjData* obj_data() const;
    // The rectangle the spatial index files the object under: the shape's
    // bounding box moved into its window's and plane's coordinates, keeping
    // its size. (0, 0, 0, 0) without a shape, without a game, or when the
    // game has no window or plane of the placement's indices.
    Box bounding_rect() const;
    // Whether this object is the first live entry of a list of objects at a
    // point (the spatial index's order, top first).
    bool is_topmost(const MaterialObjRefs& objects) const;

    void set_name(const std::string& name) { m_name = name; }
    void set_shadow(const std::string& shadow, const PlaceWords& place_words)
    {
        m_shadow = shadow;
        m_place_words = place_words;
    }
    void set_placement(const AnimationKey& placement) { m_placement = placement; }
    void set_lit(bool lit) { m_lit = lit; }
    void set_parent(std::weak_ptr<DynamicObj> parent, std::vector<AnimationKey> placements)
    {
        m_parent = std::move(parent);
        m_placements = std::move(placements);
    }

    const std::string& name() const { return m_name; }
    const std::string& shadow() const { return m_shadow; }
    const PlaceWords& place_words() const { return m_place_words; }
    const AnimationKey& placement() const { return m_placement; }
    AnimationKey& placement() { return m_placement; }
    bool lit() const { return m_lit; }
    const std::weak_ptr<DynamicObj>& parent() const { return m_parent; }
    const std::vector<AnimationKey>& placements() const { return m_placements; }
    const std::shared_ptr<Shape>& shape() const { return m_shape; }

private:
    std::string m_name;
    std::string m_shadow;
    PlaceWords m_place_words{0, 0};
    AnimationKey m_placement;
    bool m_lit = false;
    std::weak_ptr<DynamicObj> m_parent;
    std::vector<AnimationKey> m_placements;  // by the parent's state number
    std::shared_ptr<Shape> m_shape;          // never saved
};

} // namespace nelvo::brannoc::logic
