/*
 * Connects skinned edit boxes to the engine's edit widget. Each box enters itself in a shared
 * table and passes the id it gets, with one shared listener, to the base widget; the listener
 * later turns that id back into the box to ask its key filter. The constructor registers first,
 * reads the skin next and attaches to the parent last, and the destructor undoes the registration
 * and the attachment.
 */
#include "nelvo/brisko/edit_box.h"

#include "nelvo/brisko/skinned_widget.h"

#include "engine/font/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"
#include "engine/widgets/WidgetManager.h"

namespace nelvo::brisko {

class EditBox_Impl_ {
public:
    std::string skin_path;
    Vivra::Image* background = nullptr;
    std::function<void()> on_change;
    Vivra::WidgetContainer* parent = nullptr;
    EditBox* box = nullptr;
};

namespace {

struct EditBoxes {
    impl::EBListener listener;
    WidgetTable<EditBox> table;
};

// Built on first use, so it exists before the first box's base constructor needs the table and the
// listener.
EditBoxes& edit_boxes()
{
    static EditBoxes boxes;
    return boxes;
}

} // namespace

void impl::EBListener::OnEditSubmitted(std::int32_t, const std::u16string&) {}

bool impl::EBListener::AcceptsKey(std::int32_t id, std::int32_t key)
{
    EditBox* box = edit_boxes().table.find(id);
    // An id with no box in the table refuses the key.
    return box && box->AcceptsEditKey(key);
}

bool impl::EBListener::AcceptsChar(std::int32_t, char16_t) { return true; }

bool impl::EBListener::AcceptsText(std::int32_t, const std::u16string&) { return true; }

EditBox::EditBox(Vivra::WidgetContainer* parent, const std::string& skin_path)
    : Vivra::EditWidget(edit_boxes().table.add(this), &edit_boxes().listener),
      m_impl(std::make_unique<EditBox_Impl_>())
{
    m_impl->skin_path = skin_path;
    m_impl->parent = parent;
    m_impl->box = this;
    try {
        Skin& skin = widget_skin();
        set_bounds_from_skin(*this, skin_path);
        delete font;
        // Cleared at once, so that no dangling pointer stays behind if the font lookup or Clone
        // throws. The box takes a clone because it owns its font.
        font = nullptr;
        if (Vivra::Font* skinned = skin.find_font(skin_path + "/font"))
            font = skinned->Clone().release();
        m_impl->background = skin.find_image(skin_path);
        read_widget_colours(*this, skin_path, m_impl->background != nullptr,
                            {{"/text", 2}, {"/hilite", 3}, {"/hilite_text", 4}});
    } catch (...) {
        // A constructor that throws never reaches ~EditBox, so the entry must be removed here or
        // the table would keep a pointer to a dead box.
        edit_boxes().table.remove(id);
        throw;
    }
    parent->AttachChild(this);
}

EditBox::~EditBox()
{
    edit_boxes().table.remove(id);
    if (this->parent)
        this->parent->DetachChild(this);
}

bool EditBox::AcceptsEditKey(std::int32_t) { return true; }

void EditBox::Paint(Vivra::Graphics* g)
{
    if (m_impl->background)
        g->DrawImage(m_impl->background, 0, 0);
    Vivra::EditWidget::Paint(g);
}

void EditBox::OnCharTyped(char16_t character)
{
    // The widget goes first, so the callback already sees the result in text().
    Vivra::EditWidget::OnCharTyped(character);
    if (m_impl->on_change)
        m_impl->on_change();
}

void EditBox::set_focus()
{
    if (manager)
        manager->GiveFocus(this);
}

void EditBox::set_text(const std::u16string& new_text) { ReplaceText(new_text, true); }

// Qualified because this method hides the inherited text member of the same name.
const std::u16string& EditBox::text() const { return Vivra::EditWidget::text; }

void EditBox::set_max_width(std::int32_t pixels) { maxPixels = pixels; }

void EditBox::set_on_change(std::function<void()> callback) { m_impl->on_change = std::move(callback); }

} // namespace nelvo::brisko
