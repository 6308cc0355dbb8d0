#pragma once
// The level's screen and its desktop, as far as the shell uses them: the
// close confirmation pauses the running game and a refusal resumes it.
#include "gui/basic_screen.h"

#include <memory>
#include <string>

namespace nelvo::brannoc::gui {

struct LevelRef {
    explicit LevelRef(std::string file) : file_name(std::move(file)) {}
    std::string file_name;
};

class GameDesktop {
public:
    virtual ~GameDesktop() = default;
    // The running game's pause counter.
    virtual void pause_game() { ++m_pauses; }
    virtual void resume_game() { --m_pauses; }
    int pause_count() const { return m_pauses; }

private:
    int m_pauses = 0;
};

class GameScreen : public BasicScreen {
public:
    GameScreen(ScreenSystem* system, const LevelRef& level);
    static std::shared_ptr<GameScreen> create(ScreenSystem* system, const LevelRef& level);

    virtual GameDesktop* desktop() { return &m_desktop; }
    const LevelRef& level_ref() const { return m_level; }

private:
    LevelRef m_level;
    GameDesktop m_desktop;
};

// The screen that loads a level on a worker thread.
class LevelLoadingScreen : public BasicScreen {
public:
    using BasicScreen::BasicScreen;
    // Stops the worker and waits for it; nothing when none runs.
    virtual void terminate_loading_thread() {}
};

} // namespace nelvo::brannoc::gui
