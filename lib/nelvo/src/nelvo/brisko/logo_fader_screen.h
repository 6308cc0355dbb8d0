#pragma once
// A screen that shows logo images on black one after the other, each faded
// in, held and faded out, then calls its completion callback. Any select
// press or key press skips the rest.
//
//     auto logos = std::make_shared<LogoFaderScreen>(system);
//     logos->add_image(studio_logo);
//     logos->set_time_step(app.step_time() / 1000.0f);
//     logos->set_on_finish([&] { system->pop_screen(); });
//     system->push_screen(logos.get());
//
// The timer moves by one time step per calculation that follows a drawing,
// so a stalled display never skips a logo.
#include "nelvo/brisko/basic_screen.h"

#include <cstddef>
#include <functional>
#include <memory>

namespace Vivra {
class Image;
}

namespace nelvo::brisko {

class LogoFaderObject {
public:
    virtual ~LogoFaderObject() = default;
    // alpha in 0..1.
    virtual void draw(Vivra::Graphics* g, float alpha) = 0;
};

// The whole image at (0, 0), its opacity scaled by alpha.
class ImageLogoFaderObject : public LogoFaderObject {
public:
    explicit ImageLogoFaderObject(std::shared_ptr<Vivra::Image> image) : m_image(std::move(image)) {}
    void draw(Vivra::Graphics* g, float alpha) override;

private:
    std::shared_ptr<Vivra::Image> m_image;
};

// Takes select presses and key presses and runs its callback for them.
class CancelControl : public Control {
public:
    CancelControl(Control* parent, std::function<void()> callback);
    EventResult accepts_event(events::Event* e) override;
    EventResult handle_event(events::Event* e) override;

private:
    std::function<void()> m_callback;
};

class LogoFaderScreen_Impl_;

class LogoFaderScreen : public BasicScreen {
public:
    explicit LogoFaderScreen(ScreenSystem* system);
    ~LogoFaderScreen() override;

    void add_image(std::shared_ptr<Vivra::Image> image);
    void add_object(std::shared_ptr<LogoFaderObject> object);
    void set_on_finish(std::function<void()> callback);
    // Seconds taken off the timer per calculation (0.032 until set).
    void set_time_step(float seconds);

    // The logo on screen, counted from 0 in the order added, and the
    // opacity (0..1) of its last drawing: what a watcher outside the program
    // needs to tell a logo at full brightness from one still fading.
    std::size_t current_logo() const;
    float drawn_alpha() const;

protected:
    void on_calculate() override;
    void on_screen_control_draw(Vivra::Graphics* g) override;

private:
    void skip();

    std::unique_ptr<LogoFaderScreen_Impl_> m_impl;
};

} // namespace nelvo::brisko
