/*
 * Applies layout and colours from the main skin to engine widgets. The setters fetch the skin
 * through widget_skin on each call, so they read whichever main skin is current and throw when
 * there is none.
 */
#include "nelvo/brisko/skinned_widget.h"

#include "nelvo/report.h"

#include "engine/widgets/Widget.h"

namespace nelvo::brisko {

Skin& widget_skin()
{
    Skin* main = skin();
    if (!main)
        throw_runtime_error(NELVO_HERE, "The main skin is not made");
    return *main;
}

void set_bounds_from_skin(Vivra::Widget& widget, const std::string& path)
{
    Skin& skin = widget_skin();
    const math::Point2<int> at = skin.position(path);
    const math::Dimensions2<int> size = skin.dimensions(path);
    widget.SetBounds(at.x, at.y, size.width, size.height);
}

void read_widget_colours(Vivra::Widget& widget, const std::string& path, bool has_background_image,
                         const std::vector<std::pair<const char*, std::int32_t>>& named)
{
    Skin& skin = widget_skin();
    widget.SetColourAt(0, Vivra::Color(0, 0, 0, 0));
    widget.SetColourAt(1, Vivra::Color(0, 0, 0, 0));
    const auto read = [&](const std::string& at, std::int32_t index) {
        // Skin::color answers opaque black for a missing value, so without this check an absent
        // entry would replace the transparent default or the widget's own colour.
        if (skin.value_exist(at, "color"))
            widget.SetColourAt(index, skin.color(at));
    };
    if (!has_background_image) {
        read(path + "/background", 0);
        read(path + "/border", 1);
    }
    for (const auto& [suffix, index] : named)
        read(path + suffix, index);
}

} // namespace nelvo::brisko
