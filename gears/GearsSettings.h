#pragma once
// One gears puzzle as the mini-games list describes it: the tooth geometry,
// the gear types and how many loose gears of each the player gets, the axis
// points, the driving start and the finish, the field the loose gears lie in,
// and the attach motion. Read from the game's node of the list:
//
//     <gears_demo gears_images_dir="data/gui/minigames/gears" ...>
//       <gears alpha_min="80"><tooth h="6" l0="8" l1="4" d="8"/>
//         <gear0 image="gear12" n="12" num="2"/> ...</gears>
//       <points point0="120; 45" point1="..."/>
//       <ends><start point="0" gear="1" speed="1.5"/><finish point="5" gear="0"/></ends>
//     </gears_demo>
#include "nelvo/brisko/mini_game.h"
#include "nelvo/math/point2.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace nelvo::gears {

struct GearType {
    std::string image;        // inside the images folder
    std::uint32_t teeth = 0;
};

class GearsSettings : public brisko::MiniGameSettingsBase {
public:
    using PositionCallback = std::function<math::Point2<int>()>;
    using EventCallback = std::function<void()>;

    // Reads the game id's node of the mini-games list file_name; throws when
    // the file cannot be loaded or a value cannot be played with.
    GearsSettings(const std::string& file_name, const std::string& id, PositionCallback position,
                  EventCallback event);

    void reread();

    // r = n × (l0 + d) / 2π, the radius of the circle the teeth stand on.
    float root_radius(std::size_t type) const;
    // r + h, the radius the tooth tips reach.
    float tip_radius(std::size_t type) const;

    // The mouse relative to the mini-game screen, given by the screen.
    PositionCallback m_position;
    // Called by the game when a gear starts to attach.
    EventCallback m_event;

    std::string m_images_dir;
    float m_tooth_h = 0.0f;
    float m_tooth_l0 = 0.0f;
    float m_tooth_l1 = 0.0f;
    float m_gap_d = 0.0f;
    std::vector<GearType> m_types;
    std::vector<std::uint32_t> m_counts;
    std::vector<math::Point2<float>> m_points;
    std::int32_t m_start_point = 0;
    std::int32_t m_start_gear = 0;
    float m_start_speed = 0.0f;     // radians per second
    std::int32_t m_finish_point = 0;
    std::int32_t m_finish_gear = 0;
    math::Point2<int> m_field_min;
    math::Point2<int> m_field_max;
    std::string m_border_image;
    float m_attach_distance = 0.0f;
    // Progress units (a whole move is 1) per second, and per second squared.
    float m_initial_speed = 0.0f;
    float m_speed_max = 0.0f;
    float m_acceleration = 0.0f;
    float m_back_acceleration = 0.0f;
    math::Point2<float> m_shadow_shift_free;
    math::Point2<float> m_shadow_shift_attached;
    float m_alpha_min = 0.0f;
    std::string m_file_name;
    std::string m_id;
};

} // namespace nelvo::gears
