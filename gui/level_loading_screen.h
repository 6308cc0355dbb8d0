#pragma once
// The screen over a level while the object pictures are prepared. Until the
// pictures are prepared on a worker thread, the screen completes on its
// first frame as the top screen: it pops itself and runs its completion.
#include "gui/basic_screen.h"

#include <functional>
#include <list>
#include <memory>

namespace nelvo::brannoc::gui {

class BasicRenderer;

class LevelLoadingScreen : public BasicScreen {
public:
    using Renderers = std::list<std::shared_ptr<BasicRenderer>>;

    // renderers: the desktop's list, not owned.
    LevelLoadingScreen(ScreenSystem* system, Renderers* renderers);

    void set_on_complete(std::function<void()> callback) { m_on_complete = std::move(callback); }
    // Stops the worker and waits for it; nothing when none runs.
    virtual void terminate_loading_thread() {}

protected:
    void on_calculate() override;

private:
    Renderers* m_renderers;
    std::function<void()> m_on_complete;
    bool m_done = false;
};

} // namespace nelvo::brannoc::gui
