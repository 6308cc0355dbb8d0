// The desktop's side of the running game: the handlers the game creator binds
// into the game.
#include "gui/scene/game_desktop.h"

#include "gui/scene/game_desktop_impl.h"
#include "gui/scene/obj_renderer.h"

#include "Core/objs_data_reader.h"
#include "Core/session.h"
#include "logic/material_obj.h"
#include "nelvo/brisko/xml_path_map.h"
#include "nelvo/report.h"

namespace nelvo::brannoc::gui {

namespace {

// Loads file and lets read make the description; "" when the file does not
// load or there is no session to read into.
template <class Read>
std::string read_description(core::SingleSession* session, const std::string& file, Read read)
{
    nelvo::brisko::XmlPathMap map;
    // The session is tested first, so without one the file is not even opened; read runs only with
    // both at hand.
    if (!session || !map.load(file))
        return std::string();
    std::string name;
    read(session->objs_data(), name, map);
    return name;
}

} // namespace

std::shared_ptr<logic::Shape> GameDesktop::obj_shape_function(const logic::MaterialObj* obj) const
{
    // A renderer appended while the list is walked is still pending.
    const std::shared_ptr<BasicRenderer> shown = m_impl->find_renderer([obj](const BasicRenderer& renderer) {
        // An object may be shown by renderers of other kinds too; only an ObjRenderer matches,
        // which is what makes the static_cast below valid.
        return renderer.obj().lock().get() == obj && dynamic_cast<const ObjRenderer*>(&renderer);
    });
    if (shown)
        return static_cast<ObjRenderer&>(*shown).shape();
    const nelvo::Exception error("Can not find Renderer for MaterialObj");
    // The answer of the report only decides whether to stop in the debugger; the exception is
    // thrown either way, so a caller never gets a null shape from a failed search.
    if (nelvo::report_exception({"gui/GameDesktop_Game", __LINE__,
                                 "nelvo::brannoc::gui::GameDesktop::obj_shape_function"},
                                error))
        nelvo::break_into_debugger();
    throw error;
}

void GameDesktop::on_obj_added(std::weak_ptr<logic::Obj> obj)
{
    const std::shared_ptr<logic::Obj> object = obj.lock();
    // An expired object, or one that is not material, gets no renderer and raises no error.
    if (auto material = std::dynamic_pointer_cast<logic::MaterialObj>(object))
        add_obj_renderer(material);
}

void GameDesktop::add_obj_renderer(std::weak_ptr<logic::MaterialObj> obj)
{
    m_impl->append(std::make_shared<ObjRenderer>(this, std::move(obj)));
}

void GameDesktop::on_obj_changed(logic::Obj* obj) { m_impl->change_obj(obj); }

void GameDesktop::Impl_::change_obj(logic::Obj* obj)
{
    // The drawing pass holds iterators and pointers into the list, so erasing now would break it;
    // end_walk replays the call. The queued pointer is only compared with the addresses of live
    // objects, not followed.
    if (walking) {
        pending_changes.push_back(obj);
        return;
    }
    std::weak_ptr<logic::Obj> removed;
    for (auto it = renderers.begin(); it != renderers.end();) {
        std::weak_ptr<logic::Obj> shown = (*it)->obj();
        // The test of obj is needed because a renderer whose object is gone locks to null: a null
        // obj would otherwise erase all of those.
        if (shown.lock().get() == obj && obj) {
            removed = shown;
            it = renderers.erase(it);
        } else {
            ++it;
        }
    }
    // However many renderers were erased, on_obj_added runs once and builds a fresh one at the end
    // of the list, after others of equal layer and order. When none matched, or the object died
    // with its renderer, removed is expired and nothing is added.
    if (!removed.expired())
        owner->on_obj_added(removed);
}

void GameDesktop::on_obj_removed(std::weak_ptr<logic::Obj>) {}

std::string GameDesktop::read_presentation(const std::string& obj_name, const std::string& file_name,
                                           const std::string& path) const
{
    // The lambda holds obj_name and path by reference, which is sound because read_description
    // calls it before returning. The name the reader leaves behind is the result.
    return read_description(m_impl->session, file_name,
                            [&](core::ObjsDataReader& reader, std::string& name,
                                const nelvo::brisko::XmlPathMap& map) {
                                reader.add_presentation(name, obj_name, map, path);
                            });
}

std::string GameDesktop::read_dyn_obj_data(const std::string& file_name, const std::string& path) const
{
    return read_description(m_impl->session, file_name,
                            [&](core::ObjsDataReader& reader, std::string& name,
                                const nelvo::brisko::XmlPathMap& map) {
                                reader.read_dyn_obj_data(name, map, path);
                            });
}

std::string GameDesktop::read_static_obj_data(const std::string& file_name, const std::string& path) const
{
    // As with the other two readers, an empty result can mean that the file did not load, in which
    // case the reader was not called.
    return read_description(m_impl->session, file_name,
                            [&](core::ObjsDataReader& reader, std::string& name,
                                const nelvo::brisko::XmlPathMap& map) {
                                reader.read_static_obj_data(name, map, path);
                            });
}

} // namespace nelvo::brannoc::gui
