/*
 * Ties the engine's slider to the skin and to a percent callback. Construction looks up the
 * images, enters the bar in a shared table and passes the resulting id to the engine. When the
 * thumb moves, the shared listener turns that id back into the bar and calls its on_change.
 */
#include "nelvo/brisko/slide_bar.h"

#include "nelvo/brisko/skinned_widget.h"

#include "engine/graphics/Truncate.h"
#include "engine/images/MemoryImage.h"

namespace nelvo::brisko {

class Slidebar_Impl_ {
public:
    std::string skin_path;
    std::function<void(std::int32_t)> on_change;
    Vivra::WidgetContainer* parent = nullptr;
    Slidebar* slide_bar = nullptr;
};

// Read before the slider part is made, so that a missing thumb fails before
// the slide bar takes an id.
struct Slidebar::Images {
    // Null when the skin has no track, as find_image does not throw; the thumb comes from image,
    // which does.
    Vivra::Image* track;
    Vivra::Image* thumb;
};

namespace {

struct Slidebars {
    impl::Listener listener;
    WidgetTable<Slidebar> table;
};

Slidebars& slide_bars()
{
    static Slidebars bars;
    return bars;
}

} // namespace

void impl::Listener::OnSliderMoved(std::int32_t id, double value)
{
    Slidebar* bar = slide_bars().table.find(id);
    // An id already removed from the table is ignored, as is a bar without a callback. A value of
    // 0.5 is reported as 50.
    if (bar && bar->m_impl->on_change)
        bar->m_impl->on_change(Vivra::TruncToInt32(value * 100.0));
}

Slidebar::Slidebar(Vivra::WidgetContainer* parent, const std::string& skin_path)
    : Slidebar(parent, skin_path,
               Images{widget_skin().find_image(skin_path + "/track"), widget_skin().image(skin_path + "/thumb")})
{
}

Slidebar::Slidebar(Vivra::WidgetContainer* parent, const std::string& skin_path, const Images& images)
    : Vivra::Slider(images.track, images.thumb, slide_bars().table.add(this), &slide_bars().listener),
      m_impl(std::make_unique<Slidebar_Impl_>())
{
    m_impl->skin_path = skin_path;
    m_impl->parent = parent;
    m_impl->slide_bar = this;
    set_bounds_from_skin(*this, skin_path);
    parent->AttachChild(this);
}

Slidebar::~Slidebar()
{
    // Removed first, so that an event arriving during the detach no longer finds this bar.
    slide_bars().table.remove(id);
    if (this->parent)
        this->parent->DetachChild(this);
}

void Slidebar::set_value(std::int32_t percent) { SetFraction(percent * 0.01); }

void Slidebar::set_on_change(std::function<void(std::int32_t)> callback) { m_impl->on_change = std::move(callback); }

} // namespace nelvo::brisko
