/*
 * Draws a skinned list on top of the engine's list widget and passes its clicks to callbacks. The
 * boxes share one listener and one table: the constructor enters the box, its id goes to the
 * engine widget, and the listener turns the id of an event back into the box before calling it.
 * Item texts are held twice, in full here and shortened in the widget's lines, so adding, removing
 * and clearing change both together. Each of those changes also rechecks whether the scroll bar is
 * needed.
 */
#include "nelvo/brisko/list_box.h"

#include "nelvo/brisko/scroll_bar.h"
#include "nelvo/brisko/skinned_widget.h"

#include "engine/font/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"

#include <vector>

namespace nelvo::brisko {

class ListBox_Impl_ {
public:
    std::string skin_path;
    Vivra::Image* background = nullptr;
    ListBox::ItemCallback on_double_click;
    ListBox::ItemCallback on_select;
    // The full texts, in the same order as the widget's lines: remove_item erases one index from
    // both.
    std::vector<std::u16string> items;
    Vivra::WidgetContainer* parent = nullptr;
    ListBox* box = nullptr;
    std::shared_ptr<ScrollBar> scroll_bar;
};

namespace {

struct ListBoxes {
    impl::LBListener listener;
    WidgetTable<ListBox> table;
};

ListBoxes& list_boxes()
{
    // Built at the first call, so the listener and the table exist before the first box asks for
    // an id.
    static ListBoxes boxes;
    return boxes;
}

} // namespace

void impl::LBListener::OnListLineClicked(std::int32_t id, std::int32_t line, std::int32_t click_count)
{
    ListBox* box = list_boxes().table.find(id);
    if (!box)
        return;
    // Click counts other than 1 and 2 do nothing.
    if (click_count == 1)
        box->SelectItem(line);
    else if (click_count == 2)
        box->ActivateItem(line);
}

void impl::LBListener::OnListDetached(std::int32_t) {}

void impl::LBListener::OnListHoverChanged(std::int32_t id, std::int32_t old_line, std::int32_t new_line)
{
    if (ListBox* box = list_boxes().table.find(id))
        box->OnItemHoverChanged(old_line, new_line);
}

ListBox::ListBox(Vivra::WidgetContainer* parent, const std::string& skin_path)
    : Vivra::ListWidget(list_boxes().table.add(this), nullptr, &list_boxes().listener),
      m_impl(std::make_unique<ListBox_Impl_>())
{
    m_impl->skin_path = skin_path;
    m_impl->parent = parent;
    m_impl->box = this;
    try {
        Skin& skin = widget_skin();
        // The line height follows the font.
        font = skin.font(skin_path + "/font");
        set_bounds_from_skin(*this, skin_path);
        m_impl->background = skin.find_image(skin_path + "/background");
        read_widget_colours(*this, skin_path, m_impl->background != nullptr,
                            {{"/text", COLOUR_NEW_LINE},
                             {"/hilite", COLOUR_HOVERED_TEXT},
                             {"/select", COLOUR_SELECTION},
                             {"/select_text", COLOUR_SELECTED_TEXT}});
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the entry is
        // taken out here; it would otherwise keep pointing at a destroyed box.
        list_boxes().table.remove(id);
        throw;
    }
    parent->AttachChild(this);
}

ListBox::~ListBox()
{
    list_boxes().table.remove(id);
    // The bar detaches itself from this list as it goes.
    m_impl->scroll_bar.reset();
    if (this->parent)
        this->parent->DetachChild(this);
}

void ListBox::SelectItem(std::int32_t index)
{
    FlagFullRedraw();
    SelectLine(index);
    if (m_impl->on_select)
        m_impl->on_select(index);
}

void ListBox::ActivateItem(std::int32_t index)
{
    if (m_impl->on_double_click)
        m_impl->on_double_click(index);
}

void ListBox::OnItemHoverChanged(std::int32_t, std::int32_t) { FlagFullRedraw(); }

std::shared_ptr<ScrollBar> ListBox::CreateScrollBar()
{
    return std::make_shared<ScrollBar>(m_impl->skin_path + "/scrollbar");
}

void ListBox::Paint(Vivra::Graphics* g)
{
    // The background goes first, so that the lines are painted over it.
    if (m_impl->background)
        g->DrawImage(m_impl->background, 0, 0);
    Vivra::ListWidget::Paint(g);
}

void ListBox::OnPointerLeave()
{
    Vivra::ListWidget::OnPointerLeave();
    FlagFullRedraw();
}

std::int32_t ListBox::add_item(const std::u16string& text)
{
    m_impl->items.push_back(text);
    std::u16string shown = text;
    if (font) {
        // The room is the width less 30: a list 200 wide shortens texts that measure more than
        // 170. The dots are measured with the text, and one more character is dropped on each
        // pass; if nothing fits, "..." alone is shown.
        const std::int32_t room = width - 30;
        for (std::size_t n = text.size(); n > 0 && font->MeasureText(shown) > room;) {
            --n;
            shown = text.substr(0, n) + u"...";
        }
    }
    const std::int32_t index = InsertLine(shown);
    update_scroll_bar();
    return index;
}

void ListBox::remove_item(std::int32_t index)
{
    if (index < 0 || std::size_t(index) >= m_impl->items.size())
        return;
    m_impl->items.erase(m_impl->items.begin() + index);
    EraseLine(index);
    update_scroll_bar();
    const std::int32_t lines = LineCount();
    if (lines == 0)
        SelectLine(-1);
    else if (selectedLine >= lines)
        SelectLine(lines - 1);
}

void ListBox::clear()
{
    ClearLines();
    m_impl->items.clear();
    update_scroll_bar();
}

std::u16string ListBox::item_text(std::int32_t index) const
{
    if (index < 0 || std::size_t(index) >= m_impl->items.size())
        return std::u16string();
    return m_impl->items[std::size_t(index)];
}

std::int32_t ListBox::selected() const { return selectedLine; }

std::int32_t ListBox::count() { return LineCount(); }

void ListBox::set_selected(std::int32_t index)
{
    // With three lines, 2 is selected as it is, while 3 or −5 gives −1.
    SelectLine(index >= 0 && index < LineCount() ? index : -1);
}

void ListBox::set_on_select(ItemCallback callback) { m_impl->on_select = std::move(callback); }

void ListBox::set_on_double_click(ItemCallback callback) { m_impl->on_double_click = std::move(callback); }

ScrollBar* ListBox::scroll_bar() const { return m_impl->scroll_bar.get(); }

void ListBox::update_scroll_bar()
{
    // Content exactly as high as the list needs no bar. A bar that already exists is kept, so
    // callers may run this after each change.
    if (ContentHeight() > height) {
        if (!m_impl->scroll_bar) {
            m_impl->scroll_bar = CreateScrollBar();
            m_impl->scroll_bar->AttachToList(this);
        }
    } else if (m_impl->scroll_bar) {
        m_impl->scroll_bar.reset();
    }
}

} // namespace nelvo::brisko
