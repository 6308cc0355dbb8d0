#pragma once
// Plays a puzzle the way the mini-game screen drives a game, without the
// screen: the game is built from a "mini_games.xml" text and its pictures
// are served from memory by file name; the pointer is a position the test
// sets; each frame checks completion, steps the game by the screen's 33 ms
// and reads the cursor request; button presses reach the game only while it
// is not complete. Sounds and the attach events are recorded. Everything set
// up here is put back afterwards.
#include "engine/images/MemoryImage.h"
#include "nelvo/brisko/skin.h"
#include "nelvo/brisko/xml_path_map.h"
#include "nelvo/crt_random.h"
#include "puzzle/piece.h"
#include "puzzle/puzzle.h"
#include "puzzle/puzzle_settings.h"
#include "support/files.h"
#include "support/recording_sound_manager.h"
#include "support/temp_dir.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace puzzle_testing {

// A w × h picture whose pixel (x, y) is pixel(x, y).
inline std::shared_ptr<Vivra::MemoryImage> picture(int w, int h,
                                                   const std::function<std::uint32_t(int x, int y)>& pixel)
{
    auto image = std::make_shared<Vivra::MemoryImage>();
    image->Allocate(w, h);
    std::uint32_t* pixels = image->Pixels();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[static_cast<std::size_t>(y) * w + x] = pixel(x, y);
    image->NotifyBitsChanged();
    return image;
}

// A mask from rows of letters, one colour per letter: '.' is opaque black
// (the part in place), 'k' transparent black, 'r' opaque red, 'q'
// transparent red, 'g' green, 'b' blue, 'y' yellow, 'w' white.
inline std::shared_ptr<Vivra::MemoryImage> mask(const std::vector<std::string>& rows)
{
    static const std::map<char, std::uint32_t> colours = {
        {'.', 0xFF000000u}, {'k', 0x00000000u}, {'r', 0xFFFF0000u}, {'q', 0x00FF0000u},
        {'g', 0xFF00FF00u}, {'b', 0xFF0000FFu}, {'y', 0xFFFFFF00u}, {'w', 0xFFFFFFFFu},
    };
    const int h = static_cast<int>(rows.size());
    const int w = h ? static_cast<int>(rows[0].size()) : 0;
    return picture(w, h, [&](int x, int y) { return colours.at(rows[y][x]); });
}

// The keys of one puzzle "p" below a wrapper root.
struct PuzzleKeys {
    std::string screen_size = "800;600";
    std::string image_pos = "200;150";
    std::string shadow_shift = "5;7";
    std::string shadow_alpha = "128";
    std::string distance = "20";
    std::string initial_speed = "2";
    std::string acceleration = "0";

    std::string xml() const
    {
        return "<root><p image_fname=\"data/pz/picture\" mask_fname=\"data/pz/mask\" "
               "back_fname=\"data/pz/back\" screen_size=\"" + screen_size + "\" image_pos=\"" + image_pos +
               "\"><piece><shadow shift=\"" + shadow_shift + "\" alpha=\"" + shadow_alpha +
               "\"/><attach distance=\"" + distance + "\" initial_speed=\"" + initial_speed +
               "\" acceleration=\"" + acceleration + "\"/></piece></p></root>";
    }
};

class PuzzleDriver {
public:
    static constexpr float frame_seconds = 0.033f;

    PuzzleDriver()
    {
        nelvo::brisko::create_skin();
        nelvo::brisko::set_image_loader_for_testing([this](const std::string& file) -> std::shared_ptr<Vivra::Image> {
            const auto found = images.find(file);
            return found == images.end() ? nullptr : found->second;
        });
        nelvo::srand(1);
    }
    ~PuzzleDriver()
    {
        game.reset();
        nelvo::brisko::set_image_loader_for_testing(nullptr);
        nelvo::brisko::destroy_skin();
        nelvo::srand(1);
    }
    PuzzleDriver(const PuzzleDriver&) = delete;
    PuzzleDriver& operator=(const PuzzleDriver&) = delete;

    // The picture (opaque grey where the mask is, alpha given), its mask and
    // a background of w × h.
    void serve(std::shared_ptr<Vivra::MemoryImage> mask_image, int back_w, int back_h,
               std::uint32_t picture_pixel = 0xFF808080u)
    {
        images["data/pz/mask"] = mask_image;
        images["data/pz/picture"] =
            picture(mask_image->Width(), mask_image->Height(), [=](int, int) { return picture_pixel; });
        images["data/pz/back"] = picture(back_w, back_h, [](int, int) { return 0xFF203040u; });
    }

    // Builds the game from the keys, as the screen does.
    void start(const PuzzleKeys& keys = PuzzleKeys())
    {
        testing_support::write_bytes(folder / "mini_games.xml", keys.xml());
        start_from(folder / "mini_games.xml", "p");
    }
    // Builds the game of id from a mini-game list file.
    void start_from(const std::string& list_file, const std::string& id)
    {
        nelvo::brisko::XmlPathMap list;
        if (!list.load(list_file))
            throw std::runtime_error(list_file + " did not load");
        settings = std::make_shared<nelvo::puzzle::PuzzleSettings>(
            list, id, [this] { return mouse; }, [this] { ++attach_events; });
        game = std::make_unique<nelvo::puzzle::Puzzle>();
        game->create(settings);
    }

    // One frame of the screen: a game that is complete is not stepped.
    void frame()
    {
        if (game->is_complete())
            return;
        game->step(frame_seconds);
        cursor = game->cursor_request();
    }
    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            frame();
    }
    void press()
    {
        if (!game->is_complete())
            game->on_select_press();
    }
    void release()
    {
        if (!game->is_complete())
            game->on_select_release();
    }
    // Press at from, a frame, move to to, a frame, release.
    void drag(nelvo::math::Point2<int> from, nelvo::math::Point2<int> to)
    {
        mouse = from;
        press();
        frame();
        mouse = to;
        frame();
        release();
    }

    // The sounds played since the last call, by their last name component.
    std::vector<std::string> sounds()
    {
        std::vector<std::string> names;
        for (const std::string& played : recorder.take_played())
            names.push_back(played.substr(played.find_last_of("\\/") + 1));
        return names;
    }

    const std::vector<std::shared_ptr<nelvo::puzzle::Piece>>& pieces() const { return game->pieces(); }

    // A point on the screen where a press takes piece: one of its opaque
    // pixels that no later loose piece covers.
    nelvo::math::Point2<int> grip_point(const nelvo::puzzle::Piece& piece)
    {
        const nelvo::math::Point2<int> saved = mouse;
        for (int y = 0; y < piece.height(); ++y) {
            for (int x = 0; x < piece.width(); ++x) {
                mouse = {piece.position().x + x, piece.position().y + y};
                if (game->top_piece_under_mouse().get() == &piece) {
                    const nelvo::math::Point2<int> found = mouse;
                    mouse = saved;
                    return found;
                }
            }
        }
        throw std::runtime_error("piece covered everywhere");
    }

    testing_support::TempDir folder;
    testing_support::RecordingSoundManager recorder;
    std::map<std::string, std::shared_ptr<Vivra::Image>> images;
    nelvo::math::Point2<int> mouse;
    int attach_events = 0;
    std::int32_t cursor = 0;
    std::shared_ptr<nelvo::puzzle::PuzzleSettings> settings;
    std::unique_ptr<nelvo::puzzle::Puzzle> game;
};

} // namespace puzzle_testing
