#pragma once
// The toolkit's application: the engine's application with the two
// configuration files, the two layout property managers, a fixed-step update
// clock that drives the screen stack and the input dispatch, a window
// procedure in front of the engine's that queues window input for that
// clock, the developer keys of the layout editor, and throttling while the
// application is in the background.
//
//     class Game : public nelvo::brisko::App {
//         bool need_exit() override { return m_quit; }
//         nelvo::brisko::ScreenSystem* create_screen_system() override { ... }
//     };
//     Game game;
//     game.set_config_name("game");
//     game.Initialize();   // configuration, engine, screen system, property files
//     game.Run();          // every loop iteration runs the tick
//
// Messages come from the engine's pump: SDL events become window messages,
// which reach App_Impl_::window_proc first; it lets the engine's procedure
// handle each one, then queues pointer, key and application messages. The
// tick hands the queue to the screen system at the start of every update
// step, so a step sees all input that came before it. WM_MOUSEHOVER, posted
// by the pump once the pointer rests (tooltips), is dispatched at once.
#include "engine/app/VivraAppBase.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace nelvo::brisko {

class App_Impl_;
class ResourceManager;
class ScreenSystem;

class App : public Vivra::VivraAppBase {
public:
    // The engine application, then the private part, then the wrapper's
    // resource manager in place of the engine's.
    App();
    // Restores the engine's window procedure, hides the layout overlay,
    // destroys every widget left in the widget tree, saves the user
    // configuration, then the private part and the engine application go.
    ~App() override;

    // The engine's window, then this procedure in front of the engine's,
    // hover and leave tracking, and the window centred on the desktop when
    // windowed.
    void CreateMainWindow() override;
    // Configuration files, the step length, the developer keys, the engine,
    // the screen system, the overlay, the property files. The log file is
    // opened (its previous version kept aside) only once this copy is the one
    // that runs; the records written since construction go to it.
    void Initialize() override;
    void RunLoop() override;
    // A copy that gives way to the running one writes no log: its file is
    // the running copy's.
    void OnSecondInstance() override;
    // The engine's iteration, then the tick and the background throttle.
    bool LoopIteration() override;

    // True when the application is to shut down; asked after every tick.
    virtual bool need_exit() = 0;
    // Makes the application's screen system (owned by the subclass); called
    // once by Initialize.
    virtual ScreenSystem* create_screen_system() = 0;
    // Asked when the window is to close; false keeps it open.
    virtual bool on_close_request();
    // Folders the application saves files to besides the per-user and
    // configuration folders (none here); asked by Initialize, after the
    // configuration is read, so that the start removes the temporary files
    // that saves killed halfway left there too.
    virtual std::vector<std::string> own_save_folders() const;

    // Set before Initialize.
    void set_config_name(const std::string& name);
    void set_common_properties_file(const std::string& file);
    void set_language_properties_file(const std::string& file);

    ResourceManager* resource_manager() const;
    // The update step in milliseconds: the whole milliseconds of "app/@dt"
    // plus one (33 by default); 10 before Initialize.
    std::uint64_t step_time() const;

    // The three configuration files (computed once, then kept).
    const std::string& application_config_path();
    const std::string& local_user_config_path();
    const std::string& user_config_path();
    // The user configuration written now, as the destructor writes it at
    // exit: false when it could not be (logged). True without writing
    // before the file was loaded.
    bool save_user_config();

private:
    friend class App_Impl_;
    // Every widget left in the widget tree, but the engine's dialogs.
    void destroy_widgets();

    std::unique_ptr<App_Impl_> m_impl;
};

// The engine application's display and cursor switches, for the options.
// Nothing (false) while there is no application.
void switch_screen_mode(bool windowed, bool accelerated);
void set_custom_cursors(bool enabled);
bool is_3d_supported();
bool is_3d_active();
// The screen cannot hold the game's window: full screen for the session.
bool is_full_screen_forced();

} // namespace nelvo::brisko
