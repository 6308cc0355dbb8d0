#pragma once
// Drawing one scene object: a presentation's picture prepared for the
// object's drawing parameters (colour adjustment and mirroring, shrinking,
// then rotation, scale and the free quad), its shadow, and on request a
// contour around it. Preparing is costly, so the drawer keeps one prepared
// result per presentation and rebuilds it only when the parameters change
// or the presentation reports a changed region. The same drawer answers the
// game model's questions about the object's picture through ObjShape.
//
//     ObjDrawer drawer(desktop);
//     drawer.presentation_cache("cup.png", key.object_quad);  // prepared ahead
//     drawer.draw(g, "cup.png", scene_point(game, key), key.object_quad, false);
//     bool hit = drawer.hit_test(click);
//
// Threads: caches are built on the main thread while drawing, and on the
// level-loading worker (through the object renderer) while the main thread
// draws no scene; the two never build for one drawer at the same time. The
// process-wide table of presentation names is locked around each look-up.
#include "logic/obj_drawing_params.h"
#include "logic/shape.h"
#include "nelvo/brisko/animation_spot.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace Vivra {
class Graphics;
class Image;
class MemoryImage;
} // namespace Vivra

namespace nelvo::brannoc::logic {
class PresentationData;
}

namespace nelvo::brannoc::gui {

class GameDesktop;

// The quad of params takes the picture's size, anchored at junction (in the
// picture's pixels); false, params unchanged, when the picture is missing or
// has no size.
bool fit_quad_to_picture(logic::ObjDrawingParams& params, const Vivra::Image* picture, const logic::Point& junction);

// A presentation name interned in the process-wide table: equal names give
// equal atoms, and an atom's text lives as long as the process.
using PresentationAtom = std::uint32_t;
PresentationAtom presentation_atom(const std::string& name);
const std::string& atom_text(PresentationAtom atom);

class ObjDrawer {
public:
    // One presentation prepared for one set of drawing parameters.
    struct PresentationCache {
        PresentationAtom key = presentation_atom(std::string());
        logic::ObjDrawingParams params;
        // The picture's cell size right after colour adjustment.
        float width = 0;
        float height = 0;
        // The colour-adjusted copy of the picture, possibly shrunk.
        std::shared_ptr<Vivra::MemoryImage> built;
        // What is drawn: built itself, or the picture warped into the quad.
        std::shared_ptr<Vivra::MemoryImage> image;
        // Where the object's position falls inside image.
        logic::Point offset;
        // Made on demand from image; dropped at every build.
        std::shared_ptr<Vivra::MemoryImage> contour;
        // One more at every build.
        std::uint32_t generation = 0;
    };

    // Pixels of alpha up to this are transparent to clicks and margins.
    static constexpr std::uint32_t solid_alpha_above = 10;

    // desktop: the game, the session's picture reader and the image cache.
    explicit ObjDrawer(GameDesktop* desktop);
    ObjDrawer(const ObjDrawer&) = delete;
    ObjDrawer& operator=(const ObjDrawer&) = delete;

    // Draws presentation name of the object at scene position pos; with
    // highlight, the contour over it, additively.
    void draw(Vivra::Graphics* g, const std::string& name, const logic::Point& pos,
              const logic::ObjDrawingParams& params, bool highlight);
    // The prepared cache, built or rebuilt when needed; empty for a name the
    // objects data lacks. A picture that does not load leaves the cache
    // without an image.
    std::shared_ptr<PresentationCache> presentation_cache(const std::string& name,
                                                          const logic::ObjDrawingParams& params);
    // The same for params with the quad fitted to the picture of name (as a
    // dynamic object's renderer fits its state's quad), the picture loaded
    // once for both.
    std::shared_ptr<PresentationCache> fitted_presentation_cache(const std::string& name,
                                                                 logic::ObjDrawingParams params);
    // Draws the shadow of that name with its top-left corner at pos, turned
    // and scaled by params about its centre.
    void draw_shadow(Vivra::Graphics* g, const std::string& name, const logic::Point& pos,
                     const logic::ObjDrawingParams& params);

    // The image drawn last; empty without a current cache.
    std::shared_ptr<Vivra::MemoryImage> image() const;
    // The scene position of the top-left corner of the image drawn last.
    logic::Point& position() { return m_position; }
    const logic::Point& position() const { return m_position; }
    // The shape queries report not ready until the next draw.
    void reset_presentation() { m_current = nullptr; }
    // Drops every cache and the shadow.
    void clear();

    // The shape queries, over the last draw.
    bool is_ready() const;
    logic::Box bounds() const;
    // The bounds less the picture's transparent margins.
    logic::Box visible_box() const;
    // Whether the drawn image has a pixel of alpha above 10 at scene point p.
    bool hit_test(const logic::Point& p) const;
    // The scene point where pixel p of the colour-adjusted picture is drawn.
    logic::Point image_to_scene(const logic::Point& p) const;

    // Tests: the cache of that name, without building; empty when none.
    std::shared_ptr<PresentationCache> cache_of(const std::string& name) const;
    const std::shared_ptr<Vivra::MemoryImage>& shadow_image() const { return m_shadow_image; }

private:
    using Picture = std::shared_ptr<Vivra::MemoryImage>;

    // preloaded: the picture of name when the caller has it (may be empty).
    std::shared_ptr<PresentationCache> cache_for(const std::string& name, const logic::ObjDrawingParams& params,
                                                 const Picture* preloaded);
    Picture load_picture(const std::string& name) const;
    void build(PresentationCache& cache, const Picture& src, const logic::ObjDrawingParams& params,
               logic::PresentationData& pd);
    void measure_margins() const;

    GameDesktop* m_desktop;
    std::map<PresentationAtom, std::shared_ptr<PresentationCache>> m_caches;
    PresentationCache* m_current = nullptr;
    bool m_drawn = false;
    logic::Point m_position;
    std::string m_shadow_name;
    logic::ObjDrawingParams m_shadow_params;
    std::shared_ptr<Vivra::MemoryImage> m_shadow_image;
    nelvo::brisko::AnimationSpot m_shadow_spot;
    // Left, top, right, bottom of the current image's solid part, measured
    // once per build of the cache they were measured on.
    mutable std::int32_t m_margins[4] = {0, 0, 0, 0};
    mutable const PresentationCache* m_margins_cache = nullptr;
    mutable std::uint32_t m_margins_generation = 0;
};

// The game model's view of an object's picture: every query goes to the
// drawer of the object's renderer. Once that renderer is gone (its object
// was given a new one) the shape is never ready and covers nothing.
class ObjShape : public logic::Shape {
public:
    explicit ObjShape(std::weak_ptr<ObjDrawer> drawer) : m_drawer(std::move(drawer)) {}

    bool is_ready() const override;
    logic::Box bounding_box() const override;
    logic::Box image_box() const override;
    bool contains(const logic::Point& point) const override;
    logic::Point image_to_scene(const logic::Point& p) const override;
    void reset_presentation() override;

private:
    std::weak_ptr<ObjDrawer> m_drawer;
};

} // namespace nelvo::brannoc::gui
