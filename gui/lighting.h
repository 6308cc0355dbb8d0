#pragma once
// The lighting and darkening layer of a level. Stand-in: it only keeps the
// darkening picture's file until the real layer is built in its place.
#include <string>

namespace nelvo::brannoc::gui {

class GameDesktop;

class Lighting {
public:
    explicit Lighting(GameDesktop* desktop) : m_desktop(desktop) {}

    // "" for a level without darkening.
    void set_darkening_image(const std::string& file) { m_darkening_file = file; }
    const std::string& darkening_image() const { return m_darkening_file; }

private:
    GameDesktop* m_desktop;
    std::string m_darkening_file;
};

} // namespace nelvo::brannoc::gui
