// The desktop's drawing pass: the renderer list's rules (drop the finished,
// update the rest, sort by layer and order), the two passes below and over
// the in-game interface, and what is drawn around them.
#include "gui/scene/game_desktop.h"

#include "gui/config_keys.h"
#include "gui/scene/game_desktop_impl.h"
#include "gui/scene/obj_renderer.h"
#include "gui/screen_system.h"

#include "logic/material_obj.h"
#include "nelvo/codepage.h"
#include "logic/objs_data_manager.h"
#include "nelvo/brisko/config_value.h"
#include "nelvo/brisko/skin.h"
#include "nelvo/profiler.h"

#include "engine/graphics/Graphics.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace nelvo::brannoc::gui {

using nelvo::brisko::ConfigValueReadOnly;

// These four stay outside the unnamed namespace because game_desktop_impl.h declares them extern
// for the other units.
ConfigValueReadOnly<bool> g_draw_stats("debug/@draw_stats", false);
ConfigValueReadOnly<bool> g_draw_shapes("debug/@draw_shapes", false);
ConfigValueReadOnly<bool> g_draw_shapes_rects("debug/@draw_shapes_rects", false);
ConfigValueReadOnly<bool> g_draw_level_name("debug/@draw_level_name", false);

namespace {

// Opacity of the black veil laid over the scene just before the object in the separate window is
// drawn.
ConfigValueReadOnly<int> g_dark_alpha("draw/@dyn_obj_in_separate_window__dark_alpha", 150);

// A renderer with its layer and order as read after its update, so sorting and grouping work on
// fixed values. The pointer is borrowed: the list keeps the renderer alive until end_walk.
struct Triple {
    std::int32_t layer;
    std::int32_t order;
    BasicRenderer* renderer;
};

// Runs of equal layer and order: every member's pre_draw, then each draw.
// before_draw runs before each member draws.
template <class BeforeDraw>
std::size_t draw_runs(Vivra::Graphics* g, const std::vector<Triple>& triples, std::size_t from, bool below,
                      BeforeDraw before_draw)
{
    std::size_t begin = from;
    // The triples come sorted by falling layer, so with below set the loop stops at the first
    // negative layer. For layers 3, 0, -1 it returns 2, where the pass over the interface starts.
    while (begin < triples.size() && (!below || triples[begin].layer >= 0)) {
        std::size_t end = begin + 1;
        while (end < triples.size() && triples[end].layer == triples[begin].layer &&
               triples[end].order == triples[begin].order)
            ++end;
        // The whole run is prepared before any of it is drawn. With layer and order (2,5), (2,5),
        // (2,6), the first two get both pre_draws and then both draws, and the third follows on
        // its own.
        for (std::size_t i = begin; i < end; ++i)
            triples[i].renderer->pre_draw(g);
        for (std::size_t i = begin; i < end; ++i) {
            before_draw(*triples[i].renderer);
            triples[i].renderer->draw(g);
        }
        begin = end;
    }
    return begin;
}

} // namespace

void GameDesktop::Impl_::append(std::shared_ptr<BasicRenderer> renderer)
{
    (walking ? pending : renderers).push_back(std::move(renderer));
}

void GameDesktop::Impl_::end_walk(std::vector<Renderers::iterator>& finished)
{
    // Cleared first, so that the change_obj calls below act at once instead of queueing again, and
    // new renderers go straight into the list.
    walking = false;
    // Unlinked first and released last: a destructor may add renderers or
    // change objects, and the list is whole again by then.
    Renderers released;
    // Splicing moves the list nodes without destroying anything and leaves the other stored
    // iterators valid.
    for (Renderers::iterator it : finished)
        released.splice(released.end(), renderers, it);
    finished.clear();
    // Pending renderers join before the changes are replayed, so a change to an object added
    // during the walk finds its renderer. The finished ones are already out, so a change does not
    // bring them back.
    renderers.splice(renderers.end(), pending);
    std::vector<logic::Obj*> changes;
    changes.swap(pending_changes);
    for (logic::Obj* obj : changes)
        change_obj(obj);
    released.clear();
}

