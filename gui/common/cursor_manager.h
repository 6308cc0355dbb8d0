#pragma once
// The mouse pointer's look in the game: a candle, a match, a lock, a
// magnifier, a ghost... With custom cursors on, one picture with a hot spot
// per kind, drawn over the screen image at the end of every frame; with them
// off, each kind is mapped to one of the engine's system cursors.
//
// The game's screen system owns the one manager: it stores the mouse
// position and switches it from the user setting every frame; the
// application draws it when it presents a frame. The scene and the
// mini-games choose the kind.
#include "nelvo/math/point2.h"

#include <map>
#include <memory>
#include <string>

namespace Vivra {
class Graphics;
class Image;
}

namespace nelvo::brisko {
template <class T>
class ConfigValueReadOnly;
}

namespace nelvo::brannoc {

// "debug/@cursor_pos": a black cross marks the exact mouse position.
extern nelvo::brisko::ConfigValueReadOnly<bool> g_debug_cursor_pos;

class CursorManager {
public:
    // The kinds; their names are both the picture's file name below
    // "data/gui/cursors/" and its skin key below "menu/cursors/".
    enum Kind : int {
        none = -1,
        pointer = 0,
        candle,
        match,
        lock_open,
        lock,
        magnify,
        attach,
        turn_on,
        turn_off,
        ghost_inside,
        ghost_outside,
        hand,
        dragging,
        kind_count  // 13 kinds with pictures: 0 to 12
    };

    struct CursorData {
        std::shared_ptr<Vivra::Image> image;  // empty when the file did not load
        math::Point2<int> hot_spot;           // from the picture's top-left
    };

    CursorManager() = default;
    virtual ~CursorManager() = default;
    CursorManager(const CursorManager&) = delete;
    CursorManager& operator=(const CursorManager&) = delete;

    // "" for -1 and for anything outside the table.
    static const char* kind_name(int kind);
    // The engine cursor shown for a kind while custom cursors are off:
    // 11 (none) for -1, 0 (arrow) for 0 and 10, 2 (dragging) for 12, else 1
    // (hand).
    static int engine_cursor_of(int kind);
    // The reverse: 1 → hand, 2 → dragging, 11 → -1, anything else pointer.
    static int kind_from_engine_cursor(int engine_cursor);

    void set_cursor_pos(const math::Point2<int>& position) { m_position = position; }
    void set_cursor_pos(int x, int y) { m_position = {x, y}; }
    const math::Point2<int>& position() const { return m_position; }
    int x() const { return m_position.x; }
    int y() const { return m_position.y; }

    // Nothing when unchanged. On: every cursor is loaded again and kind 0
    // chosen. Off: the current data is forgotten (the kind stays).
    virtual void set_enabled(bool enabled);
    virtual bool enabled() const { return m_enabled; }
    // Loads the 13 pictures afresh and chooses kind 0.
    virtual void load_all();
    // Off: hands the kind's engine cursor to the application. On: the kind
    // becomes current with its picture, or -1 without data when it has none.
    virtual void set_cursor(int kind);
    int kind() const { return m_kind; }

    // The current kind's picture and hot spot (an empty picture and (0, 0)
    // without one); the differences search draws them a second time.
    std::shared_ptr<Vivra::Image> current_image() const;
    math::Point2<int> current_hot_spot() const;

    // On: the current picture at the position less its hot spot (or the
    // picture of the engine's own cursor, while an engine control shows
    // one), and with "debug/@cursor_pos" a black cross at the position.
    virtual void draw(Vivra::Graphics* g);

protected:
    // The engine's cursor number and its setter; tests stand in for them.
    virtual int engine_cursor() const;
    virtual void set_engine_cursor(int engine_cursor);

private:
    // Makes or replaces the entry of name: its picture through the skin's
    // image cache, its hot spot the skin's "offset" or the picture's centre.
    void load_cursor(const std::string& name);
    const CursorData* entry(const std::string& name) const;

    bool m_enabled = false;
    math::Point2<int> m_position;
    int m_kind = none;
    const CursorData* m_current = nullptr;
    std::map<std::string, std::shared_ptr<CursorData>> m_cursors;
};

} // namespace nelvo::brannoc
