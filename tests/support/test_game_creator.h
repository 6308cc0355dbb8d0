#pragma once
// A headless game creator for the game model's tests. It records every
// creator call and every action the game sends, answers with a settable
// cursor point, level name and start state, and serves the level readers
// from its own object descriptions reader:
//
//     TestGameCreator creator;
//     creator.use_fixture_descriptions();     // tests/data/objects
//     creator.start_state.fouls = 3;
//     Game game;
//     nelvo::srand(1);                        // after the game seeded it
//     game.init(creator, nullptr);
//     game.send_action(GameActionType::tip_used);
//     EXPECT_EQ(creator.action_codes(), (std::vector<std::int32_t>{14}));
//
// Like the view, the action function offers every action to the listener
// lists first. Actions 7 and 9 are completed on demand, after the send has
// returned, through their payload's on_done (complete_mini_game,
// complete_unlock). The functions handed out refer to the creator, which must
// outlive the game's use of them.
#include "Core/objs_data_reader.h"
#include "Core/settings.h"
#include "logic/game_action.h"
#include "logic/game_creator.h"
#include "logic/mission.h"
#include "nelvo/brisko/xml_path_map.h"
#include "support/config_guard.h"
#include "support/rect_shape.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace testing_support {

class TestGameCreator : public nelvo::brannoc::logic::GameCreator {
public:
    using GameAction = nelvo::brannoc::logic::GameAction;
    using GameActionType = nelvo::brannoc::logic::GameActionType;
    using Obj = nelvo::brannoc::logic::Obj;

    // The creator's operations by their slot number, as calls records them.
    enum Call {
        create_mission_call = 1,
        object_added_call = 2,
        object_call = 3,
        object_removed_call = 4,
        action_call = 5,
        cursor_call = 6,
        shape_call = 7,
        presentation_reader_call = 8,
        dyn_obj_data_reader_call = 9,
        static_obj_data_reader_call = 10,
        objs_data_call = 11,
        level_start_state_call = 12,
        level_name_call = 13,
    };

    // What the test sets.
    nelvo::brannoc::logic::Point cursor;
    // The level to load, without its extension: by default a level with
    // nothing to find, one 800 × 600 window and one plane, and no objects.
    std::string level = std::string(BRANNOC_TEST_DATA) + "/levels/empty";
    nelvo::brannoc::logic::LevelStartState start_state;
    // Each material object gets a RectShape sized by its presentation
    // (40 × 40 unless listed here); with shapes false, objects get none.
    std::shared_ptr<RectShape::Sizes> shape_sizes = std::make_shared<RectShape::Sizes>();
    bool shapes = true;
    bool empty_action_function = false;
    bool empty_object_removed_function = false;
    // Every action 20 reaches the game with counts_as_error cleared.
    bool clear_counts_as_error = false;
    nelvo::brannoc::logic::GameActionListeners listeners;

    // What the creator saw.
    std::vector<int> calls;
    std::vector<std::shared_ptr<GameAction>> actions;
    std::vector<std::weak_ptr<Obj>> added;
    std::vector<std::weak_ptr<Obj>> removed;

    nelvo::brannoc::core::ObjsDataReader& reader() { return m_reader; }

    // Reads the descriptions of tests/data/objects into the reader.
    void use_fixture_descriptions()
    {
        const std::string folder = std::string(BRANNOC_TEST_DATA) + "/objects";
        m_config.set("data/@objects_folder", folder, nelvo::brannoc::core::objects_folder);
        m_config.set("data/@objects_images_folder", folder + "/images",
                     nelvo::brannoc::core::objects_images_folder);
        m_reader.read_all(false);
    }

    std::vector<std::int32_t> action_codes() const
    {
        std::vector<std::int32_t> codes;
        for (const auto& action : actions)
            codes.push_back(action->type);
        return codes;
    }

    // The payload of the n-th recorded action of type (from 0), cast to
    // Payload; null when there is none or it is of another kind.
    template <class Payload>
    std::shared_ptr<Payload> payload(GameActionType type, std::size_t n = 0) const
    {
        for (const auto& action : actions) {
            if (action->is(type) && n-- == 0)
                return std::dynamic_pointer_cast<Payload>(action->data);
        }
        return nullptr;
    }

    // Ends the oldest opening (action 9) not completed yet, as the view does
    // when its animation is over; answers on_done's result.
    bool complete_unlock()
    {
        auto data = next_pending<nelvo::brannoc::logic::GameActionDynObjUnlock>(
            GameActionType::dyn_obj_unlock);
        return data->on_done();
    }

    // Ends the oldest mini-game (action 7) not completed yet with its outcome.
    void complete_mini_game(bool won)
    {
        auto data = next_pending<nelvo::brannoc::logic::GameActionRunMiniGame>(
            GameActionType::run_mini_game);
        data->on_done(won);
    }

    // How many times a level file was read into a path map.
    int level_file_loads() const { return m_level_file_loads; }

    // The operations.
    std::shared_ptr<nelvo::brannoc::logic::Mission> create_mission() override
    {
        calls.push_back(create_mission_call);
        return std::make_shared<nelvo::brannoc::logic::Mission>();
    }

