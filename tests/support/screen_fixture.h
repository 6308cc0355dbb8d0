#pragma once
// The toolkit's screens over a real widget manager in an 800 × 600 test
// application: a screen system, and two recording screens A (below) and B
// (on top) whose root controls cover the design screen. Pointer messages
// carry their point packed as the window procedure gets it (lparam).
#include "nelvo/brisko/screen_system.h"
#include "support/recording_controls.h"
#include "support/test_app.h"

#include "engine/widgets/WidgetManager.h"

#include <cstdint>

namespace testing_support {

inline std::int32_t pack_point(int x, int y)
{
    return std::int32_t((std::uint32_t(std::uint16_t(y)) << 16) | std::uint16_t(x));
}

struct ScreenFixture {
    ScreenFixture()
    {
        app.width = 800;
        app.height = 600;
        root.SetPointerMapping(Vivra::IntRect(0, 0, 800, 600), Vivra::IntRect(0, 0, 800, 600));
        for (RecordingScreen* screen : {&a, &b})
            screen->control()->set_dimensions({800, 600});
    }

    // Pushes A, then B, and forgets the hooks' log lines.
    void push_both()
    {
        system.push_screen(&a);
        system.push_screen(&b);
        system.calculate();
        log.clear();
    }

    void send(std::uint32_t message, std::uint32_t wparam = 0, std::int32_t lparam = 0)
    {
        system.dispatch_input(message, wparam, lparam);
    }
    void move(int x, int y) { send(512, 0, pack_point(x, y)); }

    Trace trace;
    TestApp app{trace};
    Vivra::WidgetManager root{&app};
    nelvo::brisko::ScreenSystem system{&root, nullptr};
    ControlLog log;
    RecordingScreen a{"A", log, &system};
    RecordingScreen b{"B", log, &system};
};

} // namespace testing_support
