// The level-loading screen over the running application: its worker builds
// the object renderers' pictures while the bar grows, and it is joined when
// the work is done or the screen goes.
#include "gui/scene/level_loading_screen.h"

#include "gui/game_screen_fixture.h"
#include "gui/scene/obj_renderer.h"
#include "support/game_app_fixture.h"
#include "support/recording_image.h"

#include "Core/objs_data_reader.h"
#include "Core/settings.h"
#include "engine/graphics/Graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace level_loading_screen_test {

namespace {

namespace gui = nelvo::brannoc::gui;
namespace core = nelvo::brannoc::core;
using Renderers = gui::LevelLoadingScreen::Renderers;

// Which renderers were built, in order; the renderer at `hold` waits until
// released.
class Building {
public:
    // The default of -1 matches no index, so nothing is held.
    explicit Building(int hold = -1) : m_hold(hold) {}

    // Runs on the worker. The index is recorded before the wait, so built() includes the renderer
    // being held. The wait gives up the mutex, which lets release() and built() in meanwhile.
    void build(int index)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_built.push_back(index);
        if (index == m_hold)
            m_changed.wait(lock, [this] { return m_released; });
    }
    // The flag stays set, so a release that comes before the worker reaches the held renderer lets
    // it pass at once, and a second release changes nothing.
    void release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    std::vector<int> built()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_built;
    }

private:
    int m_hold;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_released = false;
    std::vector<int> m_built;
};

// Building its pictures only reports its index. The Building is held by reference and must outlive
// the worker.
class CountedRenderer : public gui::ObjRenderer {
public:
    CountedRenderer(Building& building, int index) : ObjRenderer(nullptr, {}), m_building(building), m_index(index) {}
    void create_image_cache() override { m_building.build(m_index); }

private:
    Building& m_building;
    int m_index;
};

