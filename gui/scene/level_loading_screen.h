#pragma once
// The screen over a level while its object pictures are made. A worker
// thread walks the desktop's renderer list and builds each object
// renderer's picture caches, one renderer at a time, while the main thread
// runs frames and grows the progress bar; once the worker is through the
// list the bar is full, and the next frame the screen pops itself and runs
// its completion (the desktop then plays).
//
//     auto loading = std::make_shared<LevelLoadingScreen>(system, &renderers);
//     loading->set_on_complete([desktop] { desktop->on_level_loading_complete(); });
//     controller->push_modal_screen(loading);
//
// The worker shares only its progress and the stop flag with the main
// thread. It is joined, never polled: by terminate_loading_thread (which the
// destructor, the game screen's destruction and the application's exit call)
// and by the step that finds the work done. The desktop, disabled while the
// screen is up, changes nothing in the list meanwhile.
#include "gui/common/basic_screen.h"
#include "nelvo/brisko/static_image.h"

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <thread>

namespace nelvo::brannoc::gui {

class BasicRenderer;

class LevelLoadingScreen : public BasicScreen {
public:
    using Renderers = std::list<std::shared_ptr<BasicRenderer>>;

    // What the screen and its worker share.
    struct LevelLoadingData {
        Renderers* renderers = nullptr;  // the desktop's list, not owned
        Renderers::iterator position;    // the worker's own
        std::atomic<unsigned> processed{0};
        std::atomic<bool> stop{false};
    };

    // renderers: the desktop's list (null: none). The worker starts at once.
    LevelLoadingScreen(ScreenSystem* system, Renderers* renderers);
    ~LevelLoadingScreen() override;

    void set_on_complete(std::function<void()> callback) { m_on_complete = std::move(callback); }
    // Sets stop and waits for the worker; nothing when none runs.
    virtual void terminate_loading_thread();

    unsigned processed() const { return m_data->processed.load(std::memory_order_acquire); }
    bool done() const { return m_done; }
    const nelvo::brisko::StaticImage& progress() const { return m_progress; }

protected:
    void on_activated() override;
    void on_calculate() override;

private:
    static void loading_thread(std::shared_ptr<LevelLoadingData> data);

    std::function<void()> m_on_complete;
    bool m_done = false;
    nelvo::brisko::StaticImage m_progress;
    bool m_progress_full = false;
    std::thread m_thread;
    std::shared_ptr<LevelLoadingData> m_data;
};

} // namespace nelvo::brannoc::gui
