#pragma once
// The game's application: the wrapper application with the player profiles,
// the menu music and the game's screen system. It fixes at start what the
// rest of the program takes as given (the per-user folder, the data folder,
// the language, the skins and resource files, the screen mode, the volumes)
// and decides when the program closes: a close request asks the player
// first, and the loop ends once the close is confirmed or the screen stack
// has run empty.
//
//     return nelvo::brannoc::run_game([] { return std::make_unique<GameApp>(); });
#include "Core/damaged_file.h"
#include "Core/profiles.h"
#include "nelvo/brisko/app.h"
#include "nelvo/brisko/music_playlist.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace nelvo::io {
class OStream;
}

namespace nelvo::brannoc {

namespace gui {
class ScreenSystem;
}

class GameApp : public nelvo::brisko::App {
public:
    GameApp();
    // Statistics and profiles (the player asked whether to try again when
    // they cannot be written), screen system, main skin, playlist, then the
    // wrapper.
    ~GameApp() override;

    void Initialize() override;
    void OnFocusGained() override;
    void OnFocusLost() override;
    void PresentFrame(const Vivra::IntRect* rect) override;
    bool LoopIteration() override;
    bool AccelerationRequested() const override;

    bool need_exit() override;
    nelvo::brisko::ScreenSystem* create_screen_system() override;
    bool on_close_request() override;
    // The levels folder: the level editor saves there.
    std::vector<std::string> own_save_folders() const override;

    void set_low_cpu(std::uint32_t low_cpu) { m_low_cpu = low_cpu; }
    std::uint32_t low_cpu() const { return m_low_cpu; }
    void stop_music();
    void apply_custom_cursors();
    // Before the close confirmation's answer ends the program: the level
    // editor's places not yet saved are asked about (GameDesktop::
    // settle_editor_work_before_exit); false when the program stays.
    bool settle_editor_work();
    // The close confirmation's answer: the loop ends after this frame, and
    // no level-loading thread outlives it.
    void confirm_exit();
    bool exit_confirmed() const { return m_exit_confirmed; }
    // Loads and starts file unless it is the playlist already playing; the
    // order is set either way.
    void set_menu_playlist(const std::string& file, bool random);
    // The language and common layout property files of the data folder.
    void load_property_files();
    // Throws, naming the folder looked in, when neither the data folder nor
    // "main.pak" is in the working folder (the program folder).
    void check_content_present();

    // "saves/stats.dat" in the per-user folder; "" when there is none.
    std::string stats_file_path() const;
    // relative in the per-user folder; "" when there is none, so that
    // nothing is written wherever the program runs.
    static std::string user_file_path(const std::string& relative);
    // Why the players' records will not be kept (no per-user folder, or one
    // that cannot be written or is full); "" when they will.
    const std::string& user_folder_problem() const { return m_user_folder_problem; }
    // The session's statistics into the file, in one step: false when it
    // could not be written (logged, its reason into failure when given; the
    // previous file stays), true when written or not to be written.
    bool write_stats_file(std::string* failure = nullptr);
    // The statistics, the profiles and the user configuration written for
    // the last time (the profiles' destructor then writes nothing). Called
    // by the destructor: a failure is logged, and the player may free the
    // disk and try again, or quit without saving.
    void save_at_exit();
    // The statistics file into the session, when there is one; a damaged
    // file is read as far as it goes, silently.
    void read_stats_file();

    // What the program answers after a run without error: 0, or 2 when a
    // smoke run (BRANNOC_SMOKE=1) did not reach the main menu in time.
    int exit_status() const { return m_exit_status; }

    gui::ScreenSystem* game_screen_system() const { return m_screen_system; }
    core::ProfilesList& profiles() { return m_profiles; }
    nelvo::brisko::MusicPlaylist& menu_playlist() { return m_menu_playlist; }

    // Writes the statistics' stream in place of the session (a test's
    // failure); an empty function goes back to the session.
    void set_stats_writer_for_testing(std::function<void(nelvo::io::OStream&)> writer)
    {
        m_stats_writer = std::move(writer);
    }

protected:
    // Sleeps for the loop's rest; tests replace it.
    virtual void sleep(std::uint32_t milliseconds);
    // The rasteriser's fill table; tests record the call.
    virtual void init_triangle_fill_table();

private:
    // The smoke run: ends the game once the main menu is on the stack.
    void check_smoke_run();
    // Hands freed memory back to the system each time the main menu comes
    // to the top: after the start's logos and loading, and after a level.
    void release_memory_at_menu();

    std::function<void(nelvo::io::OStream&)> m_stats_writer;
    // The statistics file read at start; a damaged one not kept aside is not
    // written over at exit.
    core::DamagedFileGuard m_stats_damage;
    bool m_exit_confirmed = false;
    core::ProfilesList m_profiles;
    gui::ScreenSystem* m_screen_system = nullptr;
    nelvo::brisko::MusicPlaylist m_menu_playlist;
    std::uint32_t m_low_cpu = 0;
    int m_exit_status = 0;
    bool m_smoke_run = false;
    std::string m_user_folder_problem;
    bool m_menu_on_top = false;
    std::chrono::steady_clock::time_point m_smoke_deadline;
};

// The window's icon from the 32 × 32 picture "Data/icon.png" of the program
// folder; a missing or broken file keeps the default icon, with a warning.
void set_window_icon(GameApp& app);

// The program entry after the foundation's first duties: creates the
// application with make_app, initialises it, gives its window the game's icon
// and title, runs the loop and deletes it. Every standard exception, the
// constructor's included, is reported and answers -1, with the application
// deleted after the report.
int run_game(const std::function<std::unique_ptr<GameApp>()>& make_app);

} // namespace nelvo::brannoc