class LevelLoadingThreads : public testing_support::GameAppStart {
protected:
    void SetUp() override { start_to_main_menu(); }
    void fill(Building& building, int count)
    {
        for (int i = 0; i < count; ++i)
            renderers.push_back(std::make_shared<CountedRenderer>(building, i));
    }
    // The screen gets a pointer to the list, so fill() has to come first. The worker needs no
    // step() to start: the tests wait for its count right after this. The system is handed a raw
    // pointer, and the fixture keeps the ownership.
    void show()
    {
        screen = std::make_shared<gui::LevelLoadingScreen>(system(), &renderers);
        screen->set_on_complete([this] { ++completed; });
        system()->push_modal_screen(screen.get());
    }
    void step() { system()->calculate(); }
    // The worker's pace is the machine's: the bound of a minute only guards
    // against a hang.
    void until_processed(unsigned count)
    {
        for (int i = 0; i < 60000 && screen->processed() < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Equality also catches a worker that ran past the renderer it should be held on.
        ASSERT_EQ(screen->processed(), count);
    }

    // A test that ends early still lets the worker go before it is joined.
    struct Release {
        LevelLoadingThreads& test;
        Building& building;
        ~Release()
        {
            // The release must come first: the screen's destructor waits for the worker, and a
            // held worker would never return.
            building.release();
            test.screen.reset();
        }
    };

    // Declared before the screen, so it is destroyed after it and the worker is gone before its
    // list is.
    Renderers renderers;
    std::shared_ptr<gui::LevelLoadingScreen> screen;
    int completed = 0;
};

TEST_F(LevelLoadingThreads, AnEmptyListFillsTheBarAtOnceAndCompletesTheNextFrame)
{
    show();
    step();
    EXPECT_TRUE(screen->done());
    EXPECT_EQ(screen->progress().dimensions(), screen->progress().image_size());
    // The frame that finds the work done does not call back yet; the next one does.
    EXPECT_EQ(completed, 0);
    step();
    EXPECT_EQ(completed, 1);
    step();
    EXPECT_NE(system()->top_screen(), screen.get());
}

TEST_F(LevelLoadingThreads, TheBarGrowsWithTheRenderersPassedAndTheWorkerIsJoinedWhenDone)
{
    Building building(3);
    // Declared after building, so it is destroyed first, while the worker's Building still exists.
    Release release{*this, building};
    fill(building, 7);
    show();
    // Renderers 0, 1 and 2 have passed and 3 is held, so the count stands at 3 although four
    // builds have begun.
    until_processed(3);
    step();
    // The demo bar is 400 pixels wide: 400 × 3 / 7, the remainder dropped.
    ASSERT_EQ(screen->progress().image_size().width, 400);
    EXPECT_EQ(screen->progress().dimensions().width, 171);
    EXPECT_FALSE(screen->done());

    building.release();
    until_processed(7);
    step();
    EXPECT_TRUE(screen->done());
    // Each renderer is built once, in the order of the list.
    EXPECT_EQ(building.built(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    step();
    EXPECT_EQ(completed, 1);
}

TEST_F(LevelLoadingThreads, DestroyingTheScreenStopsTheWorkerAfterItsCurrentRenderer)
{
    Building building(3);
    Release release{*this, building};
    fill(building, 7);
    show();
    until_processed(3);
    // Released from another thread while the destructor waits.
    std::thread releaser([&building] {
        // The pause gives the reset below time to ask the worker to stop. Released earlier, the
        // worker could go on to renderer 4.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        building.release();
    });
    // Returns only when the worker has finished renderer 3; renderers 4 to 6 are not begun.
    screen.reset();
    releaser.join();
    EXPECT_EQ(building.built(), (std::vector<int>{0, 1, 2, 3}));
    // A screen destroyed midway does not report completion.
    EXPECT_EQ(completed, 0);
}

// The game's picture loader, watched: which thread loads what, and, when
// asked, the worker held on the first picture it loads until released.
class WatchingLoader : public core::ImageFileLoader {
public:
    // The constructing thread is taken as the main one and any other counts as the worker, so the
    // loader must be made on the test's own thread.
    explicit WatchingLoader(std::shared_ptr<core::ImageFileLoader> inner, bool hold)
        : m_inner(std::move(inner)), m_hold(hold), m_main(std::this_thread::get_id())
    {
    }

    std::shared_ptr<Vivra::Image> image_file(const std::string& name, bool no_cache) override
    {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            const bool worker = std::this_thread::get_id() != m_main;
            (worker ? m_worker_loads : m_main_loads).push_back(name);
            // Only the first picture is held: m_held stays filled afterwards, so later loads pass
            // straight through.
            if (worker && m_hold && m_held.empty()) {
                m_held = name;
                m_changed.notify_all();
                m_changed.wait(lock, [this] { return m_released; });
            }
        }
        // The lock has ended here, so a slow load does not block the other thread or the readers
        // of the lists.
        return m_inner ? m_inner->image_file(name, no_cache) : nullptr;
    }
    // The picture the worker waits on, once it waits.
    std::string wait_until_held()
    {
        // Gives up after 20 seconds and returns an empty name if the worker loaded nothing, which
        // the caller has to check.
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return !m_held.empty(); });
        return m_held;
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        // The worker and the test wait on the same condition variable, each with its own
        // predicate, so all waiters are woken.
        m_changed.notify_all();
    }
    std::vector<std::string> worker_loads()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_worker_loads;
    }
    std::vector<std::string> main_loads()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_main_loads;
    }

private:
    std::shared_ptr<core::ImageFileLoader> m_inner;
    bool m_hold;
    std::thread::id m_main;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_held;
    bool m_released = false;
    std::vector<std::string> m_worker_loads;
    std::vector<std::string> m_main_loads;
};

