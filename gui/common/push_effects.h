#pragma once
// The transitions the game's screens play when they are pushed. Both take a
// snapshot of the pushed screen, darken what lies below towards the screen's
// shade level while the snapshot grows opaque, and end when their progress
// reaches 1; progress moves by one time step per drawn frame, so the
// transition lasts the same number of frames whatever the frame rate.
//
//     class QuestScreen : public BasicScreen {
//         FaderPushScreenEffect m_fade{this, app, 0.5f};
//         PushScreenEffect* create_push_effect() override { return &m_fade; }
//     };
//
// The wave also bends the snapshot sideways in horizontal bands, the offset
// a sine that dies out as the progress grows; its numbers come from the
// common skin's "menu/wave_push_screen_effect". Without 3D acceleration it
// shows the screen at once and ends after its first drawing.
#include "nelvo/brisko/push_screen_effect.h"

#include <cstdint>
#include <memory>

namespace nelvo::brisko {
class App;
}

namespace nelvo::fenmoor {

class FaderPushScreenEffect : public nelvo::brisko::PushScreenEffect {
public:
    // duration in seconds; 0 ends the fade after its first drawing.
    FaderPushScreenEffect(nelvo::brisko::BasicScreen* screen, nelvo::brisko::App* app, float duration);
    ~FaderPushScreenEffect() override;

    void start() override;
    bool is_running() override;
    void on_draw(Vivra::Graphics* g) override;
    // Lets go of the screen's snapshot.
    void finish() override;

    float progress() const { return m_progress; }

private:
    nelvo::brisko::App* m_app;
    float m_time_step;
    std::unique_ptr<Vivra::MemoryImage> m_snapshot;
    float m_progress = 0.0f;
    float m_speed;
};

} // namespace nelvo::fenmoor

namespace nelvo::brannoc::gui {

class WavePushScreenEffect : public nelvo::brisko::PushScreenEffect {
public:
    explicit WavePushScreenEffect(nelvo::brisko::BasicScreen* screen);
    ~WavePushScreenEffect() override;

    void start() override;
    bool is_running() override;
    void on_draw(Vivra::Graphics* g) override;
    // Lets go of the screen's snapshot.
    void finish() override;

    float progress() const { return m_progress; }

private:
    nelvo::brisko::App* m_app;
    float m_time_step;
    std::unique_ptr<Vivra::MemoryImage> m_snapshot;
    float m_progress = 0.0f;
    float m_speed;
    std::int32_t m_segment_height;
    float m_phase = 0.0f;
    float m_amplitude = 0.0f;
    float m_wave_speed;
    float m_amplitude_max;
    float m_stretching;
    bool m_warned = false;
};

} // namespace nelvo::brannoc::gui
