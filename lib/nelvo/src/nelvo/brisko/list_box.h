#pragma once
// The toolkit's list of items: the engine's list widget skinned from the
// skin. It keeps the full item texts and shows each shortened with "..." to
// fit, selects an item on a click, reports selections and double clicks to
// callbacks, and has a skinned scroll bar exactly while its items do not
// fit.
//
// Skin, for the list's path P: "position" and "dimensions" at P; the font
// resource P + "/font" (required); optionally the image resource P +
// "/background" and the colours at P + "/background", "/border" (only
// without that image), "/text", "/hilite", "/select", "/select_text"; the
// scroll bar at P + "/scrollbar".
//
//     nelvo::brisko::ListBox players(screen_widget, "players/list");
//     players.set_on_select([&](int index) { choose(index); });
//     players.add_item(u"Anna");
#include "engine/widgets/ListListener.h"
#include "engine/widgets/ListWidget.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Vivra {
class WidgetContainer;
}

namespace nelvo::brisko {

class ScrollBar;
class ListBox_Impl_;

namespace impl {
// The one listener of every list box: finds the box by its id.
class LBListener : public Vivra::ListListener {
public:
    void OnListLineClicked(std::int32_t id, std::int32_t line, std::int32_t click_count) override;
    void OnListDetached(std::int32_t id) override;
    void OnListHoverChanged(std::int32_t id, std::int32_t old_line, std::int32_t new_line) override;
};
} // namespace impl

class ListBox : public Vivra::ListWidget {
public:
    using ItemCallback = std::function<void(std::int32_t index)>;

    // Attached to parent. Throws "Font resource not found: " and the id
    // without a font.
    ListBox(Vivra::WidgetContainer* parent, const std::string& skin_path);
    // Detaches from the parent; the scroll bar goes first.
    ~ListBox() override;

    // Selects the line (redrawn) and calls the on-select callback.
    virtual void SelectItem(std::int32_t index);
    // Calls the on-double-click callback.
    virtual void ActivateItem(std::int32_t index);
    virtual void OnItemHoverChanged(std::int32_t old_line, std::int32_t new_line);
    virtual std::shared_ptr<ScrollBar> CreateScrollBar();

    void Paint(Vivra::Graphics* g) override;
    void OnPointerLeave() override;

    // The new line's index.
    std::int32_t add_item(const std::u16string& text);
    // An index outside the items does nothing.
    void remove_item(std::int32_t index);
    void clear();
    // The full text; empty for an index outside the items.
    std::u16string item_text(std::int32_t index) const;
    // −1 when none.
    std::int32_t selected() const;
    std::int32_t count();
    // index, or −1 for none (so is any index outside the lines); no callback.
    void set_selected(std::int32_t index);
    void set_on_select(ItemCallback callback);
    void set_on_double_click(ItemCallback callback);

    // The bar while the items do not fit, else null.
    ScrollBar* scroll_bar() const;

private:
    void update_scroll_bar();

    std::unique_ptr<ListBox_Impl_> m_impl;
};

} // namespace nelvo::brisko