class LevelLoadingDemoThreads : public testing_support::GameScreenFixture {
protected:
    // Call it before the level is played, or its loads go past the watcher. The loader found here
    // is put back in TearDown().
    void watch(bool hold)
    {
        inner = session().objs_data().image_loader();
        loader = std::make_shared<WatchingLoader>(inner, hold);
        session().objs_data().set_image_loader(loader);
    }
    void TearDown() override
    {
        if (loader) {
            // Comes before the base teardown, since anything there that joins a held worker would
            // hang.
            loader->release();
            session().objs_data().set_image_loader(inner);
        }
        GameScreenFixture::TearDown();
    }
    // Every object renderer's caches, by generation.
    std::vector<std::uint32_t> generations()
    {
        // Renderers of other kinds, those whose object is gone and those without a cache for the
        // current presentation are left out. A rebuilt cache shows as a changed number, a new one
        // as a longer list.
        std::vector<std::uint32_t> all;
        for (const auto& renderer : desktop()->renderers())
            if (auto* shown = dynamic_cast<gui::ObjRenderer*>(renderer.get()))
                if (auto obj = shown->material_obj().lock())
                    if (auto cache = shown->drawer().cache_of(obj->current_presentation()))
                        all.push_back(cache->generation);
        return all;
    }

    std::shared_ptr<core::ImageFileLoader> inner;
    std::shared_ptr<WatchingLoader> loader;
};

TEST_F(LevelLoadingDemoThreads, TheWorkerBuildsEveryCacheAndTheFirstFrameBuildsNone)
{
    watch(false);
    play(core::LevelID(0, 0, 0));
    // Every shown object's picture was made ready on the worker's thread.
    std::size_t shown = 0;
    const std::vector<std::string> worker = loader->worker_loads();
    for (const auto& renderer : desktop()->renderers()) {
        auto* drawn = dynamic_cast<gui::ObjRenderer*>(renderer.get());
        const auto obj = drawn ? drawn->material_obj().lock() : nullptr;
        if (!obj || !obj->placement().visible || obj->current_presentation().empty())
            continue;
        ++shown;
        const auto cache = drawn->drawer().cache_of(obj->current_presentation());
        ASSERT_NE(cache, nullptr) << obj->current_presentation();
        EXPECT_NE(cache->image, nullptr) << obj->current_presentation();
        // The loader records names with their folder, so the folder is put before the presentation
        // for the comparison.
        const std::string path = core::objects_images_folder.value() + "/" + obj->current_presentation();
        EXPECT_NE(std::find(worker.begin(), worker.end(), path), worker.end()) << path;
    }
    // Fails if the loop skipped nearly everything and so proved little.
    EXPECT_GT(shown, 3u);

    const std::vector<std::uint32_t> before = generations();
    // Each shown object has a cache by now, so equal counts mean that no skipped object has one.
    ASSERT_EQ(before.size(), shown);
    testing_support::RecordingImage target(800, 600);
    Vivra::Graphics g(&target);
    desktop()->draw(&g);
    EXPECT_EQ(generations(), before);
    // The frame did draw, so the unchanged generations are not those of an empty frame.
    EXPECT_FALSE(target.calls.empty());
}

TEST_F(LevelLoadingDemoThreads, DestroyingTheGameScreenStopsTheHeldWorkerAfterItsRenderer)
{
    watch(true);
    game = controller().create_game_screen(gui::LevelRef(core::LevelID(0, 0, 0), testing_support::level_file));
    system()->push_screen(game.get());
    step();  // the game screen prepares the level; the worker starts
    const std::string held = loader->wait_until_held();
    ASSERT_FALSE(held.empty());
    // The held picture is already counted, because its name is recorded before the wait.
    const std::size_t loads = loader->worker_loads().size();

    std::thread releaser([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        loader->release();
    });
    std::shared_ptr<gui::GameScreen> last = std::move(game);
    // The controller keeps its own reference; unless it is dropped, the reset below would not
    // destroy the screen.
    controller().kept_screens().remove(last);
    last.reset();  // waits for the worker
    releaser.join();
    // It finished the renderer it was on (its other pictures, if any) and
    // went no further: nothing loads once the screen is gone.
    const std::size_t after = loader->worker_loads().size();
    EXPECT_GE(after, loads);
    // Gives a worker that was still running time to load something, which the second count would
    // show.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(loader->worker_loads().size(), after);
}

} // namespace

} // namespace level_loading_screen_test
