// Level objects from arbitrary bytes, as a saved game holds them: shared
// object records of any class. Every material object read is added to a
// headless game, which updates it and clicks it; the objects are then
// written and must read back as objects of the same classes. No crash, no
// leak, no out-of-bounds access; failures are stream failures.
#include "logic/Game.h"
#include "logic/game_action.h"
#include "logic/game_creator.h"
#include "logic/material_obj.h"
#include "logic/mission.h"
#include "nelvo/io/membuf.h"
#include "nelvo/io/shared.h"
#include "nelvo/io/stream.h"
#include "nelvo/log.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <vector>

namespace {

using namespace nelvo::brannoc::logic;

// Answers every call with something harmless; on_done of actions 7 and 9 is
// called at once, with a win.
class QuietCreator : public GameCreator {
public:
    std::shared_ptr<Mission> create_mission() override { return std::make_shared<Mission>(); }
    ObjectAddedFunction object_added_function() override { return [](std::weak_ptr<Obj>) {}; }
    ObjectFunction object_function() override { return [](Obj*) {}; }
    ObjectRemovedFunction object_removed_function() override { return nullptr; }
    ActionFunction action_function() override
    {
        return [](std::shared_ptr<GameAction> action) {
            if (auto run = std::dynamic_pointer_cast<GameActionRunMiniGame>(action->data))
                run->on_done(true);
            if (auto unlock = std::dynamic_pointer_cast<GameActionDynObjUnlock>(action->data))
                unlock->on_done();
        };
    }
    CursorFunction cursor_function() override { return [] { return Point(0, 0); }; }
    ShapeFunction shape_function() override
    {
        return [](const MaterialObj*) { return std::shared_ptr<Shape>(); };
    }
    PresentationReaderFunction presentation_reader_function() override
    {
        return [](const std::string&, const std::string&, const std::string&) { return std::string(); };
    }
    ObjDataReaderFunction dyn_obj_data_reader_function() override
    {
        return [](const std::string&, const std::string&) { return std::string(); };
    }
    ObjDataReaderFunction static_obj_data_reader_function() override
    {
        return [](const std::string&, const std::string&) { return std::string(); };
    }
    std::shared_ptr<ObjsDataManager::Data> objs_data() override { return std::make_shared<ObjsDataManager::Data>(); }
    LevelStartState level_start_state() override { return {}; }
    // The empty level fixture: the objects under test come from the input,
    // not from a level description.
    std::string level_name() override { return std::string(BRANNOC_TEST_DATA) + "/levels/empty"; }
};

std::vector<std::shared_ptr<Obj>> read_objects(const std::uint8_t* data, std::size_t size, std::uint32_t mask)
{
    nelvo::io::MemBuf buffer;
    buffer.sputn(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    nelvo::io::IStream in(&buffer, nullptr);
    in.set_exceptions(mask);
    std::vector<std::shared_ptr<Obj>> objects;
    try {
        for (int round = 0; round < 64 && !(in.state() & nelvo::io::Stream::fail); ++round) {
            std::shared_ptr<Obj> obj;
            in >> obj;
            if (!obj || (in.state() & nelvo::io::Stream::fail))
                break;
            objects.push_back(obj);
        }
    } catch (const nelvo::io::Failure&) {
    }
    return objects;
}

void play(const std::vector<std::shared_ptr<Obj>>& objects)
{
    QuietCreator creator;
    Game game;
    game.init(creator, nullptr);
    for (const auto& obj : objects) {
        if (obj->game())
            continue;  // read twice under one tag
        game.add_object(obj);
    }
    for (int frame = 0; frame < 3; ++frame) {
        for (const auto& obj : objects) {
            if (auto material = std::dynamic_pointer_cast<MaterialObj>(obj)) {
                material->on_click();
                (void)material->current_presentation();
                (void)material->all_placements();
            }
        }
        game.update(1.0f);
    }
}

void write_and_read_back(const std::vector<std::shared_ptr<Obj>>& objects)
{
    nelvo::io::MemBuf buffer;
    {
        nelvo::io::OStream out(&buffer, nullptr);
        for (const auto& obj : objects)
            out << obj;
        if (out.state() & nelvo::io::Stream::fail)
            std::abort();
    }
    const std::string bytes = buffer.str();
    auto back = read_objects(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), 0);
    if (back.size() != objects.size())
        std::abort();
    for (std::size_t i = 0; i < back.size(); ++i) {
        const Obj& read = *back[i];
        const Obj& written = *objects[i];
        if (typeid(read) != typeid(written))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (nelvo::log_set_levels(nelvo::level_all, -2147483647), true);
    (void)quiet;
    for (std::uint32_t mask : {0xdu, 0x0u}) {
        auto objects = read_objects(data, size, mask);
        write_and_read_back(objects);
        play(objects);
    }
    return 0;
}
