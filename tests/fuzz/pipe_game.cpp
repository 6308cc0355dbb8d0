// The pipe game over an arbitrary mini-game list: the settings of the game
// "pipe_1" are read, the board is built with pictures made in memory, and 60
// frames run with scripted presses over the board and a few draws. Reading
// may refuse the list with the settings error or a number's domain error;
// nothing may crash, overflow or hang.
#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"
#include "nelvo/brisko/skin.h"
#include "nelvo/brisko/xml_path_map.h"
#include "nelvo/crt_random.h"
#include "pipe/pipe_connection.h"
#include "pipe/pipe_settings.h"
#include "support/toolkit_skin.h"
#include "tests/fuzz/fuzz_files.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::shared_ptr<Vivra::Image> solid(int w, int h)
{
    auto image = std::make_shared<Vivra::MemoryImage>();
    std::vector<std::uint32_t> pixels(std::size_t(w) * std::size_t(h), 0xFF808080u);
    image->SetPixels(pixels.data(), w, h, true);
    return image;
}

// Every file loads, by its suffix; "_activation" of type ids that start with
// "x" is missing, so both drawings of idle elements are reached.
std::shared_ptr<Vivra::Image> load(const std::string& file)
{
    const std::size_t underscore = file.rfind('_');
    const std::string suffix = underscore == std::string::npos ? file : file.substr(underscore);
    if (suffix == "_down")
        return solid(20, 20);
    if (suffix == "_up")
        return solid(25, 25);
    if (suffix == "_activation")
        return file.find("/x") == std::string::npos ? solid(10, 10) : nullptr;
    return solid(30, 120);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string& folder = fuzz_files::private_folder("pipe-game-fuzz");
    static testing_support::ToolkitSkin skin;
    static const bool loader = (nelvo::brisko::set_image_loader_for_testing(load), true);
    (void)loader;
    const std::string file = folder + "/mini_games.xml";
    fuzz_files::write_file(file, data, size);

    nelvo::brisko::XmlPathMap list;
    if (!list.load(file))
        return 0;
    nelvo::srand(1);
    nelvo::math::Point2<int> mouse;
    int events = 0;
    try {
        auto settings = std::make_shared<nelvo::pipe::PipeSettings>(
            list, "pipe_1", [&] { return mouse; }, [&] { ++events; });
        nelvo::pipe::PipeConnection game;
        game.create(settings);
        Vivra::MemoryImage canvas;
        canvas.Allocate(64, 64);
        Vivra::Graphics g(&canvas);
        const auto origin = settings->board_position();
        const auto cell = settings->element_size();
        for (int frame = 0; frame < 60; ++frame) {
            // Over the cells in turn, and now and then just off the board.
            const int column = settings->columns() > 0 ? (frame * 7) % (settings->columns() + 1) : 0;
            const int row = settings->rows() > 0 ? (frame * 3) % (settings->rows() + 1) : 0;
            mouse = {int(origin.x + std::int64_t(column) * cell.width + cell.width / 2),
                     int(origin.y + std::int64_t(row) * cell.height + cell.height / 2)};
            if (!game.is_complete()) {
                if (frame % 3 == 0)
                    game.on_select_press();
                if (frame % 7 == 0)
                    game.on_context_press();
            }
            game.step(0.033f);
            if (frame % 20 == 0)
                game.draw(&g);
        }
    } catch (const std::runtime_error&) {
    } catch (const std::domain_error&) {
    }
    return 0;
}
