/*
 * Connects the game model to the scene desktop: the creator hands itself to the game for setting
 * up a level, and supplies the callbacks, readers and starting data. The callbacks pass their
 * arguments straight on to the desktop, so object changes, actions and shape queries end up there.
 * They capture the desktop's pointer rather than the creator, so they may outlive the creator but
 * must not be called after the desktop is gone.
 */
#include "gui/scene/simple_game_creator.h"

#include "Core/campaign_player.h"
#include "Core/objs_data_reader.h"
#include "Core/session.h"
#include "gui/scene/game_desktop.h"
#include "gui/common/level_ref.h"
#include "gui/scene/level_start.h"
#include "logic/Game.h"
#include "logic/game_action.h"
#include "logic/mission.h"

namespace nelvo::brannoc::gui {

namespace {

// The current player's campaign progress; null without a current profile.
core::CampaignPlayer* current_player(const GameDesktop& desktop)
{
    // Both the session and its profile may be missing, and either case gives null. The result
    // carries no ownership, so the callers here pass it straight on and do not keep it.
    core::SingleSession* session = desktop.session();
    const std::shared_ptr<core::Profile> profile = session ? session->current_profile() : nullptr;
    return profile ? profile->campaign_player().get() : nullptr;
}

} // namespace

// The saved stream is handed on as it is, null included.
void SimpleGameCreator::init_game(nelvo::io::IStream* saved) { m_desktop->game().init(*this, saved); }

// The player is looked up at each start, so a change of profile is picked up; it may be null.
void SimpleGameCreator::start_level() { start_new_level(m_desktop->game(), *this, current_player(*m_desktop)); }

std::shared_ptr<logic::Mission> SimpleGameCreator::create_mission() { return std::make_shared<logic::Mission>(); }

logic::ObjectAddedFunction SimpleGameCreator::object_added_function()
{
    // Copied to a local because capturing the member would capture this, tying the callback to the
    // creator's lifetime.
    GameDesktop* desktop = m_desktop;
    return [desktop](std::weak_ptr<logic::Obj> obj) { desktop->on_obj_added(std::move(obj)); };
}

logic::ObjectFunction SimpleGameCreator::object_function()
{
    GameDesktop* desktop = m_desktop;
    return [desktop](logic::Obj* obj) { desktop->on_obj_changed(obj); };
}

logic::ObjectRemovedFunction SimpleGameCreator::object_removed_function()
{
    GameDesktop* desktop = m_desktop;
    return [desktop](std::weak_ptr<logic::Obj> obj) { desktop->on_obj_removed(std::move(obj)); };
}

logic::ActionFunction SimpleGameCreator::action_function()
{
    GameDesktop* desktop = m_desktop;
    return [desktop](std::shared_ptr<logic::GameAction> action) { desktop->on_game_action(std::move(action)); };
}

logic::CursorFunction SimpleGameCreator::cursor_function()
{
    GameDesktop* desktop = m_desktop;
    // Asks the desktop at each call, so the game gets the cursor's current position and not the
    // one at creation.
    return [desktop] { return desktop->cursor_position_f(); };
}

logic::ShapeFunction SimpleGameCreator::shape_function()
{
    GameDesktop* desktop = m_desktop;
    return [desktop](const logic::MaterialObj* obj) { return desktop->obj_shape_function(obj); };
}

logic::PresentationReaderFunction SimpleGameCreator::presentation_reader_function()
{
    GameDesktop* desktop = m_desktop;
    return [desktop](const std::string& obj_name, const std::string& file, const std::string& path) {
        return desktop->read_presentation(obj_name, file, path);
    };
}

logic::ObjDataReaderFunction SimpleGameCreator::dyn_obj_data_reader_function()
{
    GameDesktop* desktop = m_desktop;
    return [desktop](const std::string& file, const std::string& path) {
        return desktop->read_dyn_obj_data(file, path);
    };
}

logic::ObjDataReaderFunction SimpleGameCreator::static_obj_data_reader_function()
{
    GameDesktop* desktop = m_desktop;
    return [desktop](const std::string& file, const std::string& path) {
        return desktop->read_static_obj_data(file, path);
    };
}

std::shared_ptr<logic::ObjsDataManager::Data> SimpleGameCreator::objs_data()
{
    core::SingleSession* session = m_desktop->session();
    // Without a session the caller gets a fresh, default-constructed set instead of null, and a
    // new one at each call.
    return session ? session->objs_data().data() : std::make_shared<logic::ObjsDataManager::Data>();
}

logic::LevelStartState SimpleGameCreator::level_start_state()
{
    // The player is null without a current profile, so level_start_state_of has to accept that.
    return level_start_state_of(current_player(*m_desktop));
}

std::string SimpleGameCreator::level_name() { return m_desktop->level_ref().file_name; }

} // namespace nelvo::brannoc::gui