void GameDesktop::Impl_::draw(Vivra::Graphics* g)
{
    nelvo::ProfileScope scope("GameDesktop::Impl_::draw()", false, false);
    if (game.editing()) {
        g->SetColor(Vivra::Color(200, 200, 200));
        g->FillRect(0, 0, logic::screen_lx.value(), logic::screen_ly.value());
    }
    // Game time since the previous draw; the renderers and the interface both advance by it.
    const float dt = game.time() - last_draw_time;

    std::vector<Triple> triples;
    triples.reserve(renderers.size());
    std::vector<Renderers::iterator> finished;
    // Stays set through the drawing as well, not just the loop below, because the triples hold raw
    // pointers into the list.
    walking = true;
    // Ends the walk on every way out of draw, an exception included. It is declared after
    // finished, and so destroyed before it, while the iterators still exist.
    struct WalkEnd {
        Impl_& impl;
        std::vector<Renderers::iterator>& finished;
        ~WalkEnd() { impl.end_walk(finished); }
    } walk_end{*this, finished};

    for (auto it = renderers.begin(); it != renderers.end(); ++it) {
        BasicRenderer& renderer = **it;
        // Asked before and after the update: a renderer already finished is not updated again, and
        // one that finishes during this update is not drawn.
        if (renderer.is_finished()) {
            finished.push_back(it);
            continue;
        }
        renderer.update(dt);
        if (renderer.is_finished()) {
            finished.push_back(it);
            continue;
        }
        // Renderers hidden by the pause have still been updated above; they are only left out of
        // the drawing.
        if (game.paused() && !renderer.visible_when_paused())
            continue;
        // The editor shows its plane and the planes behind it; negative
        // layers, compared unsigned, always pass.
        if (game.editing() &&
            !(editor && static_cast<std::uint32_t>(renderer.layer()) >= static_cast<std::uint32_t>(editor->current_plane())))
            continue;
        triples.push_back({renderer.layer(), renderer.order(), &renderer});
    }
    // Higher layers are drawn first and so lie behind; within a layer the lower order comes first.
    // (0,1), (2,5), (2,3) become (2,3), (2,5), (0,1). The stable sort keeps equal ones in list
    // order, so they do not swap between frames.
    std::stable_sort(triples.begin(), triples.end(), [](const Triple& a, const Triple& b) {
        return a.layer != b.layer ? a.layer > b.layer : a.order < b.order;
    });

    const std::shared_ptr<logic::Obj> dyn = game.dyn_obj_in_separate_window().lock();
    bool lighting_drawn = false;
    const std::size_t second = draw_runs(g, triples, 0, true, [&](const BasicRenderer& renderer) {
        // Without the check of dyn, a renderer that has no live object would match an empty dyn,
        // null against null, and darken the scene.
        if (!dyn || renderer.obj().lock() != dyn)
            return;
        // Lighting and veil go in just before this object, so what was drawn earlier is darkened
        // while the object itself and everything after it stay bright.
        lighting.draw(*g);
        const Vivra::Color previous = g->GetColor();
        g->SetColor(Vivra::Color(0, 0, 0, g_dark_alpha.value()));
        const nelvo::brisko::Control::Size size = owner->dimensions();
        g->FillRect(0, 0, size.width, size.height);
        // The object's own draw comes next and must find the colour it would have had without the
        // veil.
        g->SetColor(previous);
        lighting_drawn = true;
    });
    if (editor)
        editor->draw(*g);
    last_draw_time = game.time();
    // The usual place of the lighting, over the whole lower pass; skipped when it was already
    // drawn beneath the veil.
    if (!lighting_drawn)
        lighting.draw(*g);
    // The last argument is the screen's clock, not the game's, scaled by a thousandth: 2500
    // becomes 2.5. The product is made in double and narrowed only at the end.
    interface.draw(g, dt, static_cast<float>(static_cast<double>(screen_system->time()) * 0.001));
    // The negative layers, from where the first pass stopped, go over the interface. No veil is
    // drawn in this pass.
    draw_runs(g, triples, second, false, [](const BasicRenderer&) {});
    differences_cursor.draw(g);

    if (g_draw_stats.value())
        draw_stats(g);
    if (g_draw_shapes_rects.value() || g_draw_shapes.value())
        draw_shapes(g);
    if (g_draw_level_name.value()) {
        g->SetFont(nelvo::brisko::skin()->font("DebugFont"));
        g->SetColor(Vivra::Color(255, 255, 255));
        g->DrawString(nelvo::widen(level.file_name), 0, 20);
    }
}

void GameDesktop::Impl_::draw_stats(Vivra::Graphics* g)
{
    g->SetFont(nelvo::brisko::skin()->font("DebugFont"));
    g->SetColor(Vivra::Color(255, 255, 255));
    g->DrawString(nelvo::widen("Lifes: " + std::to_string(game.lifes())), 30, 100);
    g->DrawString(nelvo::widen("Points: " + std::to_string(game.points())), 30, 120);
}

// The takeable objects' hit shapes pixel by pixel, and every shape's box:
// the running game's objects, and the editor's places while it works.
void GameDesktop::Impl_::draw_shapes(Vivra::Graphics* g)
{
    g->SetColor(Vivra::Color(0, 0, 0));
    const logic::ObjsDataManager descriptions(game.objs_data());
    for (const auto& renderer : renderers) {
        std::shared_ptr<logic::Shape> shape;
        std::string presentation_name;
        // A live object that is not material is skipped; a renderer without a live object counts
        // only if it is an editor place.
        if (const auto object = renderer->obj().lock()) {
            const auto* material = dynamic_cast<logic::MaterialObj*>(object.get());
            if (!material)
                continue;
            shape = material->shape();
            presentation_name = material->current_presentation();
        } else if (const auto* place = dynamic_cast<const PlaceRenderer*>(renderer.get())) {
            shape = place->shape();
            presentation_name = place->presentation();
        }
        if (!shape)
            continue;
        const logic::Box box = shape->bounding_box();
        const int l = static_cast<int>(box.left), t = static_cast<int>(box.top);
        const int r = static_cast<int>(box.right), b = static_cast<int>(box.bottom);
        if (g_draw_shapes.value()) {
            const std::shared_ptr<logic::PresentationData> presentation =
                descriptions.presentation_data(presentation_name);
            // Tests every pixel of the box, so a 200 x 150 object costs 30000 contains calls a
            // frame. An unknown presentation is passed over.
            if (presentation && presentation->takeable)
                for (int y = t; y < b; ++y)
                    for (int x = l; x < r; ++x)
                        if (shape->contains(logic::Point(static_cast<float>(x), static_cast<float>(y))))
                            g->DrawLine(x, y, x, y);
        }
        if (g_draw_shapes_rects.value())
            g->DrawRect(l, t, r - l, b - t);
    }
}

} // namespace nelvo::brannoc::gui
