/*
 * Test doubles write to one log held by reference, so the order of lines across several controls
 * and screens is the order in which the toolkit called them. A control turns an event into text,
 * logs it and only then runs the test's callback, while its flags decide what it answers. A screen
 * logs its hooks around or instead of the base class's behaviour. The log must outlive every
 * object that writes to it.
 */
#pragma once
// Controls and screens of the toolkit that log what reaches them into a
// shared log, one line each: a control's events as "<label> <event>" ("a
// press", "a move 3,-2", "a key 65 repeated=0 down=0"), a screen's hooks as
// "<label> <hook>" ("B on_enabled").
#include "nelvo/brisko/basic_screen.h"
#include "nelvo/brisko/control.h"
#include "nelvo/brisko/events.h"
#include "nelvo/brisko/push_screen_effect.h"
#include "nelvo/brisko/screen_system.h"

#include "engine/widgets/Widget.h"

#include <functional>
#include <string>
#include <vector>

namespace testing_support {

using ControlLog = std::vector<std::string>;

// The event as a short text, with the key table's state of a key event's key.
inline std::string describe_event(nelvo::brisko::events::Event* e)
{
    using namespace nelvo::brisko;
    // The first cast that succeeds names the event, so a class derived from another one in this
    // chain has to be tested before its base. A move by 3,-2 that ends at 40,50 reads "move 3,-2
    // at 40,50".
    if (auto* move = dynamic_cast<PositionEvent*>(e))
        return "move " + std::to_string(move->offset().x) + "," + std::to_string(move->offset().y) + " at " +
               std::to_string(move->position().x) + "," + std::to_string(move->position().y);
    if (auto* wheel = dynamic_cast<WheelEvent*>(e))
        return "wheel " + std::to_string(wheel->delta());
    if (auto* key = dynamic_cast<KeyEvent*>(e)) {
        const char* kind = dynamic_cast<KeyPressEvent*>(e) ? "key " : "key-up ";
        // The down value is looked up in the key table now, not taken from the event, so it shows
        // the table as it stands while the event is being delivered.
        return kind + std::to_string(key->key_code()) + " repeated=" + std::to_string(key->repeated()) +
               " down=" + std::to_string(key->input()->key_down(key->key_code()));
    }
    if (auto* c = dynamic_cast<CharEvent*>(e))
        return "char " + std::to_string(c->character()) + " repeated=" + std::to_string(c->repeated());
    if (dynamic_cast<SelectPressEvent*>(e))
        return "press";
    if (dynamic_cast<SelectReleaseEvent*>(e))
        return "release";
    if (dynamic_cast<OpenEvent_*>(e))
        return "open";
    if (dynamic_cast<ContextPressEvent*>(e))
        return "context-press";
    if (dynamic_cast<ContextReleaseEvent*>(e))
        return "context-release";
    if (dynamic_cast<ContextOpenEvent*>(e))
        return "context-open";
    if (dynamic_cast<MiddlePressEvent*>(e))
        return "middle-press";
    if (dynamic_cast<MiddleReleaseEvent*>(e))
        return "middle-release";
    // Types without a case above still leave a line, under this general name.
    return "event";
}

// Accepts (or not) every event, logs the ones it is handed, answers handled
// as told; also counts its geometry slots and logs its pointer slots.
class RecordingControl : public nelvo::brisko::Control {
public:
    RecordingControl(std::string label, ControlLog& log) : label(std::move(label)), log(log) {}
    RecordingControl(std::string label, ControlLog& log, const std::string& name)
        : Control(name), label(std::move(label)), log(log)
    {
    }
    // The base class is built before label and log are set, and virtual calls made from its
    // constructor do not reach the overrides here, so they leave no line for this control.
    RecordingControl(std::string label, ControlLog& log, Control* parent, const std::string& name = "")
        : Control(parent, name), label(std::move(label)), log(log)
    {
    }

