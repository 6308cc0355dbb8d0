// toolkit_demo [skin folder]: the toolkit's application showing one screen
// laid out from a skin. The folder holds "skin.xml" and "resources.xml"
// (whose image paths are relative to it); without one, the default skin the
// build made is shown: a background and one button, whose click prints
// "clicked" on stdout. The window closes as any other (Alt+F4, the close
// box); the exit code is then 0.
//
// toolkit_demo --game <content folder> <node> [button node...]: the game's
// own skin set in the content folder ("data/skin_en.xml", "data/en.xml",
// "data/common_skin.xml", "data/resources.xml" with its groups "Init" and
// "Common") shows the screen of node with the buttons named; a click on one
// prints its node. --game-pictures does the same with the buttons' labels
// left out, so that each button shows its picture whole (a screenshot then
// compares a button's centre with its picture's).
#include "nelvo/brisko/app.h"
#include "nelvo/brisko/basic_screen.h"
#include "nelvo/brisko/image_text_push_button.h"
#include "nelvo/brisko/path_manager.h"
#include "nelvo/brisko/screen_system.h"
#include "nelvo/brisko/skin.h"

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace {

class DemoApp : public nelvo::brisko::App {
public:
    explicit DemoApp(std::string folder) : m_folder(std::move(folder))
    {
        companyName = "Varnholt";
        productName = "ToolkitDemo";
        windowTitle = u"Toolkit demo";
        width = 800;
        height = 600;
        windowed = true;
        set_config_name("toolkit_demo");
        nelvo::brisko::PathManager::set_postfix("ToolkitDemo");
    }
    ~DemoApp() override
    {
        m_buttons.clear();
        m_button.reset();
        m_screen.reset();
        nelvo::brisko::destroy_skin();
        nelvo::brisko::destroy_common_skin();
        m_system.reset();
    }

    bool need_exit() override { return false; }
    // The arguments are the demo's own, none of them the engine's options.
    void ReadCommandLine() override {}
    nelvo::brisko::ScreenSystem* create_screen_system() override
    {
        m_system = std::make_unique<nelvo::brisko::ScreenSystem>(widgetManager, resource_manager());
        return m_system.get();
    }

    // Content is read relative to the skin folder.
    bool ChangeDirectoryHook(const std::string&) override { return chdir(m_folder.c_str()) == 0; }

    // The skin, its images, the screen and its button.
    void show_screen()
    {
        nelvo::brisko::set_skin_file("skin.xml");
        nelvo::brisko::set_resources_file("resources.xml");
        nelvo::brisko::Skin& skin = nelvo::brisko::create_skin(resource_manager());
        skin.load_resources("Init");
        m_screen = std::make_unique<nelvo::brisko::BasicScreen>(m_system.get(), "menu/demo");
        m_button = std::make_unique<nelvo::brisko::ImageTextPushButton>(m_screen->control(), "menu/demo/button");
        m_button->set_action([] {
            std::printf("clicked\n");
            std::fflush(stdout);
        });
        m_system->push_screen(m_screen.get());
    }

    // The game's skin set, the screen of node and the buttons named.
    void show_game_screen(const std::string& node, const std::vector<std::string>& buttons, bool labels)
    {
        nelvo::brisko::set_skin_file("data/skin_en.xml");
        nelvo::brisko::set_skin_texts_file("data/en.xml");
        nelvo::brisko::set_common_skin_file("data/common_skin.xml");
        nelvo::brisko::set_resources_file("data/resources.xml");
        nelvo::brisko::set_skin_folder("en");
        nelvo::brisko::Skin& skin = nelvo::brisko::create_skin(resource_manager());
        nelvo::brisko::create_common_skin(resource_manager());
        skin.load_resources("Init");
        skin.load_resources("Common");
        m_screen = std::make_unique<nelvo::brisko::BasicScreen>(m_system.get(), node);
        for (const std::string& path : buttons) {
            m_buttons.push_back(std::make_unique<nelvo::brisko::ImageTextPushButton>(m_screen->control(), path));
            m_buttons.back()->set_action([path] {
                std::printf("clicked %s\n", path.c_str());
                std::fflush(stdout);
            });
            if (!labels)
                m_buttons.back()->set_text(u"");
        }
        m_system->push_screen(m_screen.get());
    }

private:
    std::string m_folder;
    std::unique_ptr<nelvo::brisko::ScreenSystem> m_system;
    std::unique_ptr<nelvo::brisko::BasicScreen> m_screen;
    std::unique_ptr<nelvo::brisko::ImageTextPushButton> m_button;
    std::vector<std::unique_ptr<nelvo::brisko::ImageTextPushButton>> m_buttons;
};

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    const bool game = mode == "--game" || mode == "--game-pictures";
    if (game ? argc < 4 : argc > 2) {
        std::fprintf(stderr, "usage: toolkit_demo [skin folder]\n"
                             "       toolkit_demo --game[-pictures] <content folder> <node> [button node...]\n");
        return 2;
    }
    try {
        DemoApp app(game ? argv[2] : argc == 2 ? argv[1] : BRANNOC_TOOLKIT_SKIN);
        app.Initialize();
        if (game)
            app.show_game_screen(argv[3], std::vector<std::string>(argv + 4, argv + argc), mode == "--game");
        else
            app.show_screen();
        app.Run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "toolkit_demo: %s\n", e.what());
        return 1;
    }
    return 0;
}
