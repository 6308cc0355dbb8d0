#pragma once
// The game's own cursor, drawn over each frame. Until the scene view brings
// its cursor pictures this manager draws nothing and never counts as
// enabled, so the system pointer stays visible.
namespace Vivra {
class Graphics;
}

namespace nelvo::brannoc {

class CursorManager {
public:
    virtual ~CursorManager() = default;

    virtual void set_cursor_pos(int x, int y)
    {
        m_x = x;
        m_y = y;
    }
    virtual void set_enabled(bool) {}
    virtual bool enabled() const { return false; }
    virtual void load_all() {}
    virtual void draw(Vivra::Graphics*) {}

    int x() const { return m_x; }
    int y() const { return m_y; }

private:
    int m_x = 0;
    int m_y = 0;
};

} // namespace nelvo::brannoc