    nelvo::brisko::EventResult accepts_event(nelvo::brisko::events::Event*) override
    {
        // Being asked is not logged; a control with accepts set to false therefore shows no line
        // for the question itself.
        return nelvo::brisko::EventResult(accepts);
    }
    nelvo::brisko::EventResult handle_event(nelvo::brisko::events::Event* e) override
    {
        std::string line = label + " " + describe_event(e);
        // The handler is named only when the event already has one, for example "a press
        // handler=b" when that handler is the recording control labelled b.
        if (e->handler())
            line += " handler=" + handler_label(e->handler());
        // The line goes in before the callback runs, so whatever the callback sets off is logged
        // after the event that caused it.
        log.push_back(line);
        if (on_handle)
            on_handle(e);
        // By default the control accepts an event but reports it as not handled; a test sets
        // handles to change that answer. It is read after on_handle, so the callback can still
        // alter it for the current event.
        return nelvo::brisko::EventResult(handles);
    }
    void adjust_position(Point& p) override
    {
        ++adjust_position_calls;
        // Without turn_position the point is left as it came, and only the call is counted.
        if (turn_position)
            turn_position(p);
    }
    void on_moved() override { ++moved_calls; }
    // The size is left unchanged. Geometry calls go to counters and not to the log, so layout
    // passes do not disturb the expected lines.
    void adjust_dimensions(Size&) override { ++adjust_dimensions_calls; }
    void on_resized() override { ++resized_calls; }
    void on_child_added() override { log.push_back(label + " on_child_added"); }
    void on_mouse_enter() override { log.push_back(label + " enter"); }
    void on_mouse_leave() override { log.push_back(label + " leave"); }
    void on_mouse_move(int x, int y) override { pointer("mouse_move", x, y); }
    void on_left_down(int x, int y) override { pointer("left_down", x, y); }
    void on_left_up(int x, int y) override { pointer("left_up", x, y); }
    void on_left_double(int x, int y) override { pointer("left_double", x, y); }
    void on_right_down(int x, int y) override { pointer("right_down", x, y); }
    void on_right_up(int x, int y) override { pointer("right_up", x, y); }
    void on_right_double(int x, int y) override { pointer("right_double", x, y); }
    bool is_layout_editable() const override { return layout_editable; }

    // Labels of other recording controls by their address.
    static std::string handler_label(nelvo::brisko::Control* c)
    {
        // A control of another class, or a null pointer, gives "other".
        auto* recording = dynamic_cast<RecordingControl*>(c);
        return recording ? recording->label : "other";
    }

    std::string label;
    ControlLog& log;
    bool accepts = true;
    bool handles = false;
    bool layout_editable = true;
    std::function<void(nelvo::brisko::events::Event*)> on_handle;
    std::function<void(Point&)> turn_position;
    int adjust_position_calls = 0;
    int moved_calls = 0;
    int adjust_dimensions_calls = 0;
    int resized_calls = 0;

private:
    // Builds lines such as "a left_down 3,4", whose slot names differ from the event texts, so a
    // log tells a pointer slot from the event "a press".
    void pointer(const char* slot, int x, int y)
    {
        log.push_back(label + " " + slot + " " + std::to_string(x) + "," + std::to_string(y));
    }
};

// A screen that logs its hooks; effect, when set, is its push transition.
class RecordingScreen : public nelvo::brisko::BasicScreen {
public:
    RecordingScreen(std::string label, ControlLog& log, nelvo::brisko::ScreenSystem* system,
                    const std::string& name = "")
        : BasicScreen(system, name), label(std::move(label)), log(log)
    {
    }

    std::string label;
    ControlLog& log;
    // Null means no push transition; create_push_effect hands out this same pointer each time it
    // is called.
    nelvo::brisko::PushScreenEffect* effect = nullptr;
    std::function<void()> on_escape_hook;

protected:
    void on_enabled() override
    {
        // The base runs first here and in on_disabled, on_activated and attach_shade, so lines
        // written during its work come before this hook's own.
        BasicScreen::on_enabled();
        add("on_enabled");
    }
    void on_disabled() override
    {
        BasicScreen::on_disabled();
        add("on_disabled");
    }
    void on_activated() override
    {
        BasicScreen::on_activated();
        add("on_activated");
    }
    // The base version is not called here, nor in the other hooks below that only add a line.
    void on_deactivated() override { add("on_deactivated"); }
    void attach_shade() override
    {
        BasicScreen::attach_shade();
        add("attach_shade");
    }
    void start_push_effect() override
    {
        // Logged before the base runs, so the line shows whether the root widget already had a
        // parent when the push effect was about to start.
        add(control()->widget()->parent ? "root attached" : "root detached");
        BasicScreen::start_push_effect();
        // Asked after the base has run, so the line appears only if the screen then has an effect.
        if (push_effect())
            add("effect started");
    }
    void on_removed() override { add("on_removed"); }
    void on_escape() override
    {
        // Logged first, so hooks that on_escape_hook triggers, such as those of a screen it
        // removes, follow this line. With no hook set, escape does nothing more.
        add("on_escape");
        if (on_escape_hook)
            on_escape_hook();
    }
    void on_enter() override { add("on_enter"); }
    void on_background_click() override { add("on_background_click"); }
    nelvo::brisko::PushScreenEffect* create_push_effect() override { return effect; }
    void on_push_effect_finished() override { add("on_push_effect_finished"); }

private:
    void add(const char* hook) { log.push_back(label + " " + hook); }
};

} // namespace testing_support
