// Every demo level, for many draws of its objects: the tip points at
// something from the start, and each picture the search by image asks for is
// shown by an object of the level. A compound object's complete look (the
// candlestick with its candle) shows only once its part is put in, and no
// level draws the part: such a task could never be met, and the player
// would be left with nothing to find.
#include "Core/settings.h"
#include "logic/Game.h"
#include "logic/material_obj.h"
#include "logic/settings.h"
#include "logic/tasks_list.h"
#include "logic/tasks_list_kinds.h"
#include "nelvo/crt_random.h"
#include "support/config_guard.h"
#include "support/test_game_creator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace tasks_draw_test {

namespace {

namespace logic = nelvo::brannoc::logic;

const std::string kRun = BRANNOC_DEMO_CONTENT;
const std::string kLevels = kRun + "/data/logic/levels";

TEST(DemoTasks, EveryDrawOfEveryLevelCanBeFound)
{
    testing_support::ConfigGuard config;
    config.set("data/@objects_folder", kRun + "/data/Logic/Objects", nelvo::brannoc::core::objects_folder);
    config.set("data/@objects_images_folder", kRun + "/data/Gui/Objects", nelvo::brannoc::core::objects_images_folder);
    logic::screen_lx.load();
    logic::screen_ly.load();
    int levels = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kLevels)) {
        const std::filesystem::path path = entry.path();
        if (path.extension() != ".xml" || !std::filesystem::exists(std::filesystem::path(path).replace_extension(".dat")))
            continue;
        ++levels;
        for (std::uint32_t seed = 1; seed <= 100; ++seed) {
            SCOPED_TRACE(path.stem().string() + ", seed " + std::to_string(seed));
            testing_support::TestGameCreator creator;
            creator.reader().read_all(false);
            creator.level = std::filesystem::path(path).replace_extension("").string();
            logic::Game game;
            nelvo::srand(seed);
            game.init(creator, nullptr);
            ASSERT_NE(game.tasks_list(), nullptr);
            EXPECT_FALSE(game.tasks_list()->hint_objects(game.objects()).empty());
            const auto* images = dynamic_cast<const logic::TasksListImages*>(game.tasks_list().get());
            if (!images)
                continue;
            std::set<std::string> shown;
            for (const auto& obj : game.objects())
                if (const auto material = std::dynamic_pointer_cast<logic::MaterialObj>(obj))
                    shown.insert(material->current_presentation());
            for (const logic::ImageTask& task : images->images())
                EXPECT_EQ(shown.count(task.presentation), 1u) << task.presentation << " is shown by no object";
        }
    }
    EXPECT_GT(levels, 10);
}

} // namespace

} // namespace tasks_draw_test
