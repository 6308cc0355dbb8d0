// The level-loading screen over the running application: its worker builds
// the object renderers' pictures while the bar grows, and it is joined when
// the work is done or the screen goes.
#include "gui/level_loading_screen.h"

#include "gui/obj_renderer.h"
#include "support/game_app_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

namespace gui = nelvo::brannoc::gui;
using Renderers = gui::LevelLoadingScreen::Renderers;

// Which renderers were built, in order; the renderer at `hold` waits until
// released.
class Building {
public:
    // The default of -1 matches no index that fill() hands out, so no renderer is held.
    explicit Building(int hold = -1) : m_hold(hold) {}

    // Runs on the screen's worker thread. The index is recorded before the wait, so built()
    // already lists a held renderer while processed() does not count it yet.
    void build(int index)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_built.push_back(index);
        // The wait gives up the mutex while it blocks, which lets the test thread enter release()
        // and built() meanwhile.
        if (index == m_hold)
            m_changed.wait(lock, [this] { return m_released; });
    }
    // The flag stays set, so a release that comes before the worker reaches the held renderer is
    // not lost, and a second call changes nothing.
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

class CountedRenderer : public gui::ObjRenderer {
public:
    CountedRenderer(Building& building, int index) : ObjRenderer(nullptr, {}), m_building(building), m_index(index) {}
    void create_image_cache() override { m_building.build(m_index); }

private:
    // Held by reference: the Building must outlive the worker's use of the renderers.
    Building& m_building;
    int m_index;
};

class LevelLoadingThreads : public testing_support::GameAppStart {
protected:
    void SetUp() override { start_to_main_menu(); }
    // Call it before show(), since the worker goes through the list from then on.
    void fill(Building& building, int count)
    {
        for (int i = 0; i < count; ++i)
            renderers.push_back(std::make_shared<CountedRenderer>(building, i));
    }
    void show()
    {
        screen = std::make_shared<gui::LevelLoadingScreen>(system(), &renderers);
        screen->set_on_complete([this] { ++completed; });
        system()->push_modal_screen(screen.get());
    }
    void step() { system()->calculate(); }
    // Polls in 1 ms sleeps, 5000 at most, without stepping the system: the count moves on the
    // worker alone, while the bar waits for the next step().
    void until_processed(unsigned count)
    {
        for (int i = 0; i < 5000 && screen->processed() < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(screen->processed(), count);
    }

    // A test that ends early still lets the worker go before it is joined.
    struct Release {
        // Declare it after the Building, so that it is destroyed first. It opens the hold before
        // resetting the screen, whose destructor would otherwise wait for a blocked worker.
        LevelLoadingThreads& test;
        Building& building;
        ~Release()
        {
            building.release();
            test.screen.reset();
        }
    };

    // Declared before the screen, which is given its address, and so destroyed after it.
    Renderers renderers;
    std::shared_ptr<gui::LevelLoadingScreen> screen;
    int completed = 0;
};

TEST_F(LevelLoadingThreads, AnEmptyListFillsTheBarAtOnceAndCompletesTheNextFrame)
{
    show();
    // The first step finishes the work, the second reports completion, and the third takes the
    // screen off the top.
    step();
    EXPECT_TRUE(screen->done());
    EXPECT_EQ(screen->progress().dimensions(), screen->progress().image_size());
    EXPECT_EQ(completed, 0);
    step();
    EXPECT_EQ(completed, 1);
    step();
    EXPECT_NE(system()->top_screen(), screen.get());
}

TEST_F(LevelLoadingThreads, TheBarGrowsWithTheRenderersPassedAndTheWorkerIsJoinedWhenDone)
{
    Building building(3);
    Release release{*this, building};
    fill(building, 7);
    show();
    // Renderers 0, 1 and 2 are through and number 3 is held, so the count stands still at 3 while
    // the bar is measured.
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
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        building.release();
    });
    // Blocks until the worker is joined, which needs the other thread's release. Renderer 3 is
    // finished, 4 to 6 are never started, and completion is not reported.
    screen.reset();
    // The thread refers to the local Building, so it has to end before the test does.
    releaser.join();
    EXPECT_EQ(building.built(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(completed, 0);
}

} // namespace
