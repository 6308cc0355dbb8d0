#pragma once
// A gears game over a mini-games list written for the test: the toolkit's
// fixture skin with a loader that serves the pictures the test adds (by the
// end of their path), a recording sound manager, and a mouse the test moves.
//
// The standard types: gear0 has 12 teeth (r = 12 × 16 / 2π ≈ 30.558,
// R = r + 5), gear1 has 24 (r ≈ 61.115); h = 5, l0 = d = 8, so a tooth base
// and a gap are each π/12 on the small gear.
#include "gears/Gears.h"
#include "gears/GearsSettings.h"

#include "support/files.h"
#include "support/recording_sound_manager.h"
#include "support/temp_dir.h"
#include "support/toolkit_skin.h"

#include "engine/images/MemoryImage.h"
#include "nelvo/brisko/skin.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace testing_support {

struct GearsBoard {
    ToolkitSkin skin;
    RecordingSoundManager sounds;
    TempDir dir;
    std::string list = dir / "mini_games.xml";
    // Pictures by the end of their path.
    std::map<std::string, std::function<std::shared_ptr<Vivra::Image>()>> pictures;
    nelvo::math::Point2<int> mouse;
    int events = 0;
    std::shared_ptr<nelvo::gears::GearsSettings> settings;
    std::unique_ptr<nelvo::gears::Gears> game;

    GearsBoard()
    {
        add_picture("/axis", 9, 9);
        add_picture("/axis_busy", 9, 9);
        nelvo::brisko::set_image_loader_for_testing([this](const std::string& file) -> std::shared_ptr<Vivra::Image> {
            for (const auto& [end, make] : pictures) {
                if (file.size() >= end.size() && file.compare(file.size() - end.size(), end.size(), end) == 0)
                    return make();
            }
            return nullptr;
        });
    }
    ~GearsBoard()
    {
        game.reset();
        nelvo::brisko::set_image_loader_for_testing(nullptr);
    }

    void add_picture(const std::string& end, int w, int h, std::uint32_t argb = 0xFFFFFFFFu)
    {
        pictures[end] = [w, h, argb] {
            auto image = std::make_shared<Vivra::MemoryImage>();
            std::vector<std::uint32_t> pixels(std::size_t(w) * std::size_t(h), argb);
            image->SetPixels(pixels.data(), w, h, true);
            return image;
        };
    }

    // The list with the node "g1": the standard tooth and attach settings,
    // then body (types, points, ends).
    static std::string node(const std::string& body, const std::string& attach = "distance=\"20\"")
    {
        return "<mini_games><g1 gears_images_dir=\"data/gears\" game_field_border=\"data/gears/border\">"
               "<gear_attach " + attach + " initial_speed=\"1\" speed_max=\"2\" acceleration=\"4\""
               " back_acceleration=\"8\"/>"
               "<gear_shadow_shift free=\"6;8\" attached=\"2;3\"/>"
               "<game_field min=\"600;0\" max=\"780;600\"/>" + body + "</g1></mini_games>";
    }
    // Types gear0 (12 teeth) and gear1 (24 teeth) with the given counts.
    static std::string types(int small, int big, float alpha_min = 80.0f)
    {
        return "<gears alpha_min=\"" + std::to_string(alpha_min) +
               "\"><tooth h=\"5\" l0=\"8\" l1=\"4\" d=\"8\"/>"
               "<gear0 image=\"small\" n=\"12\" num=\"" + std::to_string(small) + "\"/>"
               "<gear1 image=\"big\" n=\"24\" num=\"" + std::to_string(big) + "\"/></gears>";
    }
    // point0 ... from "x;y" texts, and the ends.
    static std::string points(const std::vector<std::string>& texts, int start = 0, int start_gear = 1,
                              float speed = 1.5f, int finish = 1, int finish_gear = 0)
    {
        std::string text = "<points";
        for (std::size_t k = 0; k < texts.size(); ++k)
            text += " point" + std::to_string(k) + "=\"" + texts[k] + "\"";
        text += "/><ends><start point=\"" + std::to_string(start) + "\" gear=\"" + std::to_string(start_gear) +
                "\" speed=\"" + std::to_string(speed) + "\"/><finish point=\"" + std::to_string(finish) +
                "\" gear=\"" + std::to_string(finish_gear) + "\"/></ends>";
        return text;
    }

    void create(const std::string& list_text)
    {
        write_bytes(list, list_text);
        settings = std::make_shared<nelvo::gears::GearsSettings>(
            list, "g1", [this] { return mouse; }, [this] { ++events; });
        game = std::make_unique<nelvo::gears::Gears>();
        game->create(settings);
    }

    nelvo::gears::Gear& gear(std::size_t index) { return *game->gears().at(index); }

    // Puts loose gear index on point, at rest and attached.
    void attach(std::size_t index, int point)
    {
        game->points().at(point).gear = game->gears().at(index);
        gear(index).set_attached(point);
    }

    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            game->step(0.033f);
    }

    // The gears sounds played since the last call, without their folder.
    std::vector<std::string> gears_sounds()
    {
        std::vector<std::string> names;
        for (const std::string& played : sounds.take_played()) {
            const std::size_t slash = played.find_last_of("/\\");
            names.push_back(played.substr(slash == std::string::npos ? 0 : slash + 1));
        }
        return names;
    }
};

} // namespace testing_support
