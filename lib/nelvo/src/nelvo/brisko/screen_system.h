#pragma once
// The wrapper's screen system: the screen stack bound to the engine's widget
// tree. A pushed BasicScreen's shade and root control are attached to the
// widget manager (the root of everything drawn) and a popped one's are
// detached. It also turns window messages into input events and offers them
// to the controls of the visible screens:
//
//     system.dispatch_input(513, 0, 0);   // a SelectPressEvent
//
// Each event goes to every enabled, visible control (deepest and top-most
// first, each screen's root control last) whose accepts_event answers
// handled; all of them get handle_event, and the event names the first that
// reported it handled. Messages that arrive while screen changes are queued
// are dropped whole (a key-up lost this way leaves its key down).
//
// A control's tooltip is shown as the widget manager's popup when the
// pointer rests over it (message 673), and closed when the pointer leaves
// the tooltip's own rectangle.
#include "nelvo/brisko/events.h"
#include "nelvo/screens/screen_system.h"

#include <cstdint>
#include <memory>

namespace Vivra {
class WidgetManager;
}

namespace nelvo::brisko {

class Control;
class ResourceManager;
class ScreenSystem_Impl_;

class ScreenSystem : public screens::ScreenSystem {
public:
    ScreenSystem(Vivra::WidgetManager* root, ResourceManager* resources);
    ~ScreenSystem() override;

    // The widget manager.
    Vivra::WidgetManager* root() const;
    ResourceManager* resource_manager() const;
    Input* input() const;

    // Translates one window message (number, wparam, lparam as the window
    // procedure gets them) into events and dispatches them.
    void dispatch_input(std::uint32_t message, std::uint32_t wparam, std::int32_t lparam);
    // Offers one event to the controls; nothing while screen actions are
    // queued.
    void dispatch_event(events::Event* e);

    // Modal screens whose controls are attached.
    int modal_count() const;
    // The engine application's cursor number (0 without an application).
    int cursor() const;
    void set_cursor(int cursor);
    // Mind the polarity: false saves the cursor and shows cursor 11 (no
    // system pointer), true restores the saved one.
    void set_busy(bool busy);

protected:
    void on_screen_pushed(screens::Screen* screen) override;
    void on_modal_screen_pushed(screens::Screen* screen) override;
    void on_screen_popping() override;

private:
    friend class ScreenSystem_Impl_;
    // The push and pop hooks (basic_screen.cpp) keep the modal count.
    void count_modal(int change);
    // A pushed BasicScreen's shade, root control and transition attached.
    void attach_pushed(screens::Screen* screen, bool modal);
    std::unique_ptr<ScreenSystem_Impl_> m_impl;
};

} // namespace nelvo::brisko
