#pragma once
// A chain game driven through the mini-game contract, the way the mini-game
// screen drives it: a description written as "mini_games.xml" (a table of
// keys below the id "chain", any of which a test replaces or removes), the
// element images made in memory (48 × 48 cels, each state a strip of four
// frames over 0.4 s), a cursor the test moves, recorded sounds and events.
#include "nelvo/brisko/skin.h"
#include "nelvo/brisko/xml_path_map.h"
#include "nelvo/crt_random.h"
#include "support/config_guard.h"
#include "support/files.h"
#include "support/recording_image.h"
#include "support/recording_sound_manager.h"
#include "support/temp_dir.h"
#include "wobbin/wobbin.h"
#include "wobbin/wobbin_element.h"
#include "wobbin/wobbin_line.h"
#include "wobbin/wobbin_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace chain_testing {

using nelvo::math::Point2;

constexpr int cel = 48;
constexpr int board_x = 100;
constexpr int board_y = 50;
constexpr float frame = 0.033f;

// The description's keys below the id, with the demo's values.
inline std::map<std::string, std::string> default_keys()
{
    std::map<std::string, std::string> keys = {
            {"@cells_images_dir", "cells"},
            {"@num_consume_for_complete", "12"},
            {"board/@pos", "100;50"},
            {"board/@rows_cols", "6;6"},
            {"consume/@num", "3"},
            {"consume/@dist_start", "15"},
            {"consume/@dist_finish", "25"},
            {"line/@initial_speed", "100"},
            {"line/@acceleration", "2000"},
            {"line/@speed_max", "1000"},
            {"line/@back_accel_path", "50"},
            {"elements/states/normal1/@time_interval", "2.5;6"},
    };
    for (int n = 0; n < 5; ++n) {
        const std::string type = "element" + std::to_string(n);
        keys[type + "/@id"] = "t" + std::to_string(n);
        for (const char* state : nelvo::wobbin::wobbin_state_names) {
            keys[type + "/states/" + state + "/@rows_in_animation"] = "4";
            keys[type + "/states/" + state + "/@animation_time"] = "0.4";
        }
    }
    return keys;
}

// One nested element per key: the path map joins attributes of repeated
// elements under the same path.
inline std::string list_xml(const std::map<std::string, std::string>& keys)
{
    std::string xml = "<mini_games>\n";
    for (const auto& [key, value] : keys) {
        const std::size_t at = key.find('@');
        std::string path = "chain/" + key.substr(0, at);
        const std::string attribute = key.substr(at + 1);
        std::vector<std::string> names;
        for (std::size_t start = 0; start < path.size();) {
            const std::size_t slash = path.find('/', start);
            const std::size_t stop = slash == std::string::npos ? path.size() : slash;
            if (stop > start)
                names.push_back(path.substr(start, stop - start));
            start = stop + 1;
        }
        for (std::size_t i = 0; i + 1 < names.size(); ++i)
            xml += "<" + names[i] + ">";
        xml += "<" + names.back() + " " + attribute + "=\"" + value + "\"/>";
        for (std::size_t i = names.size() - 1; i-- > 0;)
            xml += "</" + names[i] + ">";
        xml += "\n";
    }
    return xml + "</mini_games>\n";
}

class ChainGame : public testing::Test {
protected:
    ChainGame() : m_skin_file(nelvo::brisko::skin_file()), m_texts_file(nelvo::brisko::skin_texts_file())
    {
        nelvo::brisko::set_skin_file("");
        nelvo::brisko::set_skin_texts_file("");
        nelvo::brisko::create_skin(nullptr);
        // Images by their last name component: "t2_normal1" is type 2's fidget.
        nelvo::brisko::set_image_loader_for_testing([this](const std::string& file) -> std::shared_ptr<Vivra::Image> {
            const std::string name = file.substr(file.find_last_of('/') + 1);
            if (missing.count(name) || name.empty() || name[0] != 't')
                return nullptr;
            ++loads[name];
            const int width = name.find("_hint") != std::string::npos ? cel + 8 : cel;
            return std::make_shared<testing_support::RecordingImage>(width, cel * 4, name);
        });
        config.set("wobbin/@time_for_hint", 30.0f, nelvo::wobbin::g_time_for_hint);
        nelvo::srand(1);
    }
    ~ChainGame() override
    {
        game.reset();
        nelvo::brisko::set_image_loader_for_testing(nullptr);
        nelvo::brisko::destroy_skin();
        nelvo::brisko::set_skin_file(m_skin_file.c_str());
        nelvo::brisko::set_skin_texts_file(m_texts_file.c_str());
        nelvo::srand(1);
    }

