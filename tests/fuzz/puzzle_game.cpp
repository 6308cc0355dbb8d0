// The puzzle on arbitrary input: the bytes give a mask of up to 24 × 24
// pixels (eight colours, clear and opaque), a picture of that size or a
// little smaller, the list's keys (sizes, positions, shadow, attach distance
// and motion, now and then far out of range) and then the player's script:
// pointer moves, presses and releases, frame by frame, for 60 frames. No
// crash, no out-of-bounds access; a picture that cannot be cut is the
// settings error.
#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"
#include "nelvo/brisko/skin.h"
#include "nelvo/brisko/xml_path_map.h"
#include "nelvo/crt_random.h"
#include "nelvo/log.h"
#include "puzzle/puzzle.h"
#include "puzzle/puzzle_settings.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    std::uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    bool empty() const { return m_at >= m_size; }
    // A small value, or now and then one far out of any sensible range.
    std::string number()
    {
        const std::uint8_t kind = byte();
        if (kind == 255)
            return "2147483647";
        if (kind == 254)
            return "-1e30";
        if (kind == 253)
            return "nan";
        return std::to_string(static_cast<int>(kind) * 4 - 200);
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

std::shared_ptr<Vivra::MemoryImage> image(int w, int h, Input& in, bool mask)
{
    static const std::uint32_t colours[8] = {0xFF000000u, 0x00000000u, 0xFFFF0000u, 0x00FF0000u,
                                             0xFF00FF00u, 0x8000FF00u, 0xFF0000FFu, 0x05FFFFFFu};
    auto made = std::make_shared<Vivra::MemoryImage>();
    made->Allocate(w, h);
    std::uint32_t* pixels = made->Pixels();
    for (int i = 0; i < w * h; ++i) {
        const std::uint8_t b = in.byte();
        pixels[i] = mask ? colours[b % 8] : (static_cast<std::uint32_t>(b) << 24) | 0x808080u;
    }
    made->NotifyBitsChanged();
    return made;
}

std::string list_folder()
{
    static const std::string folder = [] {
        char pattern[] = "/tmp/fuzz-puzzle-XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made ? made : "/tmp");
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool set_up = [] {
        nelvo::log_set_levels(nelvo::level_all, -2147483647);
        nelvo::brisko::create_skin();
        return true;
    }();
    (void)set_up;
    Input in(data, size);
    const int w = in.byte() % 25, h = in.byte() % 25;
    const std::uint8_t shrink = in.byte();
    auto mask = image(w, h, in, true);
    auto picture = image(shrink == 7 && w > 0 ? w - 1 : w, h, in, false);
    auto back = std::make_shared<Vivra::MemoryImage>();
    back->Allocate(in.byte() % 64, in.byte() % 64);

    const std::string keys = "<root><p image_fname=\"picture\" mask_fname=\"mask\" back_fname=\"back\" screen_size=\"" +
                             in.number() + ";" + in.number() + "\" image_pos=\"" + in.number() + ";" + in.number() +
                             "\"><piece><shadow shift=\"" + in.number() + ";" + in.number() + "\" alpha=\"" +
                             in.number() + "\"/><attach distance=\"" + in.number() + "\" initial_speed=\"" +
                             in.number() + "\" acceleration=\"" + in.number() + "\"/></piece></p></root>";
    const std::string file = list_folder() + "/mini_games.xml";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << keys;
    nelvo::brisko::XmlPathMap list;
    if (!list.load(file))
        return 0;

    nelvo::brisko::set_image_loader_for_testing([&](const std::string& name) -> std::shared_ptr<Vivra::Image> {
        if (name == "picture")
            return picture;
        if (name == "mask")
            return w > 0 && h > 0 ? mask : nullptr;
        if (name == "back")
            return back;
        return nullptr;
    });
    nelvo::srand(1);
    nelvo::math::Point2<int> mouse;
    try {
        auto settings = std::make_shared<nelvo::puzzle::PuzzleSettings>(list, "p", [&] { return mouse; }, [] {});
        nelvo::puzzle::Puzzle game;
        game.create(settings);
        Vivra::MemoryImage target;
        target.Allocate(64, 48);
        Vivra::Graphics graphics(&target);
        for (int frame = 0; frame < 60 && !in.empty(); ++frame) {
            const std::uint8_t act = in.byte();
            mouse = {static_cast<int>(in.byte()) * 4 - 100, static_cast<int>(in.byte()) * 4 - 100};
            if (!game.is_complete()) {
                if (act % 3 == 1)
                    game.on_select_press();
                else if (act % 3 == 2)
                    game.on_select_release();
            }
            game.step(0.033f);
            if (act & 0x80)
                game.draw(&graphics);
        }
    } catch (const std::runtime_error&) {
        // Settings that cannot be played with.
    }
    nelvo::brisko::set_image_loader_for_testing(nullptr);
    return 0;
}
