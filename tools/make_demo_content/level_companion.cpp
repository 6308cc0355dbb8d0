/*
 * Produces a level's ".dat" by letting the game load the level, giving the loaded marking the
 * wanted places and having it save itself. The game is fed by a small creator that answers its
 * questions from the level's XML and from a shared descriptions reader. The calls have an order:
 * the descriptions must be on disk before they are read into the reader, and the level's ".xml"
 * must be written before its companion is made.
 */
#include "tools/make_demo_content/level_companion.h"

#include "tools/make_demo_content/output.h"

#include "Core/objs_data_reader.h"
#include "Core/settings.h"
#include "logic/Game.h"
#include "logic/game_action.h"
#include "logic/game_creator.h"
#include "logic/level_marking.h"
#include "logic/material_obj.h"
#include "logic/mission.h"
#include "nelvo/brisko/config.h"
#include "nelvo/brisko/xml_path_map.h"

#include <stdexcept>

namespace demo {

namespace {

// What the game needs to read a level's layout for its companion: the
// level's name, the descriptions' reader for the objects the level file
// describes itself, and harmless answers to everything else.
class MarkingCreator : public nelvo::brannoc::logic::GameCreator {
public:
    // The level comes as a full path without ".xml". The reader is kept by reference, so it must
    // outlive this object; a level file that cannot be loaded ends construction with an exception.
    MarkingCreator(std::string level, nelvo::brannoc::core::ObjsDataReader& reader)
        : m_level(std::move(level)), m_reader(reader)
    {
        if (!m_map.load(m_level + ".xml"))
            throw std::runtime_error("cannot read " + m_level + ".xml");
    }

    std::shared_ptr<nelvo::brannoc::logic::Mission> create_mission() override
    {
        return std::make_shared<nelvo::brannoc::logic::Mission>();
    }
    nelvo::brannoc::logic::ObjectAddedFunction object_added_function() override
    {
        return [](std::weak_ptr<nelvo::brannoc::logic::Obj>) {};
    }
    nelvo::brannoc::logic::ObjectFunction object_function() override
    {
        return [](nelvo::brannoc::logic::Obj*) {};
    }
    nelvo::brannoc::logic::ObjectRemovedFunction object_removed_function() override
    {
        return [](std::weak_ptr<nelvo::brannoc::logic::Obj>) {};
    }
    nelvo::brannoc::logic::ActionFunction action_function() override
    {
        return [](std::shared_ptr<nelvo::brannoc::logic::GameAction>) {};
    }
    nelvo::brannoc::logic::CursorFunction cursor_function() override
    {
        return [] { return nelvo::brannoc::logic::Point(0, 0); };
    }
    nelvo::brannoc::logic::ShapeFunction shape_function() override
    {
        // The empty pointer is spelled with its type because the lambda's return type is deduced
        // from it; a bare nullptr would give another type.
        return [](const nelvo::brannoc::logic::MaterialObj*) {
            return std::shared_ptr<nelvo::brannoc::logic::Shape>();
        };
    }
    // The level file is the only file the readers are asked about.
    nelvo::brannoc::logic::PresentationReaderFunction presentation_reader_function() override
    {
        // The middle argument is ignored: whatever file is asked for, the lookup goes to m_map,
        // and prefix selects the part of it. The lambda captures this, so it must not be called
        // after the creator is gone.
        return [this](const std::string& obj_name, const std::string&, const std::string& prefix) {
            std::string name;
            m_reader.add_presentation(name, obj_name, m_map, prefix);
            return name;
        };
    }
    nelvo::brannoc::logic::ObjDataReaderFunction dyn_obj_data_reader_function() override
    {
        return [this](const std::string&, const std::string& prefix) {
            std::string name;
            m_reader.read_dyn_obj_data(name, m_map, prefix);
            return name;
        };
    }
    nelvo::brannoc::logic::ObjDataReaderFunction static_obj_data_reader_function() override
    {
        return [this](const std::string&, const std::string& prefix) {
            std::string name;
            m_reader.read_static_obj_data(name, m_map, prefix);
            return name;
        };
    }
    // Hands the game the data of the same reader that read_written_descriptions filled, so the
    // level's objects are looked up among the descriptions just written.
    std::shared_ptr<nelvo::brannoc::logic::ObjsDataManager::Data> objs_data() override { return m_reader.data(); }
    nelvo::brannoc::logic::LevelStartState level_start_state() override { return {}; }
    // The path without ".xml", the same string write_level_companion compares with the marking's
    // name when init throws.
    std::string level_name() override { return m_level; }

private:
    std::string m_level;
    nelvo::brannoc::core::ObjsDataReader& m_reader;
    nelvo::brisko::XmlPathMap m_map;
};

} // namespace

nelvo::brannoc::logic::Place object_place(int32_t x, int32_t y, int32_t level)
{
    nelvo::brannoc::logic::Place place(
        nelvo::brannoc::logic::AnimationKey(0, 0, nelvo::brannoc::logic::Point(float(x), float(y)), level, true));
    // Replaces the default quad with one of kObjectSide each way: object_place(100, 120, 10) gives
    // a 40 by 40 quad for an object at (100, 120).
    place.placements.front().object_quad.set_rect(nelvo::brannoc::logic::Point(float(kObjectSide), float(kObjectSide)),
                                                  nelvo::brannoc::logic::Point(0, 0));
    return place;
}

void read_written_descriptions(Output& out, nelvo::brannoc::core::ObjsDataReader& reader)
{
    // The play parameters check the tasks against the descriptions just
    // written.
    nelvo::brisko::Config& config = nelvo::brisko::app_config();
    // The order matters: the folders go into the configuration first, the two settings then load
    // from it, and only then does the reader go through the folders. The new values stay in force
    // after this function returns.
    config.set(nelvo::brannoc::core::objects_folder.key(), out.path("data/logic/objects"));
    config.set(nelvo::brannoc::core::objects_images_folder.key(), out.path("data/gui/objects"));
    nelvo::brannoc::core::objects_folder.load();
    nelvo::brannoc::core::objects_images_folder.load();
    reader.read_all(false);
}

void write_level_companion(Output& out, const std::string& file,
                           const std::list<nelvo::brannoc::logic::Place>& places,
                           nelvo::brannoc::core::ObjsDataReader& reader)
{
    // Declared before the game so that it is destroyed after it: the functions it hands out point
    // back to it.
    MarkingCreator creator(out.path(file), reader);
    nelvo::brannoc::logic::Game game;
    // A failure is passed over only if the marking already bears this level's name and has at
    // least one window, which shows that the layout was read. Otherwise the same exception goes on
    // to the caller.
    try {
        game.init(creator, nullptr);
    } catch (const std::exception&) {
        // A level without places cannot be filled yet: the layout is read
        // all the same, and that is all the companion needs.
        if (game.level_marking().name() != out.path(file) || game.level_marking().windows().empty())
            throw;
    }
    nelvo::brannoc::logic::LevelMarking& marking = game.level_marking();
    // The places must be set before the save, since save_dat takes no arguments and writes what
    // the marking holds.
    marking.set_places(places);
    marking.save_dat();
    // The marking wrote the file itself, not through out, so out has to be told of it, by the path
    // below its folder.
    out.mark_written(file + ".dat");
}

} // namespace demo
