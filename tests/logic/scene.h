#pragma once
// A started headless game with one 800 × 600 window at (0, 0) and two
// planes at (0, 0), the fixture descriptions, and test objects added by hand.
// It starts on the empty level (nothing to find), so its tasks list is an
// empty list of groups and no action is recorded yet.
// Every object gets a RectShape: 40 × 40 around its position unless its
// presentation is listed in creator.shape_sizes.
#include "logic/Game.h"
#include "logic/dynamic_obj.h"
#include "logic/settings.h"
#include "support/fixed_obj.h"
#include "support/test_game_creator.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace logic_tests {

using nelvo::brannoc::logic::AnimationKey;
using nelvo::brannoc::logic::Point;

struct Scene {
    testing_support::TestGameCreator creator;
    nelvo::brannoc::logic::Game game;

    // level: the level file to start on (its path without extension);
    // empty for the empty level.
    explicit Scene(const std::string& level = "")
    {
        if (!level.empty())
            creator.level = level;
        // The level's planes are centred on the default 800 × 600 screen.
        nelvo::brannoc::logic::screen_lx.load();
        nelvo::brannoc::logic::screen_ly.load();
        creator.use_fixture_descriptions();
        game.init(creator, nullptr);
        // The scene's own layout replaces the empty level's; its start
        // (action 5) is forgotten.
        game.windows().clear();
        game.planes().clear();
        creator.actions.clear();
        game.windows().add(nelvo::brannoc::logic::LevelWindow(0, 0, 800, 600));
        for (int i = 0; i < 2; ++i)
            game.planes().add(std::make_shared<nelvo::brannoc::logic::Plane>(Point(0, 0), Point(800, 600)));
    }

    std::shared_ptr<testing_support::FixedObj> add(const std::string& name, const std::string& presentation,
                                                   Point position, std::int32_t level = 0,
                                                   std::int32_t plane = 0, bool visible = true)
    {
        auto obj = std::make_shared<testing_support::FixedObj>(
            name, presentation, AnimationKey(0, plane, position, level, visible));
        game.add_object(obj);
        return obj;
    }

    // A dynamic object with one state per entry, each at its own position on
    // plane 0 at level 0; fill runs before the object joins the game.
    struct DynState {
        std::string presentation;
        Point position;
        bool separate_window = false;
    };
    std::shared_ptr<nelvo::brannoc::logic::DynamicObj> add_dyn(
        const std::string& id, const std::vector<DynState>& states,
        const std::function<void(nelvo::brannoc::logic::DynamicObj&)>& fill = nullptr)
    {
        auto obj = std::make_shared<nelvo::brannoc::logic::DynamicObj>();
        obj->set_name(id.empty() ? "picture" : id);
        obj->set_id(id);
        for (const DynState& state : states)
            obj->add_state({state.presentation, AnimationKey(0, 0, state.position, 0, true), state.separate_window});
        if (fill)
            fill(*obj);
        game.add_object(obj);
        return obj;
    }

    // One frame that files the objects, then one with the cursor at point:
    // the cursor kind that frame asked for.
    std::int32_t hover(Point point)
    {
        game.update(0);
        creator.cursor = point;
        game.update(0);
        return game.cursor_kind();
    }
};

// The names of the live objects of a query's answer, in its order.
inline std::vector<std::string> names(const nelvo::brannoc::logic::MaterialObjRefs& refs)
{
    std::vector<std::string> result;
    for (const auto& ref : refs) {
        if (auto obj = ref.lock())
            result.push_back(obj->name());
    }
    return result;
}

inline std::vector<std::string> names(const std::weak_ptr<nelvo::brannoc::logic::MaterialObj>& ref)
{
    return names(nelvo::brannoc::logic::MaterialObjRefs{ref});
}

} // namespace logic_tests
