// The screen's root control: background, the keys and clicks no control
// took, modal centring.
#include "nelvo/brisko/screen_control.h"

#include "nelvo/brisko/basic_screen.h"
#include "nelvo/brisko/skin.h"

#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"

namespace nelvo::brisko {

namespace {

constexpr int enter_key = 13;
constexpr int escape_key = 27;

} // namespace

// Without a name or a main skin the control gets no background and keeps the size the base gave
// it. The skin file's path attribute is tried first and the image resource second, so a skin can
// replace a packaged background.
ScreenControl::ScreenControl(const std::string& name, BasicScreen* screen) : Control(name), m_screen(screen)
{
    Skin* main_skin = skin();
    if (name.empty() || !main_skin)
        return;
    if (main_skin->value_exist(name + "/background-image/@path")) {
        // The skin's image cache keeps the image alive.
        m_background = main_skin->image_at(name + "/background-image");
    } else if (Vivra::MemoryImage* resource = main_skin->find_image(name + "/background")) {
        // Owned by the resource manager, which outlives the screens.
        m_background = std::shared_ptr<Vivra::Image>(std::shared_ptr<Vivra::Image>(), resource);
    }
    // A size from the skin wins, and the background is then stretched to it in draw.
    if (m_background && dimensions() == Size(0, 0))
        set_dimensions(Size(m_background->Width(), m_background->Height()));
}

ScreenControl::~ScreenControl() = default;

void ScreenControl::set_background(std::shared_ptr<Vivra::Image> image)
{
    m_background = std::move(image);
    mark_dirty();
}

void ScreenControl::set_modal(bool modal)
{
    m_modal = modal;
    if (!modal)
        return;
    const Size screen = screen_size();
    const Size size = dimensions();
    // The halves are taken separately: on an 800 by 600 screen a 300 by 200 control goes to (400 -
    // 150, 300 - 100) = (250, 200).
    set_position(Point(screen.width / 2 - size.width / 2, screen.height / 2 - size.height / 2));
}

EventResult ScreenControl::accepts_event(events::Event*)
{
    // Accepting whatever comes puts the root on the candidate list of a dispatch, behind its own
    // children.
    return EventResult(true);
}

EventResult ScreenControl::handle_event(events::Event* e)
{
    // A modal screen reports the event handled even when it is not the top one, while a plain
    // screen below the top reports it unhandled and does nothing.
    EventResult result(m_screen->is_modal());
    if (!m_screen->is_top())
        return result;
    result.set_handled(true);
    // dispatch_event has set the handler when an earlier candidate took the event, so a click on a
    // button is not also a background click.
    if (e->handler())
        return result;
    if (dynamic_cast<SelectPressEvent*>(e)) {
        m_screen->on_background_click();
    } else if (auto* key = dynamic_cast<KeyPressEvent*>(e)) {
        if (key->key_code() == enter_key)
            m_screen->on_enter();
        else if (key->key_code() == escape_key)
            m_screen->on_escape();
    }
    return result;
}

void ScreenControl::draw(Vivra::Graphics* g)
{
    if (m_background) {
        const Size size = dimensions();
        if (m_background->Width() == size.width && m_background->Height() == size.height)
            g->DrawImage(m_background.get(), 0, 0);
        else
            g->DrawImageScaled(m_background.get(), 0, 0, size.width, size.height);
    }
    m_screen->on_screen_control_draw(g);
}

void ScreenControl::on_mouse_move(int x, int y)
{
    m_screen->on_screen_mouse_move(x, y);
}

} // namespace nelvo::brisko
