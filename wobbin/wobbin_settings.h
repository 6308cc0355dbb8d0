#pragma once
// One chain-matching game's description from the mini-games list, with the
// screen's two callbacks: the board's place and size, the rules' numbers, the
// line motion and the element types with their five animated states.
//
//     nelvo::wobbin::WobbinSettings settings(list, "chain_1", mouse, on_group_gone);
//     settings.element_types.size();  // at least 3, or the reader throws
//
// The reader refuses descriptions on which the game could not run: it raises
// the mini-game settings error naming the key (see wobbin_settings.cpp).
#include "nelvo/brisko/config_value.h"
#include "nelvo/brisko/mini_game.h"
#include "nelvo/math/point2.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace nelvo::brisko {
class XmlPathMap;
}

namespace nelvo::wobbin {

// The animation states of an element, in the order of their images.
enum WobbinState : std::int32_t {
    state_normal0 = 0,   // rest
    state_normal1 = 1,   // idle fidget
    state_active = 2,    // highlighted by the match preview
    state_disappear = 3, // removed with its run
    state_hint = 4,      // the hint overlay
};
constexpr int wobbin_state_count = 5;
// The states as the settings keys and the image names spell them.
extern const char* const wobbin_state_names[wobbin_state_count];

struct WobbinStateAnimation {
    // Frames stacked vertically in the state's image.
    std::int32_t rows_in_animation = 0;
    // Seconds for the whole animation.
    float animation_time = 0.0f;
};

struct WobbinElementType {
    std::string id;
    WobbinStateAnimation states[wobbin_state_count];
};

// The largest board side: a stuck board is built again, up to 10,000 times,
// and each try scans the board, so its size must stay small.
constexpr std::int32_t wobbin_max_board_side = 10;

class WobbinSettings : public brisko::MiniGameSettingsBase {
public:
    using PositionCallback = std::function<math::Point2<int>()>;
    using EventCallback = std::function<void()>;

    // Reads the keys below prefix (the mini-game's id).
    WobbinSettings(const brisko::XmlPathMap& list, const std::string& prefix, PositionCallback position,
                   EventCallback event);

    math::Point2<int> board_pos;
    std::int32_t rows = 0;
    std::int32_t columns = 0;
    std::string cells_images_dir;
    // The cursor in the screen's coordinates.
    PositionCallback position_callback;
    // Called when a group of elements has finished disappearing.
    EventCallback event_callback;
    std::vector<WobbinElementType> element_types;
    // The shortest run that disappears.
    std::int32_t consume_num = 0;
    // Removed elements that complete the game.
    std::int32_t num_consume_for_complete = 0;
    // Pixels from an aligned position at which a match preview appears, and
    // up to which a shown one stays (both compared unsigned).
    std::int32_t dist_start = 0;
    std::int32_t dist_finish = 0;
    // The slide of a released or falling line.
    float initial_speed = 0.0f;
    float acceleration = 0.0f;
    float speed_max = 0.0f;
    float back_accel_path = 0.0f;
    // Seconds between two idle fidgets of an element.
    float normal1_time_min = 0.0f;
    float normal1_time_max = 0.0f;
};

// "wobbin/@time_for_hint": seconds without removals before a hint shows.
extern brisko::ConfigValueReadOnly<float> g_time_for_hint;

} // namespace nelvo::wobbin
