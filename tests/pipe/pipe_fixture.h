#pragma once
// What the pipe game's tests share: mini-game lists written to a folder of
// the test's own, the element types of the fixture, solid-colour element
// pictures served through the skin's image loader, and a driver that calls
// the game the way the mini-game screen does (buttons only while the game is
// not complete, one step per frame), with a recording sound manager and the
// pipe event recorded as the screen sends it (action 18).
#include "pipe/pipe_connection.h"
#include "pipe/pipe_element.h"
#include "pipe/pipe_settings.h"

#include "engine/images/MemoryImage.h"
#include "nelvo/brisko/skin.h"
#include "nelvo/crt_random.h"
#include "nelvo/brisko/xml_path_map.h"
#include "support/files.h"
#include "support/recording_sound_manager.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "support/toolkit_skin.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pipe_testing {

using Cell = nelvo::math::Point2<std::int32_t>;

// The list file around body (its top-level nodes), read back.
inline nelvo::brisko::XmlPathMap list_of(const std::string& body)
{
    testing_support::TempDir folder;
    testing_support::write_bytes(folder / "mini_games.xml",
                                 "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<mini_games>\n" + body + "</mini_games>\n");
    nelvo::brisko::XmlPathMap list;
    if (!list.load(folder / "mini_games.xml"))
        throw std::runtime_error("the fixture list did not load");
    return list;
}

// Cells of 20 × 20; lifting and setting down take 0.1 s, lighting up 0.5 s.
// Types, with "U" turned by the orientation giving the side it points at:
// I straight, L corner, X cross, E an end, S an end with a straight through
// it, B a straight whose strip lasts 2 s.
inline std::string shared_elements()
{
    return "<pipe><elements size=\"20;20\" time_up=\"0.1\" time_down=\"0.1\" time_activation=\"0.5\">\n"
           "  <element0 id=\"I\" rows_in_animations=\"4\" animation_time=\"0.4\" connection0=\"UD\"/>\n"
           "  <element1 id=\"L\" rows_in_animations=\"4\" animation_time=\"0.4\" connection0=\"UR\"/>\n"
           "  <element2 id=\"X\" rows_in_animations=\"4\" animation_time=\"0.4\" connection0=\"UD\" connection1=\"LR\"/>\n"
           "  <element3 id=\"E\" rows_in_animations=\"4\" animation_time=\"0.4\" connection0=\"U\"/>\n"
           "  <element4 id=\"S\" rows_in_animations=\"4\" animation_time=\"0.4\" connection0=\"R\" connection1=\"UD\"/>\n"
           "  <element5 id=\"B\" rows_in_animations=\"4\" animation_time=\"2\" connection0=\"UD\"/>\n"
           "</elements></pipe>\n";
}

// One cell of a board: its type id and its situation (none: turnable).
struct CellText {
    std::string type;
    std::optional<int> situation;
};

// A board "b" at (100, 50) of rows of cells, with the pairs ("row;column"
// texts), over the shared elements.
inline std::string board(const std::vector<std::vector<CellText>>& rows,
                         const std::vector<std::pair<std::string, std::string>>& pairs)
{
    std::string text = "<b><board pos=\"100;50\" rows_cols=\"" + std::to_string(rows.size()) + ";" +
                       std::to_string(rows.empty() ? 0 : rows[0].size()) + "\" cells_images_dir=\"pipe_cells\">\n";
    for (std::size_t n = 0; n < pairs.size(); ++n)
        text += "  <need_connect" + std::to_string(n) + " cell0=\"" + pairs[n].first + "\" cell1=\"" +
                pairs[n].second + "\"/>\n";
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            text += "  <cell_" + std::to_string(r) + "_" + std::to_string(c) + " element_id=\"" + rows[r][c].type + "\"";
            if (rows[r][c].situation)
                text += " situation=\"" + std::to_string(*rows[r][c].situation) + "\"";
            text += "/>\n";
        }
    return text + "</board></b>\n" + shared_elements();
}

// Picture colours.
constexpr std::uint32_t down_colour = 0xFF2040C0;
constexpr std::uint32_t up_colour = 0xFFC04020;
constexpr std::uint32_t strip_colour = 0xFFC0C020;
constexpr std::uint32_t activation_colour = 0xFF20C040;

