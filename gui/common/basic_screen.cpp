/*
 * Gives a screen its menu music and records when it is popped. The constructor reads the playlist
 * from the common skin at the screen's name, and the holder keeps it. Activation and a change of
 * file both go through play, which hands the music to the application.
 */
#include "gui/common/basic_screen.h"

#include "gui/game_app.h"
#include "gui/screen_system.h"
#include "gui/session_controller.h"
#include "nelvo/brisko/skin.h"

namespace nelvo::brannoc::gui {

namespace {

// Without a common skin the playlist is empty, and on_activated then leaves the music alone.
std::string common_playlist(const std::string& node)
{
    const nelvo::brisko::Skin* skin = nelvo::brisko::common_skin();
    return skin ? skin->string_value(node, "playlist") : std::string();
}

bool common_playlist_random(const std::string& node)
{
    const nelvo::brisko::Skin* skin = nelvo::brisko::common_skin();
    return skin && skin->value_exist(node, "playlist_random") && skin->bool_value(node, "playlist_random");
}

} // namespace

BasicScreen::BasicScreen(ScreenSystem* system, const std::string& name)
    : nelvo::brisko::BasicScreen(system, name), m_system(system),
      m_playlist(std::make_unique<PlaylistHolder>(this, common_playlist(name), common_playlist_random(name)))
{
}

BasicScreen::~BasicScreen() = default;

// The plain pointer does not keep the controller alive.
SessionControllerBase* BasicScreen::session_controller() const
{
    return m_system ? m_system->session_controller().get() : nullptr;
}

SaveNotice* BasicScreen::save_notice() const { return m_system ? &m_system->save_notice() : nullptr; }

const std::string& BasicScreen::playlist() const { return m_playlist->file(); }

// Returning early on the same file keeps the music from starting over. A new file is played
// whether or not the screen is active.
void BasicScreen::set_playlist(const std::string& file)
{
    if (file == m_playlist->file())
        return;
    m_playlist->set_file(file);
    play(file, m_playlist->random());
}

// Takes effect the next time play runs; music already playing is not touched.
void BasicScreen::set_playlist_random(bool random) { m_playlist->set_random(random); }

bool BasicScreen::playlist_random() const { return m_playlist->random(); }

void BasicScreen::on_activated()
{
    nelvo::brisko::BasicScreen::on_activated();
    if (!m_playlist->file().empty())
        play(m_playlist->file(), m_playlist->random());
}

void BasicScreen::on_removed()
{
    nelvo::brisko::BasicScreen::on_removed();
    m_finished = true;
}

// Does nothing without a screen system or an application.
void BasicScreen::play(const std::string& file, bool random)
{
    if (GameApp* app = m_system ? m_system->app() : nullptr)
        app->set_menu_playlist(file, random);
}

// The modal base keeps its private part for the dialogs built on it.
class BasicModalScreen_Impl_ {
public:
    explicit BasicModalScreen_Impl_(BasicModalScreen* owner) : m_owner(owner) {}

    BasicModalScreen* m_owner;
};

BasicModalScreen::BasicModalScreen(ScreenSystem* system, const std::string& name)
    : BasicScreen(system, name), m_impl(std::make_unique<BasicModalScreen_Impl_>(this))
{
}

// Defined here because the header only declares BasicModalScreen_Impl_, and unique_ptr needs the
// whole type to delete it.
BasicModalScreen::~BasicModalScreen() = default;

} // namespace nelvo::brannoc::gui