    std::shared_ptr<nelvo::wobbin::WobbinSettings> read_settings()
    {
        const std::string file = dir.path() + "/mini_games.xml";
        testing_support::write_bytes(file, list_xml(keys));
        nelvo::brisko::XmlPathMap list;
        EXPECT_TRUE(list.load(file));
        return std::make_shared<nelvo::wobbin::WobbinSettings>(
                list, "chain", [this] { return mouse; }, [this] { ++events; });
    }

    // A new game from the keys.
    nelvo::wobbin::Wobbin& start()
    {
        game = std::make_unique<nelvo::wobbin::Wobbin>();
        game->create(read_settings());
        return *game;
    }

    // A board of these types (row-major, 6 × 6).
    nelvo::wobbin::Wobbin& start_with(const std::vector<int>& types)
    {
        start();
        game->set_board_for_testing(types);
        sounds.take_played();
        return *game;
    }

    // n frames of the screen's step.
    void frames(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            game->step(frame);
    }
    // Until no line moves and nothing disappears (at most 10 s).
    void settle()
    {
        for (int i = 0; i < 300 && (!game->lines().empty() || game->is_disappearing()); ++i)
            frames();
    }

    // Until no line moves (at most 10 s).
    void land()
    {
        for (int i = 0; i < 300 && !game->lines().empty(); ++i)
            frames();
    }

    static Point2<int> centre_of(Point2<int> cell)
    {
        return {board_x + cell.x * cel + cel / 2, board_y + cell.y * cel + cel / 2};
    }
    // Presses on cell's centre and drags by (dx, dy), one frame per move;
    // the first move of one pixel along the larger delta decides the line.
    void drag(Point2<int> cell, int dx, int dy)
    {
        mouse = centre_of(cell);
        game->on_select_press();
        frames();
        mouse = {mouse.x + (std::abs(dx) >= std::abs(dy) ? 1 : 0), mouse.y + (std::abs(dx) < std::abs(dy) ? 1 : 0)};
        frames();
        mouse = {centre_of(cell).x + dx, centre_of(cell).y + dy};
        frames();
    }
    void release()
    {
        game->on_select_release();
    }

    int type_at(int c, int r) const { return game->board()[std::size_t(r * 6 + c)]->type(); }

    // Counts of one sound among the recorded ones.
    static long count(const std::vector<std::string>& played, const std::string& sound)
    {
        return std::count_if(played.begin(), played.end(),
                             [&](const std::string& name) { return name.find(sound) != std::string::npos; });
    }

    testing_support::TempDir dir;
    testing_support::RecordingSoundManager sounds;
    testing_support::ConfigGuard config;
    std::map<std::string, std::string> keys = default_keys();
    std::map<std::string, int> loads;
    std::set<std::string> missing;
    Point2<int> mouse{0, 0};
    int events = 0;
    std::unique_ptr<nelvo::wobbin::Wobbin> game;

private:
    std::string m_skin_file;
    std::string m_texts_file;
};

// Boards without runs, 6 × 6. base: type (c + 2r) mod 5, which has no two
// equal neighbours in a row and none in a column.
inline std::vector<int> base_board()
{
    std::vector<int> types;
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c)
            types.push_back((c + 2 * r) % 5);
    return types;
}

// base with (0, 0) = 0 beside (2, 1) = (2, 2) = 0: row 0 dragged two cells
// right lands its element 0 on column 2 and completes a vertical run there;
// nothing else would.
inline std::vector<int> one_move_board()
{
    std::vector<int> types = base_board();
    types[1 * 6 + 2] = 0;
    types[2 * 6 + 2] = 0;
    return types;
}

// Column 0 dragged one cell down completes runs in rows 2 and 5 (columns 0
// to 2): two runs in one column with rows 3 and 4 between them. After the
// fall, row 5 gets a run at columns 2 to 4 from a falling element.
inline std::vector<int> two_runs_board()
{
    return {3, 1, 2, 3, 4, 0,  //
            0, 3, 4, 0, 1, 2,  //
            4, 0, 0, 2, 3, 4,  //
            1, 2, 3, 4, 0, 1,  //
            1, 4, 0, 1, 2, 3,  //
            0, 1, 1, 0, 0, 2};
}

} // namespace chain_testing
