// Image push and check buttons.
#include "nelvo/brisko/image_buttons.h"

#include "nelvo/brisko/skin.h"

#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"

namespace nelvo::brisko {

namespace {

// normal, active, selected, disabled, then the checked ones in that order.
constexpr const char* state_names[] = {"/normal",         "/active",         "/selected",         "/disabled",
                                       "/checked-normal", "/checked-active", "/checked-selected", "/checked-disabled"};

// Fills images in the order of state_names, so a count of 4 stops before the checked names.
// Without a main skin every entry becomes null, and the buttons then draw nothing.
void find_images(const std::string& name, Vivra::MemoryImage** images, int count)
{
    Skin* main_skin = skin();
    for (int i = 0; i < count; ++i)
        images[i] = main_skin ? main_skin->find_image(name + state_names[i]) : nullptr;
}

constexpr int disabled_index = static_cast<int>(ButtonLook::disabled);

} // namespace

// ImagePushButton -------------------------------------------------------------

ImagePushButton::ImagePushButton(Control* parent, const std::string& name) : BasicButton(parent, name)
{
    find_images(name, m_images, 4);
}

ImagePushButton::~ImagePushButton() = default;

void ImagePushButton::draw(Vivra::Graphics* g)
{
    Vivra::MemoryImage* image = m_images[static_cast<int>(current_look())];
    // A disabled button without a disabled image keeps the image of its current look.
    if (!is_enabled() && m_images[disabled_index])
        image = m_images[disabled_index];
    if (image)
        g->DrawImageScaled(image, 0, 0, dimensions().width, dimensions().height);
}

// ImageCheckButton ------------------------------------------------------------

struct ImageCheckButton::Impl {
    // Indexed by look, plus 4 when checked, which relies on ButtonLook's values following
    // state_names. A checked button in the selected look uses 2 + 4 = 6, "/checked-selected".
    Vivra::MemoryImage* images[8] = {};
    // The image chosen at the last state change; draw() paints it while the button is enabled.
    Vivra::MemoryImage* current = nullptr;
    bool checked = false;
    std::function<void(bool)> on_change;
};

ImageCheckButton::ImageCheckButton(Control* parent, const std::string& name)
    : BasicButton(parent, name), m(std::make_unique<Impl>())
{
    find_images(name, m->images, 8);
    m->current = m->images[0];
}

ImageCheckButton::~ImageCheckButton() = default;

bool ImageCheckButton::is_checked() const
{
    return m->checked;
}

void ImageCheckButton::set_on_change(std::function<void(bool)> on_change)
{
    m->on_change = std::move(on_change);
}

void ImageCheckButton::set_checked(bool checked)
{
    // Also ends the recursion when the callback sets the same state again.
    if (checked == m->checked)
        return;
    m->checked = checked;
    // State and image are brought up to date before the callback runs, so is_checked() agrees with
    // the value it is given.
    update_image();
    if (m->on_change)
        m->on_change(checked);
}

// Disabled wins over selected, and selected over active; normal is left for an enabled button that
// is neither.
Vivra::MemoryImage* ImageCheckButton::state_image() const
{
    ButtonLook look = ButtonLook::active;
    if (!is_enabled())
        look = ButtonLook::disabled;
    else if (is_selected())
        look = ButtonLook::selected;
    else if (!is_active())
        look = ButtonLook::normal;
    return m->images[static_cast<int>(look) + (m->checked ? 4 : 0)];
}

// To be called after each change of look or check, since draw() does not work out the enabled
// image again.
void ImageCheckButton::update_image()
{
    m->current = state_image();
    mark_dirty();
}

void ImageCheckButton::on_selected()
{
    BasicButton::on_selected();
    update_image();
}

// The toggle happens here, after the base class has handled the release. Flipping the flag moves
// the choice to the other half of the images, so the image is chosen again before the callback
// reports the new state.
void ImageCheckButton::on_deselected()
{
    BasicButton::on_deselected();
    update_image();
    m->checked = !m->checked;
    update_image();
    if (m->on_change)
        m->on_change(m->checked);
}

void ImageCheckButton::on_activated()
{
    BasicButton::on_activated();
    update_image();
}

void ImageCheckButton::on_deactivated()
{
    BasicButton::on_deactivated();
    update_image();
}

void ImageCheckButton::draw(Vivra::Graphics* g)
{
    Vivra::MemoryImage* image = m->current;
    // The disabled image is picked at drawing time, because none of the handlers here refreshes
    // the stored image when the button is enabled or disabled. Unlike the push button there is no
    // fallback: if that image is null, nothing is drawn.
    if (!is_enabled())
        image = m->images[disabled_index + (m->checked ? 4 : 0)];
    if (image)
        g->DrawImage(image, 0, 0);
}

} // namespace nelvo::brisko
