#pragma once
// The demo game with the level editor's fixture (tests/data/editor) in place
// of the demo's object descriptions, campaign and dialog scenes, and the
// developer switch on; helpers that type into the panel, click its buttons
// and drag its sliders.
#include "gui/config_keys.h"
#include "gui/editor/editor_interface.h"
#include "gui/scene/game_desktop.h"
#include "gui/game_screen_fixture.h"
#include "gui/editor/places_with_undo.h"
#include "nelvo/io/membuf.h"
#include "nelvo/io/stream.h"
#include "nelvo/brisko/events.h"
#include "platform/message_box.h"
#include "support/config_guard.h"
#include "support/recording_image.h"

#include "engine/graphics/Graphics.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>
#include <string>
#include <vector>

namespace editor_test {

// Virtual-key codes the editor's tests press.
constexpr std::int32_t key_c = 0x43, key_d = 0x44, key_e = 0x45, key_m = 0x4D, key_v = 0x56, key_x = 0x58,
                       key_z = 0x5A, key_delete = 0x2E, key_plus = 0xBB, key_f6 = 0x75;

namespace fs = std::filesystem;
namespace gui = nelvo::brannoc::gui;
namespace core = nelvo::brannoc::core;
namespace logic = nelvo::brannoc::logic;
using Items = std::vector<std::u16string>;

const char editor_level[] = "data/logic/levels/editor_level";
const char dialog_level[] = "data/logic/levels/dialogs/first";

inline Items items_of(nelvo::brisko::ListBox& list)
{
    Items items;
    for (std::int32_t i = 0; i < list.count(); ++i)
        items.push_back(list.item_text(i));
    return items;
}

// The list as the document writes it into a snapshot.
inline std::string bytes_of(const std::list<logic::Place>& places)
{
    nelvo::io::MemBuf buffer;
    {
        nelvo::io::OStream out(&buffer);
        nelvo::brannoc::write_places(out, places.begin(), places.end(), static_cast<std::uint32_t>(places.size()));
    }
    return buffer.str();
}

inline std::string file_bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The demo game with the editor's fixture in place of the demo's object
// descriptions, campaign and dialog scenes; the developer switch on unless a
// test turns it off before it plays.
class EditorThreads : public testing_support::GameScreenFixture {
protected:
    EditorThreads()
    {
        const fs::path fixture = fs::path(BRANNOC_TEST_DATA) / "editor";
        const fs::path data = fs::path(state.program.path()) / "data";
        const auto over = fs::copy_options::overwrite_existing | fs::copy_options::recursive;
        fs::copy(fixture / "objects", data / "logic" / "objects", over);
        fs::copy(fixture / "shadows", data / "gui" / "objects" / "shadows", over);
        fs::remove_all(data / "logic" / "levels" / "dialogs");
        fs::copy(fixture / "levels", data / "logic" / "levels", over);
        fs::permissions(data / "logic" / "levels" / "editor_level.dat", fs::perms::owner_read | fs::perms::owner_write);
    }
    void SetUp() override
    {
        GameScreenFixture::SetUp();
        cheat.set("debug/@cheating", true, nelvo::brannoc::logic::cheating);
    }
    gui::EditorInterface& editor() { return *desktop()->editor(); }
    // Editing switched on with F4: the editor attaches to the level.
    void edit()
    {
        const platform::MessageBoxSink previous =
            platform::SetMessageBoxSink([this](const platform::MessageBoxRequest& box) {
                boxes.push_back(box);
                return 1;
            });
        if (!sink_set)
            boxes_sink = previous;
        sink_set = true;
        nelvo::brisko::KeyPressEvent f4(system()->input(), 115, false);
        desktop()->handle_event(&f4);
        ASSERT_TRUE(desktop()->game().editing());
    }
    void TearDown() override
    {
        // The recording sink goes even when none was there before: it
        // holds this fixture.
        if (sink_set)
            platform::SetMessageBoxSink(boxes_sink);
        GameScreenFixture::TearDown();
    }
    std::list<logic::Place>& places() { return editor().places_doc().places(); }
    gui::EditorInterface::PlaceIt place(int index) { return std::next(places().begin(), index); }
    std::size_t snapshots() { return editor().places_doc().snapshots().size(); }
    // Each character reaches the box as a key the user typed.
    static void type(nelvo::brisko::EditBox& box, const std::u16string& text)
    {
        box.set_text(u"");
        for (char16_t c : text)
            box.OnCharTyped(c);
    }
    // A press and a release over the button's middle, offered to it alone.
    static void click(nelvo::brisko::Control& button)
    {
        nelvo::brisko::Input input;
        const auto at = button.screen_position();
        input.set_position({at.x + button.dimensions().width / 2, at.y + button.dimensions().height / 2});
        nelvo::brisko::SelectPressEvent press(&input);
        button.handle_event(&press);
        nelvo::brisko::SelectReleaseEvent release(&input);
        button.handle_event(&release);
    }
    static void drag(gui::SlidebarWithEdit& slider, double fraction)
    {
        slider.slidebar().SetFraction(fraction);
        slider.on_slider_changed();
    }

    // Keys, the pointer and its buttons through the desktop's events.
    void press(std::int32_t key)
    {
        nelvo::brisko::KeyPressEvent event(system()->input(), key, false);
        desktop()->handle_event(&event);
    }
    void move(int x, int y) { system()->input()->set_position({x, y}); }
    void left_press(int x, int y)
    {
        move(x, y);
        send<nelvo::brisko::SelectPressEvent>();
    }
    void left_release() { send<nelvo::brisko::SelectReleaseEvent>(); }
    void right_press(int x, int y)
    {
        move(x, y);
        send<nelvo::brisko::ContextPressEvent>();
    }
    void right_release() { send<nelvo::brisko::ContextReleaseEvent>(); }
    // A pointer event at the pointer's position, offered to the desktop.
    template <class Event>
    void send()
    {
        Event event(system()->input());
        desktop()->handle_event(&event);
    }
    // One frame step of the editor into a recording target: its calls.
    void editor_frame()
    {
        testing_support::RecordingImage target(800, 600);
        Vivra::Graphics g(&target);
        editor().draw(g);
        calls = target.calls;
    }

    testing_support::ConfigGuard cheat;
    std::vector<platform::MessageBoxRequest> boxes;
    platform::MessageBoxSink boxes_sink;
    bool sink_set = false;
    std::vector<std::string> calls;
};

} // namespace editor_test