inline std::shared_ptr<Vivra::Image> solid(int w, int h, std::uint32_t argb)
{
    auto image = std::make_shared<Vivra::MemoryImage>();
    std::vector<std::uint32_t> pixels(std::size_t(w) * std::size_t(h), argb);
    image->SetPixels(pixels.data(), w, h, true);
    return image;
}

// The pictures of every fixture type below "pipe_cells/": strips of four
// 30 × 30 cells (wider than a board cell, so a turning element covers 5
// pixels of its neighbours), a 20 × 20 down picture, a 25 × 25 up picture
// (lift ratio 1.25) and a 10 × 10 activation picture. missing names files
// that do not load. Counts the loads per file.
class ElementPictures {
public:
    ElementPictures()
    {
        nelvo::brisko::set_image_loader_for_testing([this](const std::string& file) -> std::shared_ptr<Vivra::Image> {
            ++loads[file];
            if (missing.count(file) || file.compare(0, 11, "pipe_cells/") != 0)
                return nullptr;
            const std::string suffix = file.substr(file.rfind('_'));
            if (suffix == "_down")
                return solid(20, 20, down_colour);
            if (suffix == "_up")
                return solid(25, 25, up_colour);
            if (suffix == "_activation")
                return solid(10, 10, activation_colour);
            return solid(30, 120, strip_colour);
        });
    }
    ~ElementPictures() { nelvo::brisko::set_image_loader_for_testing(nullptr); }
    ElementPictures(const ElementPictures&) = delete;
    ElementPictures& operator=(const ElementPictures&) = delete;

    std::map<std::string, int> loads;
    std::map<std::string, bool> missing;
};

// A test application whose display is 3D-accelerated or not (the game asks
// the application), and which loads image files when no test loader is set.
class Display {
public:
    explicit Display(bool accelerated) : m_app(m_trace)
    {
        m_app.CreateMainWindow();
        m_app.fakeDisplay->is3D = accelerated;
    }
    bool accelerated() const { return m_app.Is3DActive(); }

private:
    testing_support::Trace m_trace;
    testing_support::TestApp m_app;
};

// The game over a list, driven as the mini-game screen drives it.
class Driver {
public:
    static constexpr float frame = 0.05f;

    // The fixture board "b" of list_body, with the fixture's pictures.
    Driver(const std::string& list_body, bool accelerated, std::uint32_t seed = 1)
        : Driver(list_of(list_body), "b", accelerated, seed, true)
    {
    }
    // The game id of a list; the pictures are the fixture's or the files'.
    Driver(const nelvo::brisko::XmlPathMap& list, const std::string& id, bool accelerated, std::uint32_t seed,
           bool fixture_pictures)
        : display(accelerated)
    {
        if (fixture_pictures)
            pictures.emplace();
        nelvo::srand(seed);
        settings = std::make_shared<nelvo::pipe::PipeSettings>(
            list, id, [this] { return mouse; }, [this] { actions.push_back(18); });
        game.create(settings);
    }

    std::shared_ptr<nelvo::pipe::PipeElement> at(Cell cell) const { return game.element(cell); }

    void point_at(Cell cell)
    {
        const nelvo::math::Vector2<float> c = at(cell)->center();
        mouse = {int(c.x), int(c.y)};
    }
    void left_click(Cell cell)
    {
        point_at(cell);
        if (!game.is_complete())
            game.on_select_press();
        if (!game.is_complete())
            game.on_select_release();
    }
    void right_click(Cell cell)
    {
        point_at(cell);
        if (!game.is_complete())
            game.on_context_press();
        if (!game.is_complete())
            game.on_context_release();
    }
    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            game.step(frame);
    }
    // Frames until the element is idle again (at most 200); the
    // orientations it showed on the way, a new entry at each change.
    std::vector<int> until_idle(Cell cell)
    {
        std::vector<int> shown{at(cell)->orientation()};
        for (int i = 0; i < 200 && !at(cell)->is_idle(); ++i) {
            game.step(frame);
            if (at(cell)->orientation() != shown.back())
                shown.push_back(at(cell)->orientation());
        }
        return shown;
    }

    testing_support::ToolkitSkin skin;
    std::optional<ElementPictures> pictures;
    testing_support::RecordingSoundManager sounds;
    Display display;
    nelvo::math::Point2<int> mouse{0, 0};
    std::vector<int> actions;
    std::shared_ptr<nelvo::pipe::PipeSettings> settings;
    nelvo::pipe::PipeConnection game;
};

} // namespace pipe_testing
