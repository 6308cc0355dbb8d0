#pragma once
// The first screen of every run: the publisher and developer logos faded in
// and out one after the other ("data/logo/publisher", "publisher2",
// "developer"; a missing one is skipped). A click or a key skips the rest;
// with "debug/@skip_logo" the logo ends on its first frame. It ends by
// popping itself, only as the top screen, then calls its end callback. The
// system pointer is hidden from its construction until the boot loading
// screen closes.
//
//     show_logo_screen(system, [this] { on_logo_finished(); });
//     ...
//     delete_logo_screen();   // once the loading screen is done
#include <functional>

namespace nelvo::brisko {
class BasicScreen;
}

namespace nelvo::brannoc::gui {

class ScreenSystem;

// Makes the logo screen (replacing one shown before) and queues its push.
nelvo::brisko::BasicScreen* show_logo_screen(ScreenSystem* system, std::function<void()> on_finished);
void delete_logo_screen();
// The logo screen while it exists, else null.
nelvo::brisko::BasicScreen* logo_screen();

} // namespace nelvo::brannoc::gui
