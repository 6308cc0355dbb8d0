#pragma once
// The bases of the game's screens.
//
// BasicScreen is the wrapper's screen with the screen's menu music, named in
// the common skin at the screen's node ("playlist", "playlist_random"), and
// a finished flag set when the screen is popped: a popped screen is never
// pushed again, and the session controller releases the screens it keeps
// once they are finished.
//
//     class CreditsScreen : public BasicScreen {
//     public:
//         explicit CreditsScreen(ScreenSystem* system) : BasicScreen(system, "menu/credits") {}
//     };
//
// BasicModalScreen is the base of the dialogs pushed modally.
#include "nelvo/brisko/basic_screen.h"

#include <memory>
#include <string>

namespace nelvo::brannoc::gui {

class BasicScreen;
class ScreenSystem;
class SaveNotice;
class SessionControllerBase;

// The screen's menu playlist: the file and whether it plays in random order.
class PlaylistHolder {
public:
    PlaylistHolder(BasicScreen* owner, std::string file, bool random)
        : m_owner(owner), m_file(std::move(file)), m_random(random)
    {
    }

    BasicScreen* owner() const { return m_owner; }
    const std::string& file() const { return m_file; }
    void set_file(std::string file) { m_file = std::move(file); }
    bool random() const { return m_random; }
    void set_random(bool random) { m_random = random; }

private:
    BasicScreen* m_owner;
    std::string m_file;
    bool m_random;
};

class BasicScreen : public nelvo::brisko::BasicScreen {
public:
    BasicScreen(ScreenSystem* system, const std::string& name);
    ~BasicScreen() override;

    ScreenSystem* screen_system() const { return m_system; }
    // The name the screens of the first start sequence used.
    ScreenSystem* game_screen_system() const { return m_system; }
    // The screen system's controller; null when it has none.
    SessionControllerBase* session_controller() const;
    // What the player has been told of saves that failed; null without a
    // screen system.
    SaveNotice* save_notice() const;

    const std::string& playlist() const;
    // A different file becomes the screen's playlist and starts at once; the
    // same file changes nothing.
    void set_playlist(const std::string& file);
    void set_playlist_random(bool random);
    bool playlist_random() const;

    // Set when the screen is popped; never cleared.
    bool finished() const { return m_finished; }

protected:
    // The wrapper's step, then the screen's playlist when it names one;
    // screens without a playlist leave the music as it is.
    void on_activated() override;
    void on_removed() override;

private:
    // Hands file and random to the application's menu playlist.
    void play(const std::string& file, bool random);

    ScreenSystem* m_system;
    std::unique_ptr<PlaylistHolder> m_playlist;
    bool m_finished = false;
};

class BasicModalScreen_Impl_;

class BasicModalScreen : public BasicScreen {
public:
    BasicModalScreen(ScreenSystem* system, const std::string& name);
    ~BasicModalScreen() override;

private:
    std::unique_ptr<BasicModalScreen_Impl_> m_impl;
};

} // namespace nelvo::brannoc::gui
