#pragma once
// One puzzle's description, read from the loaded mini-game list below the
// mini-game's id, with the two callbacks of the mini-game screen: where the
// pointer is, and that a piece was attached.
//
//     <puzzle1 image_fname="data/puzzle/picture" mask_fname="data/puzzle/mask"
//              back_fname="data/puzzle/back" screen_size="800;600" image_pos="200;150">
//       <piece><shadow shift="6;6" alpha="96"/>
//              <attach distance="20" initial_speed="2" acceleration="0"/></piece>
//     </puzzle1>
#include "nelvo/brisko/mini_game.h"
#include "nelvo/math/point2.h"

#include <functional>
#include <string>

namespace nelvo::brisko {
class XmlPathMap;
}

namespace nelvo::puzzle {

class PuzzleSettings : public nelvo::brisko::MiniGameSettingsBase {
public:
    using PositionCallback = std::function<math::Point2<int>()>;
    using EventCallback = std::function<void()>;

    // Reads every key below prefix: names as given (empty when absent),
    // numbers 0 when absent, points as two numbers joined by ';' truncated
    // toward zero. A file name that is absolute or climbs with "..", or a
    // number key that holds no number, is a settings error.
    PuzzleSettings(const nelvo::brisko::XmlPathMap& list, const std::string& prefix,
                   PositionCallback position, EventCallback event);

    const std::string& image_file() const { return m_image_file; }
    const std::string& mask_file() const { return m_mask_file; }
    const std::string& back_file() const { return m_back_file; }
    math::Point2<int> screen_size() const { return m_screen_size; }
    math::Point2<int> image_pos() const { return m_image_pos; }
    math::Point2<int> shadow_shift() const { return m_shadow_shift; }
    int shadow_alpha() const { return m_shadow_alpha; }
    // Pixels from home within which a released piece is taken.
    int attach_distance() const { return m_attach_distance; }
    // Flight progress per second at the release, and its gain per second.
    float initial_speed() const { return m_initial_speed; }
    float acceleration() const { return m_acceleration; }

    // The pointer in the screen's coordinates; (0, 0) without a callback.
    math::Point2<int> mouse_position() const;
    // Tells the screen that a piece was attached, when it listens.
    void notify_attached() const;

    // Throws the mini-game settings error for the key (after the prefix) and
    // the text it held, such as a picture that cannot be cut.
    [[noreturn]] void invalid(const std::string& key, const std::string& text) const;

private:
    std::string m_prefix;
    std::string m_image_file;
    std::string m_mask_file;
    std::string m_back_file;
    math::Point2<int> m_screen_size;
    math::Point2<int> m_image_pos;
    PositionCallback m_position;
    EventCallback m_event;
    math::Point2<int> m_shadow_shift;
    int m_shadow_alpha = 0;
    int m_attach_distance = 0;
    float m_initial_speed = 0;
    float m_acceleration = 0;
};

// A float truncated toward zero, held to the int range (NaN gives 0).
int truncate_to_int(double value);

} // namespace nelvo::puzzle
