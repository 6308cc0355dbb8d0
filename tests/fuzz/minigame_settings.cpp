// The mini-game settings on arbitrary bytes: the input's first byte chooses
// one of the registered types, the rest is "mini_games.xml" in a private
// folder. The game of node "g" is built through the screen's table with a
// fake image loader and a silent sound manager, then runs 60 steps of 33 ms
// with scripted presses and releases, drawn now and then (the chain game is
// asked whether it is stuck, as the screen does, and shuffled when it is). A
// board of any size is built and played in bounded time. A bad list ends in
// one of the settings' errors; no crash, no hang, no out-of-bounds access.
#include "fuzz_files.h"
#include "gui/minigame/minigame_makers.h"
#include "nelvo/brisko/skin.h"
#include "nelvo/brisko/xml_path_map.h"
#include "support/recording_sound_manager.h"
#include "support/toolkit_skin.h"

#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

namespace {

// Every type of the screen's table.
const char* const kTypes[] = {"gears", "puzzle", "pipe", "wobbin"};

void set_up()
{
    static testing_support::ToolkitSkin skin;
    static testing_support::RecordingSoundManager sounds;
    nelvo::brisko::set_image_loader_for_testing([](const std::string&) -> std::shared_ptr<Vivra::Image> {
        auto image = std::make_shared<Vivra::MemoryImage>();
        image->Allocate(9, 9);
        std::uint32_t* pixels = image->Pixels();
        for (int i = 0; i < 81; ++i)
            pixels[i] = 0xFFFFFFFFu;
        return image;
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string& folder = [] () -> const std::string& {
        const std::string& made = fuzz_files::private_folder("minigame-fuzz");
        set_up();
        return made;
    }();
    if (size == 0)
        return 0;
    const std::string type = kTypes[data[0] % (sizeof kTypes / sizeof kTypes[0])];
    const std::string file = folder + "/mini_games.xml";
    fuzz_files::write_file(file, data + 1, size - 1);
    static Vivra::MemoryImage screen;
    if (screen.Width() == 0)
        screen.Allocate(800, 600);
    nelvo::brisko::skin()->clear_image_cache();
    try {
        nelvo::brisko::XmlPathMap list;
        if (!list.load(file))
            return 0;
        nelvo::math::Point2<int> mouse{400, 300};
        const std::string id = "g";
        nelvo::brannoc::gui::MiniGameArgs args{file, list, id, [&mouse] { return mouse; }, [] {}};
        bool known = false;
        nelvo::brannoc::gui::MadeMiniGame made = nelvo::brannoc::gui::make_minigame(type, args, known);
        made.game->create(made.settings);
        Vivra::Graphics graphics(&screen);
        for (int i = 0; i < 60; ++i) {
            mouse = {(i * 37 + data[i % size]) % 800, (i * 53 + data[(i * 7) % size]) % 600};
            if (i % 7 == 0)
                made.game->on_select_press();
            if (i % 7 == 3)
                made.game->on_select_release();
            if (i % 13 == 5) {
                made.game->on_context_press();
                made.game->on_context_release();
            }
            made.game->step(0.033f);
            made.game->is_complete();
            // The chain game's questions from the screen, and its shuffle.
            if (made.chain && made.chain->is_stuck())
                made.chain->shuffle();
            if (i % 20 == 19)
                made.game->draw(&graphics);
        }
    } catch (const std::exception&) {
        // Settings no game can play with: a clear error, as it should be.
    }
    return 0;
}
