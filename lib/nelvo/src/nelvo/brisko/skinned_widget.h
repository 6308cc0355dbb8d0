#pragma once
// What the toolkit's skinned engine widgets (list box, scroll bar, edit box,
// slide bar) share: the main skin they read, their colours from it, and the
// id tables through which their one shared listener finds each of them.
#include "nelvo/brisko/skin.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Vivra {
class Widget;
}

namespace nelvo::brisko {

// The main skin; throws when none is made, as nothing can be skinned then.
Skin& widget_skin();

// Bounds from the skin's "position" and "dimensions" at path.
void set_bounds_from_skin(Vivra::Widget& widget, const std::string& path);

// Colours 0 (background) and 1 (outline) become transparent. Without a
// background image, the "color" at path + "/background" and at path +
// "/border" give them instead, each when present. Then each named colour
// present at path + suffix sets its index.
void read_widget_colours(Vivra::Widget& widget, const std::string& path, bool has_background_image,
                         const std::vector<std::pair<const char*, std::int32_t>>& named);

// Ids for the widgets of one kind, from 1 up, with the widget behind each.
// Ids are not reused, so that an event for a deleted widget finds nothing.
template <class W>
class WidgetTable {
public:
    std::int32_t add(W* widget)
    {
        m_widgets[++m_counter] = widget;
        return m_counter;
    }
    void remove(std::int32_t id) { m_widgets.erase(id); }
    W* find(std::int32_t id) const
    {
        const auto found = m_widgets.find(id);
        return found == m_widgets.end() ? nullptr : found->second;
    }

private:
    std::int32_t m_counter = 0;
    std::map<std::int32_t, W*> m_widgets;
};

} // namespace nelvo::brisko
