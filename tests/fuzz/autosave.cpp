// A level autosave from arbitrary bytes: each input is written as the current
// player's autosave of the by-title demo level and read by the desktop's
// load_autosave, in the running application (dummy drivers) with per-user
// folders of its own; a game it restores is saved again. A read either fails
// (a warning, the level reference and darkening given back, the game
// cleared) or restores a game. No crash, no leak, no out-of-bounds access,
// no allocation beyond what the input holds.
#include "gui/game_screen_fixture.h"

#include "Core/level_id.h"
#include "gui/scene/game_desktop.h"
#include "gui/common/level_ref.h"
#include "nelvo/log.h"

#include <cstdint>
#include <cstdlib>
#include <stdlib.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

namespace core = nelvo::brannoc::core;
namespace gui = nelvo::brannoc::gui;

// The game screen fixture of the view's tests, run outside a test.
class AutosaveHarness : public testing_support::GameScreenFixture {
public:
    void TestBody() override {}

    // The application at its main menu and the level loaded, once.
    void start()
    {
        SetUp();
        play(level);
        if (!desktop() || !desktop()->is_enabled())
            std::abort();
        // A restored level asks for the pause screen: here nothing opens,
        // so that no screen piles up from run to run.
        desktop()->set_pause_callback([] {});
        kept_ref = desktop()->level_ref();
        nelvo::log_set_levels(nelvo::level_all, -2147483647);
    }

    void run(const std::uint8_t* data, std::size_t size)
    {
        gui::GameDesktop& view = *desktop();
        const std::string path = session().autosave_path(level.level());
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (view.load_autosave())
            view.autosave_if_running();
        // The next input starts from the demo level again, with no file left.
        view.set_level_ref(kept_ref);
        session().remove_autosaves();
    }

    const core::LevelID level{0, 0, 0};
    gui::LevelRef kept_ref;
};

// Never destroyed: at exit the static objects the application uses may be
// gone already. Only the folders it made in the test home are removed.
AutosaveHarness* harness = nullptr;
std::set<std::string> folders_before;

std::set<std::string> test_home_folders()
{
    std::set<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(BRANNOC_TEST_HOME, error), end; !error && it != end;
         it.increment(error))
        names.insert(it->path().string());
    return names;
}

void remove_made_folders()
{
    std::error_code ignored;
    for (const std::string& folder : test_home_folders())
        if (!folders_before.count(folder))
            std::filesystem::remove_all(folder, ignored);
}

} // namespace

// The application starts before the first input: under the sanitizers it
// takes longer than one input may.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Headless, and never in the real per-user folders, as the tests run.
    const std::string home = BRANNOC_TEST_HOME;
    for (const char* folder : {"/config", "/run"})
        std::filesystem::create_directories(home + folder);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home + "/run").c_str(), 1);
    folders_before = test_home_folders();
    std::atexit(remove_made_folders);
    harness = new AutosaveHarness;
    harness->start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    harness->run(data, size);
    return 0;
}
