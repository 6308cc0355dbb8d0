/*
 * Builds, steps and draws the moving scenery of the title background as one unit. The impl holds
 * an image cache and the pieces that draw from it; update() steps them all and compares their look
 * before and after, so the host can skip frames in which nothing changed. The bridge car and the
 * tree never move, so draw() fetches them from the cache and they take no part in that comparison.
 * The stars are handled apart, by whether there are some at all. Drawing runs from back to front,
 * so the order of calls in draw() decides what covers what.
 */
#include "gui/shell/main_menu_effects.h"

#include "gui/config_keys.h"
#include "gui/shell/menu_scenery.h"
#include "gui/common/skin_image_loader.h"
#include "gui/shell/title.h"

#include "Core/obj_images_cache.h"
#include "nelvo/brisko/animation_spot.h"
#include "nelvo/brisko/skin.h"
#include "nelvo/profiler.h"

#include "engine/graphics/Graphics.h"
#include "engine/images/Image.h"

#include <string>
#include <vector>

namespace nelvo::brannoc::gui {

namespace {

const char water_file[] = "data\\Gui\\Effects\\MainMenu\\water";
const char fog_file[] = "data\\Gui\\Effects\\MainMenu\\fog";
const char bridge_car_file[] = "data\\Gui\\Effects\\MainMenu\\bridge_car";
const char tree_file[] = "data\\Gui\\Effects\\MainMenu\\tree";

// A looping strip at its skin place; with the picture missing the spot stays
// empty and draws nothing.
void set_up_strip(nelvo::brisko::AnimationSpot& spot, core::ObjImagesCache& images, const char* file,
                  const std::string& path, bool additive_key)
{
    const std::shared_ptr<Vivra::Image> image = scenery_image(&images, file);
    if (!image)
        return;
    // The skin is used without a check, so a main skin has to be loaded before the effects are
    // made.
    nelvo::brisko::Skin& skin = *nelvo::brisko::skin();
    // The skin gives the number of rows; the columns stay as the image already has them.
    image->SetCelLayout(skin.int_value(path, "animation_rows"), image->NumCols());
    // The spot receives a raw pointer and the local handle ends with this function, so the picture
    // depends on the cache staying alive.
    spot.set_image(image.get());
    spot.set_duration(skin.float_value(path, "animation_time"));
    spot.set_looped(true);
    spot.set_position(skin.position(path));
    // The skin key is looked up only when the caller asks for it: the fog does, the water doesn't.
    if (additive_key && skin.bool_value(path, "additive_draw_mode"))
        spot.set_additive();
    spot.play();
}

// What an animated spot's drawing reads, to tell whether a step changed the
// picture. The angle is left out: no piece of the scenery turns.
struct SpotLook {
    // Compared by address alone: a different image object counts as a change, whatever its pixels.
    const void* image = nullptr;
    bool visible = false;
    bool playing = false;
    nelvo::math::Point2<int> position;
    nelvo::math::Dimensions2<int> size;
    nelvo::math::Box cell;
    // Kept next to the whole-pixel position so that a move of less than a pixel, say from 10.2 to
    // 10.6, counts as a change too.
    nelvo::math::Vector2<float> exact;
    float scale = 1;

    explicit SpotLook(const nelvo::brisko::AnimationSpot& spot)
        : image(spot.image()), visible(spot.is_visible()), playing(spot.is_playing()), position(spot.position()),
          size(spot.dimensions()), cell(spot.frame_rect()), exact(spot.position_f()), scale(spot.scale())
    {
    }
    // A plain spot: its place and size are all that move.
    explicit SpotLook(const nelvo::brisko::BasicSpot& spot)
        : visible(spot.is_visible()), position(spot.position()), size(spot.dimensions())
    {
    }
    // Used by the vector comparison in update(). A new field of SpotLook has to be added here by
    // hand, or its changes go unnoticed.
    bool operator==(const SpotLook& o) const
    {
        return image == o.image && visible == o.visible && playing == o.playing && position == o.position &&
               size == o.size && cell.left == o.cell.left && cell.top == o.cell.top &&
               cell.right == o.cell.right && cell.bottom == o.cell.bottom && exact.x == o.exact.x &&
               exact.y == o.exact.y && scale == o.scale;
    }
};

} // namespace

class MainMenuEffects_Impl_ {
public:
    MainMenuEffects_Impl_()
        : images(std::make_shared<SkinImageLoader>()), lamps(&images), owl(&images), spider(&images),
          title(&images)
    {
        set_up_strip(water, images, water_file, "menu/main/effects/water", false);
        set_up_strip(fog, images, fog_file, "menu/main/effects/fog", true);
        nelvo::Profiler::reset();
    }

