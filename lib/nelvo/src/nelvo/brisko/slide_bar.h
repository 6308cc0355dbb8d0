#pragma once
// The toolkit's horizontal slider: the engine's slider with its track and
// thumb images, place and size from the skin, reporting its value in whole
// percent to a callback.
//
// Skin, for the slide bar's path P: "position" and "dimensions" at P; the
// image resources P + "/thumb" (required) and P + "/track" (optional: without
// it no track is drawn).
//
//     nelvo::brisko::Slidebar music(screen_widget, "options/music");
//     music.set_value(80);
//     music.set_on_change([&](int percent) { set_music_volume(percent); });
#include "engine/widgets/Slider.h"
#include "engine/widgets/SliderListener.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Vivra {
class WidgetContainer;
}

namespace nelvo::brisko {

class Slidebar_Impl_;

namespace impl {
// The one listener of every slide bar: hands the value on in percent.
class Listener : public Vivra::SliderListener {
public:
    void OnSliderMoved(std::int32_t id, double value) override;
};
} // namespace impl

class Slidebar : public Vivra::Slider {
public:
    // Attached to parent. Throws "Image resource not found: " and the id
    // without a thumb.
    Slidebar(Vivra::WidgetContainer* parent, const std::string& skin_path);
    // Detaches from the parent.
    ~Slidebar() override;

    // Clamped to 0 .. 100; no callback.
    void set_value(std::int32_t percent);
    // Where the thumb stands, 0 to 1.
    double fraction() const { return value; }
    void set_on_change(std::function<void(std::int32_t percent)> callback);

private:
    friend class impl::Listener;
    struct Images;
    Slidebar(Vivra::WidgetContainer* parent, const std::string& skin_path, const Images& images);

    std::unique_ptr<Slidebar_Impl_> m_impl;
};

} // namespace nelvo::brisko
