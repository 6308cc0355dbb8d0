// The level's autosave: the running game written to the current player's
// autosave of the level, and read back when the level starts again.
//
// File: the object-stream header, the byte 0, the level reference and the
// game's own saved state. The file is replaced atomically: the stream writes
// a temporary file beside it and renames it into place only once every byte
// reached the disk, so a failed save leaves the previous autosave as it was.
#include "gui/scene/game_desktop.h"

#include "gui/scene/game_desktop_impl.h"

#include "Core/campaign_player.h"
#include "Core/session.h"
#include "logic/mission.h"
#include "nelvo/brisko/damaged_copy.h"
#include "nelvo/exception.h"
#include "nelvo/file.h"
#include "nelvo/folders.h"
#include "nelvo/io/fstream.h"
#include "nelvo/log.h"
#include "nelvo/path.h"
#include "nelvo/profiler.h"

#include <cstdint>
#include <exception>
#include <string>

namespace nelvo::brannoc::gui {

namespace {

using nelvo::io::Stream;

// The message of whatever was thrown.
std::string text_of(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "an unknown error";
    }
}

// An autosave that cannot be read gives a new game, and the level's start
// deletes it: the file as it was is copied aside first, where the player (or
// support) can still get at the lost game. False when the copy could not be
// made.
bool keep_unreadable_autosave(const std::string& path, const std::string& reason)
{
    return nelvo::brisko::keep_damaged_copy(path, nelvo::log_warning, reason, "", "the level starts anew");
}

// Throws the stream's failure unless it is sound after step.
void check(const nelvo::io::OFStream& stream, const char* step)
{
    if (!stream.good())
        throw nelvo::io::Failure((std::string("the stream failed ") + step).c_str());
}

} // namespace

std::string GameDesktop::Impl_::autosave_path() const
{
    const core::LevelID* id = level.level_id.get();
    return id && session ? session->autosave_path(id->level()) : std::string();
}

bool GameDesktop::Impl_::autosave()
{
    nelvo::ProfileScope scope("GameDesktop::Impl_::autosave()", false, false);
    core::CampaignPlayer* player = campaign_player();
    const std::string path = autosave_path();
    // Without a current player there is nowhere to keep it.
    if (path.empty())
        return false;
    // The unreadable autosave the level started without is not written over
    // before its copy is made.
    if (!unkept_autosave.empty()) {
        if (!keep_unreadable_autosave(path, unkept_autosave)) {
            nelvo::log_warning << "The autosave '" << path
                               << "' was not written: the unreadable one there could not be kept aside" << std::endl;
            return false;
        }
        unkept_autosave.clear();
    }
    try {
        if (!nelvo::create_directories(path, 0700))
            throw nelvo::Exception("its folder could not be created");
        // Opened with truncation, the stream writes a temporary file of its
        // own beside the autosave; close puts it in place.
        nelvo::io::OFStream out;
        out.open(path.c_str(), nelvo::mode_out | nelvo::mode_truncate, Stream::default_exceptions);
        check(out, "at opening");
        out << std::uint8_t(0) << level;
        game.save(out);
        check(out, "while writing");
        out.close();
        check(out, "at closing");
    } catch (...) {
        nelvo::log_warning << "The autosave '" << path << "' was not written: " << text_of(std::current_exception())
                           << std::endl;
        return false;
    }
    if (player)
        player->group_state.take_from_game(game);
    return true;
}

void GameDesktop::Impl_::autosave_if_running() noexcept
{
    try {
        if (prepared && mission_state() == logic::Mission::state_playing)
            autosave();
    } catch (...) {
        // autosave reports its own failures; this is the last guard of the
        // destructors that save.
        nelvo::log_warning << "The autosave failed: " << text_of(std::current_exception()) << std::endl;
    }
}

bool GameDesktop::Impl_::load_autosave()
{
    nelvo::ProfileScope scope("GameDesktop::Impl_::load_autosave()", false, false);
    const std::string path = autosave_path();
    if (path.empty() || !nelvo::file_exists(path))
        return false;
    nelvo::io::IFStream in;
    in.open(path.c_str(), nelvo::mode_in, 0);
    if (!in.good()) {
        if (!keep_unreadable_autosave(path, "it is not an object stream"))
            unkept_autosave = "it is not an object stream";
        return false;
    }
    in.set_exceptions(Stream::default_exceptions);

    const LevelRef kept = level;
    forget_renderers();
    try {
        std::uint8_t reserved = 0;
        LevelRef saved;
        in >> reserved >> saved;
        // A file of zeros, as a crash can leave, reads as a level without a
        // name: say so rather than that ".xml" cannot be opened.
        if (saved.file_name.empty())
            throw nelvo::Exception("it names no level");
        // The name becomes a path: it must stay inside the content folders.
        if (!nelvo::is_contained_name(saved.file_name))
            throw nelvo::Exception("the level it names leaves the content folders");
        level = saved;
        lighting.set_darkening_image(darkening_file_of(level.file_name));
        creator.init_game(&in);
        // A game saved while its level was edited holds no objects to find,
        // and the editor's places are not part of it: it starts the level
        // over, as leaving the editor does.
        if (game.editing())
            game.set_editing(false);
        if (on_pause)
            on_pause();
        return true;
    } catch (...) {
        const std::string reason = text_of(std::current_exception());
        if (!keep_unreadable_autosave(path, reason))
            unkept_autosave = reason;
    }
    level = kept;
    lighting.set_darkening_image(darkening_file_of(level.file_name));
    game.clear();
    // What the broken game announced before it failed goes with it.
    forget_renderers();
    return false;
}

void GameDesktop::Impl_::forget_renderers()
{
    renderers.clear();
    pending.clear();
    pending_changes.clear();
    ghosts.clear();
}

// The public side ------------------------------------------------------------

void GameDesktop::autosave_if_running()
{
    try {
        if (m_impl->autosave_observer)
            m_impl->autosave_observer();
    } catch (...) {
        nelvo::log_warning << "The autosave observer failed: " << text_of(std::current_exception()) << std::endl;
    }
    m_impl->autosave_if_running();
}

bool GameDesktop::load_autosave() { return m_impl->load_autosave(); }

void GameDesktop::set_autosave_observer_for_testing(Callback observer)
{
    m_impl->autosave_observer = std::move(observer);
}

} // namespace nelvo::brannoc::gui