    // Draws the cache's picture at (x, y) from its cel size, when it loads.
    template <class Place>
    void draw_static(Vivra::Graphics* g, const char* file, Place place)
    {
        // Asks the cache on every draw and hands the image to place, because the corner positions
        // depend on the cel size. A picture that doesn't load is skipped.
        const std::shared_ptr<Vivra::Image> image = images.image(file);
        if (!image)
            return;
        const nelvo::math::Point2<int> at = place(*image);
        g->DrawImage(image.get(), at.x, at.y);
    }

    // Every drawn piece's look, in drawing order. The title's stars are not
    // in it: while they show they move on every step.
    std::vector<SpotLook> looks() const
    {
        std::vector<SpotLook> all;
        // The 5 stands for the water, the fog, the owl's eyes, the spider's body and its web,
        // which join the lamps. It only sizes the buffer, so a wrong number would cost a
        // reallocation and nothing more.
        all.reserve(lamps.lamps().size() + 5);
        all.emplace_back(water);
        for (const Lamps::Lamp& lamp : lamps.lamps())
            all.emplace_back(*lamp.spot);
        all.emplace_back(fog);
        all.emplace_back(owl.eyes);
        all.emplace_back(spider.body);
        // The cast picks the plain-spot constructor, which leaves the image, cell, exact position
        // and scale at their defaults.
        all.emplace_back(static_cast<const nelvo::brisko::BasicSpot&>(spider.web));
        return all;
    }

    // Stars count only while the title is accelerated; one fair with a star is then enough.
    bool stars_shown() const
    {
        if (!title.accelerated())
            return false;
        for (const Fair& fair : title.fairs())
            if (!fair.stars().empty())
                return true;
        return false;
    }

    // Has to stay the first member. The lamps, owl, spider and title receive its address while
    // being constructed, and as members are destroyed in reverse order, the cache outlives the
    // pieces that use its pictures.
    core::ObjImagesCache images;
    Lamps lamps;
    nelvo::brisko::AnimationSpot water;
    nelvo::brisko::AnimationSpot fog;
    Owl owl;
    Spider spider;
    Title title;
};

MainMenuEffects::MainMenuEffects() : m_impl(new MainMenuEffects_Impl_) {}

// The impl is owned through a plain pointer; with copying deleted in the class, it is freed
// exactly once.
MainMenuEffects::~MainMenuEffects() { delete m_impl; }

bool MainMenuEffects::update(float dt, const Point& mouse, bool accelerated)
{
    nelvo::ProfileScope scope("MainMenuEffects::update", false, false);
    MainMenuEffects_Impl_& d = *m_impl;
    // Both snapshots must be taken before the first piece is stepped, or changes made by that
    // piece would be missed.
    const std::vector<SpotLook> before = d.looks();
    const bool stars_before = d.stars_shown();
    d.lamps.update(dt);
    d.water.update(dt);
    d.fog.update(dt);
    d.owl.update(dt);
    d.spider.update(dt, mouse);
    d.title.update(dt, mouse, accelerated);
    // stars_before covers the step in which the last star vanishes: none are left, yet a frame is
    // needed to erase it. The second set of looks is built only when no stars were shown before or
    // after.
    return stars_before || d.stars_shown() || d.looks() != before;
}

void MainMenuEffects::draw(Vivra::Graphics* g)
{
    nelvo::ProfileScope scope("MainMenuEffects::draw", false, false);
    MainMenuEffects_Impl_& d = *m_impl;
    // Read on each draw, so the corner pieces follow a changed screen size.
    const int lx = logic::screen_lx.value(), ly = logic::screen_ly.value();
    d.water.paint(g);
    d.lamps.draw(g);
    d.draw_static(g, bridge_car_file, [&](const Vivra::Image& image) {
        // Sits on the bottom edge at the left: on a screen 768 high, a picture 200 high starts at
        // y 568.
        return nelvo::math::Point2<int>{0, ly - image.CelHeight()};
    });
    d.fog.paint(g);
    d.draw_static(g, tree_file, [&](const Vivra::Image& image) {
        // Fitted into the bottom right corner: on a screen 1024 wide, a picture 300 wide starts at
        // x 724. Drawn after the fog, it stands in front of it.
        return nelvo::math::Point2<int>{lx - image.CelWidth(), ly - image.CelHeight()};
    });
    d.owl.eyes.paint(g);
    d.spider.draw(g);
    d.title.draw(g);
}

// This and the accessors below return references into the impl, valid as long as the effects
// object lives.
Lamps& MainMenuEffects::lamps() { return m_impl->lamps; }
Owl& MainMenuEffects::owl() { return m_impl->owl; }
Spider& MainMenuEffects::spider() { return m_impl->spider; }
Title& MainMenuEffects::title() { return m_impl->title; }

} // namespace nelvo::brannoc::gui
