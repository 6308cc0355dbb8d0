// Buttons: the pointer events, the state sounds and the skin's mask and sound.
#include "nelvo/brisko/basic_button.h"

#include "nelvo/brisko/skin.h"
#include "nelvo/brisko/sounds.h"

#include "engine/images/MemoryImage.h"

#include <algorithm>

namespace nelvo::brisko {

// Both flags change just in handle_event, before the matching slot runs, so a slot reads the new
// state. They are independent: a button can stay selected while the pointer is elsewhere.
struct BasicButton::Impl {
    std::function<void()> action;
    bool selected = false;
    bool active = false;
    ButtonLook look = ButtonLook::normal;
    // A pattern that may hold "%state%"; empty means the state changes make no sound.
    std::string sound_path;
};

BasicButton::BasicButton(Control* parent, const std::string& name) : Control(parent, name), m(std::make_unique<Impl>())
{
    // Without a skin the button gets neither mask nor sound path from here; both are optional.
    if (Skin* main_skin = skin()) {
        // A copy: the resource may be unloaded while the button lives.
        if (Vivra::MemoryImage* mask = main_skin->find_image(name + "/input_mask")) {
            auto copy = std::make_unique<Vivra::MemoryImage>();
            copy->Allocate(mask->Width(), mask->Height());
            std::copy_n(mask->Pixels(), copy->PixelCount(), copy->Pixels());
            copy->NotifyBitsChanged();
            set_input_mask(std::move(copy));
        }
        if (main_skin->value_exist(name + "/sound", "path"))
            m->sound_path = main_skin->string_value(name + "/sound", "path");
    }
    set_hand_cursor(true);
}

BasicButton::~BasicButton() = default;

// An empty function is allowed: a release then deselects the button and runs nothing.
void BasicButton::set_action(std::function<void()> action)
{
    m->action = std::move(action);
}

// Replaces the path the constructor took from the skin; an empty one silences the button.
void BasicButton::set_sound_path(const std::string& path)
{
    m->sound_path = path;
}

bool BasicButton::is_selected() const
{
    return m->selected;
}

bool BasicButton::is_active() const
{
    return m->active;
}

ButtonLook BasicButton::current_look() const
{
    return m->look;
}

std::shared_ptr<Control> BasicButton::tooltip() const
{
    return m->active ? Control::tooltip() : nullptr;
}

// Judged by type alone; position and earlier handlers are checked in handle_event.
EventResult BasicButton::accepts_event(events::Event* event)
{
    return EventResult(dynamic_cast<CursorEvent*>(event) != nullptr);
}

EventResult BasicButton::handle_event(events::Event* event)
{
    EventResult result;
    auto* cursor = dynamic_cast<CursorEvent*>(event);
    if (!cursor)
        return result;
    const Point p = cursor->position();
    if (dynamic_cast<PositionEvent*>(event)) {
        // A move that already has a handler counts as being outside, even when the point is within
        // the button, so an active button turns inactive.
        if (contains(p) && !event->handler()) {
            if (!m->active) {
                m->active = true;
                on_activated();
            }
            result.set_handled(true);
        } else if (m->active) {
            m->active = false;
            on_deactivated();
        }
    } else if (dynamic_cast<SelectPressEvent*>(event)) {
        // The press flips the flag, so a second press with no release between them deselects the
        // button without running the action.
        if (!event->handler() && contains(p)) {
            m->selected = !m->selected;
            if (m->selected)
                on_selected();
            else
                on_deselected();
            result.set_handled(true);
        }
    } else if (dynamic_cast<SelectReleaseEvent*>(event)) {
        if (m->selected) {
            // Released before the slot runs, as a press updates the flag
            // before its slot: a look chosen there is the released one.
            m->selected = false;
            on_deselected();
            if (contains(p) && m->action)
                m->action();
            // Claimed even when the pointer has left the button, since the press began here.
            result.set_handled(true);
        }
    }
    return result;
}

// An override that skips this base version loses the sound, the look and the redraw together.
void BasicButton::on_selected()
{
    state_changed("selected", ButtonLook::selected);
}

void BasicButton::on_deselected()
{
    state_changed("deselected", m->active ? ButtonLook::active : ButtonLook::normal);
}

// Pressed, dragged off and brought back, the button looks selected, then normal, then selected
// again, as the flag outlasts the pointer's absence.
void BasicButton::on_activated()
{
    state_changed("activated", m->selected ? ButtonLook::selected : ButtonLook::active);
}

void BasicButton::on_deactivated()
{
    state_changed("deactivated", ButtonLook::normal);
}

void BasicButton::state_changed(const char* state, ButtonLook look)
{
    if (!m->sound_path.empty()) {
        static const std::string placeholder = "%state%";
        std::string name = m->sound_path;
        // The search resumes behind the inserted word, so every placeholder is replaced once. With
        // "ui/%state%.ogg" and "activated", the match at 3 gives "ui/activated.ogg" and the search
        // goes on from 12.
        for (std::size_t at = name.find(placeholder); at != std::string::npos;
             at = name.find(placeholder, at + std::char_traits<char>::length(state)))
            name.replace(at, placeholder.size(), state);
        play_sound(name, false);
    }
    m->look = look;
    mark_dirty();
}

} // namespace nelvo::brisko
