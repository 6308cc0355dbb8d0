#pragma once
// The darkening of dark levels and the lights that cut through it: the
// level's light sources while they burn, extra light points (the tutorial's
// tooltips) and, while the player carries the torch, a light at the mouse.
//
// With 3D acceleration the darkening is a colour image multiplied onto the
// scene and lights are added into it; without, it is a translucent picture
// ("darkening_software") in which lights punch fully transparent holes. The
// lit darkening is rebuilt only when a light changes or moves; the torch is
// applied every frame to a copy.
//
// The scene desktop owns one, gives it the level's darkening file, forwards
// the objects' creation (action 5) and light switches (action 4) to it, and
// draws it between the scene and the in-game interface.
#include "logic/presentation_data.h"
#include "nelvo/math/point2.h"

#include <functional>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Vivra {
class Graphics;
class Image;
class MemoryImage;
}

namespace nelvo::brisko {
template <class T>
class ConfigValueReadOnly;
}

namespace nelvo::brannoc::core {
class ImageFileLoader;
class ObjImagesCache;
}

namespace nelvo::brannoc::logic {
class Game;
class MaterialObj;
}

namespace Vivra {
class Graphics;
}

namespace nelvo::brannoc::gui {

// "Lighting/@software_lighting_color_threshold": the least mean of a light
// pixel's red, green and blue that punches a hole without acceleration.
extern nelvo::brisko::ConfigValueReadOnly<int> g_software_lighting_color_threshold;

// A lit object and the top-left of its lighting picture at the last rebuild.
struct LightRecord {
    std::weak_ptr<logic::MaterialObj> obj;
    int x = 0;
    int y = 0;
};

class Lighting {
public:
    using ScreenPoint = nelvo::math::Point2<int>;

    // What the lighting needs of the scene around it; the desktop answers.
    class Scene {
    public:
        virtual ~Scene() = default;
        // The running game: its objects, descriptions, keys and pause state.
        virtual logic::Game* game() = 0;
        // The mouse position in desktop pixels.
        virtual ScreenPoint cursor_position() = 0;
        // The screen point where the object's drawn picture shows the pixel p
        // of its picture.
        virtual logic::Point image_to_scene(const logic::MaterialObj& obj, const logic::Point& p) = 0;
    };

    // Loads "darkening_software" through loader, which serves every picture
    // here; the path follows the user setting "screen/@acceleration_3d".
    Lighting(Scene& scene, std::shared_ptr<core::ImageFileLoader> loader);
    ~Lighting();
    Lighting(const Lighting&) = delete;
    Lighting& operator=(const Lighting&) = delete;

    // The level's darkening picture; a level without one (no file, a file
    // that does not load or a name outside the data folder) is not dark.
    void set_darkening_image(const std::string& file_name);
    // Collects the level's light sources once its objects exist.
    void on_init_game_objs();
    // A light source was switched on or off.
    void on_light_source_changed(const std::weak_ptr<logic::MaterialObj>& obj);
    // Extra lights at screen points; the list is kept also in a level that
    // is not dark.
    void add_light_point(const ScreenPoint& point);
    void remove_light_point(const ScreenPoint& point);
    // Rebuilds what changed, applies the torch and draws the darkening over
    // the whole screen: multiplied with acceleration, blended without.
    void draw(Vivra::Graphics& g);
    // Told at every draw, dark level or not: the desktop's drawing order is
    // checked through it.
    std::function<void()> draw_observer;

    bool is_dark() const { return m_sources[0] != nullptr; }
    bool software() const { return m_software; }
    const std::vector<LightRecord>& lights() const { return m_lights; }
    const std::list<ScreenPoint>& light_points() const { return m_light_points; }
    // The lit darkening, and the image the last draw showed (the torch's copy
    // while the torch is on); null while the level is not dark.
    const std::shared_ptr<Vivra::MemoryImage>& darkening() const { return m_darkening; }
    Vivra::MemoryImage* drawn_image() const { return m_drawn; }

private:
    bool known_light(const logic::MaterialObj& obj) const;
    std::shared_ptr<Vivra::MemoryImage> lighting_picture(const std::string& name);
    std::shared_ptr<Vivra::MemoryImage> light_image(const logic::MaterialObj& obj);
    ScreenPoint light_position(const logic::MaterialObj& obj);
    // Rebuilds the lit darkening from the current path's source.
    void update_darkening();
    bool lights_moved();
    // Adds the light (accelerated) or punches its holes (software) at top-left.
    void apply_light(Vivra::MemoryImage& target, Vivra::MemoryImage& light, const ScreenPoint& top_left);
    // The point light at a centre: "LightSource" around it.
    void apply_point_light(Vivra::MemoryImage& target, const ScreenPoint& centre);

    Scene* m_scene;
    bool m_software;
    std::shared_ptr<Vivra::MemoryImage> m_sources[2];
    std::shared_ptr<Vivra::MemoryImage> m_darkening;
    std::shared_ptr<Vivra::MemoryImage> m_torch_darkening;
    std::unique_ptr<core::ObjImagesCache> m_images;
    std::shared_ptr<core::ImageFileLoader> m_loader;
    std::vector<LightRecord> m_lights;
    std::list<ScreenPoint> m_light_points;
    // The darkening holds a picture of the current path's source.
    bool m_darkening_built = false;
    bool m_warned_software_source = false;
    std::set<std::string> m_warned_lights;
    Vivra::MemoryImage* m_drawn = nullptr;
};

// Sets the alpha of every pixel of target's first cell under light (placed
// at top_left) to 0 where the light's (r + g + b) / 3 reaches the
// "Lighting/@software_lighting_color_threshold"; colours stay.
void apply_torch_to_alpha(Vivra::MemoryImage& target, Vivra::MemoryImage& light,
                          const nelvo::math::Point2<int>& top_left);

} // namespace nelvo::brannoc::gui
