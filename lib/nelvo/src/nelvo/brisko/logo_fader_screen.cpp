// The logo sequence: fade in, hold, fade out per logo, skipped by a press.
#include "nelvo/brisko/logo_fader_screen.h"

#include "engine/app/VivraAppBase.h"
#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"

#include <list>

namespace nelvo::brisko {

namespace {

// A logo goes through fading_in, holding and fading_out, moving on when a drawing finds the timer
// at 0 or below. The screen is idle before the first logo and after the last.
enum Phase : std::int32_t { idle = 0, fading_in = 1, holding = 2, fading_out = 3 };

} // namespace

void ImageLogoFaderObject::draw(Vivra::Graphics* g, float alpha)
{
    if (!m_image)
        return;
    g->PushState();
    // Adding 0.5 rounds to the nearest step: alpha 0.5 gives 128. The pushed state keeps the
    // colour and the tinting from reaching later drawing.
    g->SetColor(Vivra::Color(255, 255, 255, int(alpha * 255.0f + 0.5f)));
    g->SetTintImages(true);
    g->DrawImage(m_image.get(), 0, 0);
    g->PopState();
}

CancelControl::CancelControl(Control* parent, std::function<void()> callback) : m_callback(std::move(callback))
{
    parent->add_control(this);
}

EventResult CancelControl::accepts_event(events::Event* e)
{
    return EventResult(dynamic_cast<SelectPressEvent*>(e) || dynamic_cast<KeyPressEvent*>(e));
}

EventResult CancelControl::handle_event(events::Event*)
{
    if (m_callback)
        m_callback();
    return EventResult();
}

class LogoFaderScreen_Impl_ {
public:
    std::list<std::shared_ptr<LogoFaderObject>> objects;
    Vivra::MemoryImage background;
    float hold_time = 2.0f;
    float fade_time = 2.0f;
    float timer = 0.0f;
    // Set by a drawing and cleared by the calculation that uses it, so several calculations
    // without a drawing between them move the timer once. It starts true to let the first
    // calculation through.
    bool drawn = true;
    std::int32_t phase = idle;
    float time_step = 0.032f;
    std::size_t logos_done = 0;
    float drawn_alpha = 0.0f;
    std::function<void()> on_finish;
    std::unique_ptr<CancelControl> cancel;

    void finish() const
    {
        if (on_finish)
            on_finish();
    }
};

LogoFaderScreen::LogoFaderScreen(ScreenSystem* system)
    : BasicScreen(system, ""), m_impl(std::make_unique<LogoFaderScreen_Impl_>())
{
    Vivra::VivraAppBase* app = Vivra::gVivraApp;
    const int width = app ? app->width : screen_size().width;
    const int height = app ? app->height : screen_size().height;
    m_impl->background.Allocate(width, height);
    m_impl->background.FillRect(Vivra::IntRect(0, 0, width, height), Vivra::Color(0, 0, 0, 255), 0);
    m_impl->cancel = std::make_unique<CancelControl>(control(), [this] { skip(); });
    control()->set_position({0, 0});
    control()->set_dimensions({width, height});
}

LogoFaderScreen::~LogoFaderScreen() = default;

void LogoFaderScreen::add_image(std::shared_ptr<Vivra::Image> image)
{
    add_object(std::make_shared<ImageLogoFaderObject>(std::move(image)));
}

void LogoFaderScreen::add_object(std::shared_ptr<LogoFaderObject> object)
{
    m_impl->objects.push_back(std::move(object));
}

void LogoFaderScreen::set_on_finish(std::function<void()> callback)
{
    m_impl->on_finish = std::move(callback);
}

void LogoFaderScreen::set_time_step(float seconds)
{
    m_impl->time_step = seconds;
}

std::size_t LogoFaderScreen::current_logo() const { return m_impl->logos_done; }

float LogoFaderScreen::drawn_alpha() const { return m_impl->drawn_alpha; }

void LogoFaderScreen::skip()
{
    // Dropping the logos first means that a later drawing shows the background alone and changes
    // no phase.
    m_impl->objects.clear();
    m_impl->finish();
}

void LogoFaderScreen::on_calculate()
{
    BasicScreen::on_calculate();
    LogoFaderScreen_Impl_& d = *m_impl;
    // An empty list finishes without waiting for a drawing, and does so on each calculation while
    // it stays empty.
    if (d.objects.empty()) {
        d.finish();
        return;
    }
    if (!d.drawn)
        return;
    d.drawn = false;
    if (d.phase == idle) {
        d.phase = fading_in;
        d.timer = d.fade_time;
    }
    // With a fade of 2.0 and a step of 0.032, the first calculation leaves 1.968, which is drawn
    // at alpha 0.016.
    d.timer -= d.time_step;
    control()->mark_dirty();
}

void LogoFaderScreen::on_screen_control_draw(Vivra::Graphics* g)
{
    LogoFaderScreen_Impl_& d = *m_impl;
    d.drawn = true;
    // Reset first, so that a frame without a logo reports 0 and not the opacity of the frame
    // before.
    d.drawn_alpha = 0.0f;
    g->DrawImage(&d.background, 0, 0);
    if (d.phase != idle && !d.objects.empty()) {
        float alpha = 0.0f;
        if (d.phase == fading_in)
            alpha = (d.fade_time - d.timer) / d.fade_time;
        else if (d.phase == holding)
            alpha = 1.0f;
        else if (d.phase == fading_out)
            alpha = 1.0f - (d.fade_time - d.timer) / d.fade_time;
        // The last step of a fade can take the timer below 0: 63 steps of 0.032 bring 2.0 to about
        // −0.016, which gives 1.008 when fading in. When fading out the same timer gives a
        // negative alpha, and the test below leaves the logo undrawn.
        if (alpha > 1.0f)
            alpha = 1.0f;
        if (alpha > 0.0f) {
            d.objects.front()->draw(g, alpha);
            d.drawn_alpha = alpha;
        }
    }
    // Phases change only after the frame is drawn, so the final step of each one is seen. The next
    // phase starts from its full time; what the timer went below 0 is not carried over.
    if (d.objects.empty() || d.timer > 0.0f)
        return;
    switch (d.phase) {
    case fading_in:
        d.phase = holding;
        d.timer = d.hold_time;
        break;
    case holding:
        d.phase = fading_out;
        d.timer = d.fade_time;
        break;
    case fading_out:
        // The finished logo is released and the next one becomes the front, starting its own fade
        // in from the full fade time.
        d.objects.pop_front();
        ++d.logos_done;
        if (!d.objects.empty()) {
            d.phase = fading_in;
            d.timer = d.fade_time;
        } else {
            d.phase = idle;
            d.finish();
        }
        break;
    default:
        break;
    }
}

} // namespace nelvo::brisko
