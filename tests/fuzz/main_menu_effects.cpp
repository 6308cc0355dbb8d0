// The main menu's scenery on skins it did not make: the input up to its first
// NUL byte is the main skin, the rest the common skin (without a NUL both are
// the whole input), each written to disk as the game reads it. The pictures
// are small ones made here, the title's masks with two fairs. The scenery is
// built, stepped 90 times with the pointer sweeping over the spider and the
// title (now and then a long step), and drawn. A value the skin lacks or
// cannot convert ends in the skin's error; no crash, no out-of-bounds access,
// no undefined conversion, and a fair never holds more than 512 stars.
#include "gui/shell/main_menu_effects.h"
#include "gui/shell/title.h"
#include "nelvo/brisko/skin.h"
#include "nelvo/crt_random.h"
#include "tests/fuzz/fuzz_files.h"
#include "tests/support/test_image_loader.h"

#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"
#include "engine/raster/TriangleFill.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <string>

namespace {

using Maker = std::shared_ptr<Vivra::Image> (*)();

std::shared_ptr<Vivra::Image> plain(int w, int h)
{
    return testing_support::make_image(w, h, [](int x, int y) { return 0xFF000000u | std::uint32_t(x * 7 + y); });
}

// Columns 1-4 and 8-9 opaque from the row given: two fairs, as the title's
// letters make them.
std::shared_ptr<Vivra::Image> letters()
{
    static const int tops[] = {-1, 4, 2, 2, 6, -1, 3, -1, 5, 5};
    return testing_support::make_image(
        10, 8, [](int x, int y) { return tops[x] >= 0 && y >= tops[x] ? 0xFFFFFFFFu : 0u; });
}

std::shared_ptr<Vivra::Image> top_shape()
{
    static const int tops[] = {2, 0, -1};
    return testing_support::make_image(
        3, 4, [](int x, int y) { return tops[x] >= 0 && y >= tops[x] ? 0xFFFFFFFFu : 0u; });
}

// Each load a fresh copy, as the cache would get from a file.
std::shared_ptr<Vivra::Image> picture(const std::string& file)
{
    static const std::map<std::string, Maker> pictures = {
        {"water", [] { return plain(40, 16); }},
        {"fog", [] { return plain(40, 8); }},
        {"bridge_car", [] { return plain(12, 6); }},
        {"tree", [] { return plain(10, 20); }},
        {"lamp_lighting", [] { return plain(16, 64); }},
        {"owl_eyes", [] { return plain(8, 12); }},
        {"spider_normal", [] { return plain(6, 6); }},
        {"spider_up", [] { return plain(6, 6); }},
        {"spider_down", [] { return plain(6, 6); }},
        {"spider_web", [] { return plain(2, 30); }},
        {"title_letters_shape", &letters},
        {"title_fair_top_shape", &top_shape},
        {"title_star", [] { return plain(4, 16); }},
    };
    std::string name = file.substr(file.find_last_of("\\/") + 1);
    name = name.substr(0, name.find('.'));
    for (char& c : name)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    const auto found = pictures.find(name);
    return found == pictures.end() ? nullptr : found->second();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Vivra::InitTriangleFillTable();
    nelvo::brisko::set_image_loader_for_testing(&picture);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string& folder = fuzz_files::private_folder("main-menu-effects-fuzz");
    static const std::string main_file = folder + "/skin.xml";
    static const std::string common_file = folder + "/common.xml";
    const void* nul = std::memchr(data, 0, size);
    const std::size_t main_size = nul ? std::size_t(static_cast<const std::uint8_t*>(nul) - data) : size;
    fuzz_files::write_file(main_file, data, main_size);
    if (nul)
        fuzz_files::write_file(common_file, data + main_size + 1, size - main_size - 1);
    else
        fuzz_files::write_file(common_file, data, size);

    nelvo::brisko::set_skin_file(main_file.c_str());
    nelvo::brisko::set_common_skin_file(common_file.c_str());
    nelvo::brisko::set_skin_texts_file("");
    nelvo::brisko::create_skin();
    nelvo::brisko::create_common_skin();
    nelvo::brannoc::gui::Fair::top_shape().clear();
    nelvo::srand(1);
    try {
        nelvo::brannoc::gui::MainMenuEffects effects;
        for (int step = 0; step < 90; ++step) {
            const float dt = step % 30 == 29 ? 2.0f : 0.033f;
            effects.update(dt, {(step * 7) % 60, (step * 3) % 50}, step % 4 != 0);
        }
        // However high the skin's rate, a fair holds a bounded sky.
        for (const auto& fair : effects.title().fairs())
            if (fair.stars().size() > 512)
                std::abort();
        Vivra::MemoryImage frame;
        frame.Allocate(64, 48);
        Vivra::Graphics g(&frame);
        effects.draw(&g);
    } catch (const std::exception&) {
        // A skin without a value the scenery needs, or one that does not convert.
    }
    nelvo::brannoc::gui::Fair::top_shape().clear();
    nelvo::brisko::destroy_skin();
    nelvo::brisko::destroy_common_skin();
    return 0;
}