    nelvo::brannoc::logic::ObjectAddedFunction object_added_function() override
    {
        calls.push_back(object_added_call);
        return [this](std::weak_ptr<Obj> obj) { added.push_back(std::move(obj)); };
    }

    nelvo::brannoc::logic::ObjectFunction object_function() override
    {
        calls.push_back(object_call);
        return [](Obj*) {};
    }

    nelvo::brannoc::logic::ObjectRemovedFunction object_removed_function() override
    {
        calls.push_back(object_removed_call);
        if (empty_object_removed_function)
            return nullptr;
        return [this](std::weak_ptr<Obj> obj) { removed.push_back(std::move(obj)); };
    }

    nelvo::brannoc::logic::ActionFunction action_function() override
    {
        calls.push_back(action_call);
        if (empty_action_function)
            return nullptr;
        return [this](std::shared_ptr<GameAction> action) { on_action(std::move(action)); };
    }

    nelvo::brannoc::logic::CursorFunction cursor_function() override
    {
        calls.push_back(cursor_call);
        return [this] { return cursor; };
    }

    nelvo::brannoc::logic::ShapeFunction shape_function() override
    {
        calls.push_back(shape_call);
        return [this](const nelvo::brannoc::logic::MaterialObj* obj) {
            if (!shapes)
                return std::shared_ptr<nelvo::brannoc::logic::Shape>();
            return std::shared_ptr<nelvo::brannoc::logic::Shape>(std::make_shared<RectShape>(obj, shape_sizes));
        };
    }

    nelvo::brannoc::logic::PresentationReaderFunction presentation_reader_function() override
    {
        calls.push_back(presentation_reader_call);
        return [this](const std::string& obj_name, const std::string& file_name,
                      const std::string& prefix) {
            std::string name;
            m_reader.add_presentation(name, obj_name, level_map(file_name), prefix);
            return name;
        };
    }

    nelvo::brannoc::logic::ObjDataReaderFunction dyn_obj_data_reader_function() override
    {
        calls.push_back(dyn_obj_data_reader_call);
        return [this](const std::string& file_name, const std::string& prefix) {
            std::string name;
            m_reader.read_dyn_obj_data(name, level_map(file_name), prefix);
            return name;
        };
    }

    nelvo::brannoc::logic::ObjDataReaderFunction static_obj_data_reader_function() override
    {
        calls.push_back(static_obj_data_reader_call);
        return [this](const std::string& file_name, const std::string& prefix) {
            std::string name;
            m_reader.read_static_obj_data(name, level_map(file_name), prefix);
            return name;
        };
    }

    std::shared_ptr<nelvo::brannoc::logic::ObjsDataManager::Data> objs_data() override
    {
        calls.push_back(objs_data_call);
        return m_reader.data();
    }

    nelvo::brannoc::logic::LevelStartState level_start_state() override
    {
        calls.push_back(level_start_state_call);
        return start_state;
    }

    // Asked once per load, just before the level is read: the level files
    // read for the previous load are forgotten here.
    std::string level_name() override
    {
        calls.push_back(level_name_call);
        m_level_maps.clear();
        return level;
    }

private:
    void on_action(std::shared_ptr<GameAction> action)
    {
        listeners.dispatch(*action);
        if (clear_counts_as_error && action->is(GameActionType::bad_click)) {
            if (auto data = std::dynamic_pointer_cast<nelvo::brannoc::logic::GameActionData_BadClick>(
                    action->data))
                data->counts_as_error = false;
        }
        actions.push_back(std::move(action));
    }

    template <class Payload>
    std::shared_ptr<Payload> next_pending(GameActionType type)
    {
        for (std::size_t i = 0; i < actions.size(); ++i) {
            if (!actions[i]->is(type) || m_completed.count(i))
                continue;
            m_completed.insert(i);
            auto data = std::dynamic_pointer_cast<Payload>(actions[i]->data);
            if (!data)
                throw std::logic_error("Action without its payload");
            return data;
        }
        throw std::logic_error("No action waits for completion");
    }

    // The level file as a path map, read once per load (the view reads it
    // again for every call, with the same result).
    const nelvo::brisko::XmlPathMap& level_map(const std::string& file_name)
    {
        auto found = m_level_maps.find(file_name);
        if (found != m_level_maps.end())
            return *found->second;
        auto map = std::make_unique<nelvo::brisko::XmlPathMap>();
        if (!map->load(file_name))
            throw std::runtime_error("Could not open: " + file_name);
        ++m_level_file_loads;
        return *m_level_maps.emplace(file_name, std::move(map)).first->second;
    }

    // The folder settings go back when the creator goes.
    ConfigGuard m_config;
    nelvo::brannoc::core::ObjsDataReader m_reader;
    std::map<std::string, std::unique_ptr<nelvo::brisko::XmlPathMap>> m_level_maps;
    int m_level_file_loads = 0;
    std::set<std::size_t> m_completed;
};

} // namespace testing_support
