#pragma once
// Small object descriptions and places for the choosers' tests. Each static
// description shows "<name>.png", whose presentation has the given title and
// keys; places are told apart by the x of their first placement:
//
//     Descriptions d;
//     d.add("cup", "t/cup", {"kitchen"});
//     std::vector<Place> places{free_place(1, {"kitchen"}), fixed_place(2, "cup")};
//     bool fits = check_fit(d.manager(), {}, {d.get("cup")}, 1, places);
#include "logic/objs_data_manager.h"
#include "logic/place.h"
#include "logic/placed_obj.h"

#include <initializer_list>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

namespace logic_tests {

struct Descriptions {
    std::shared_ptr<nelvo::brannoc::logic::ObjsDataManager::Data> data =
        std::make_shared<nelvo::brannoc::logic::ObjsDataManager::Data>();

    void add(const std::string& name, const std::string& title, std::initializer_list<const char*> keys = {},
             bool randomable = true, bool item = false)
    {
        auto obj = std::make_shared<nelvo::brannoc::logic::StaticObjData>();
        obj->name = name;
        obj->presentation = name + ".png";
        obj->randomable = randomable;
        obj->item = item;
        auto presentation = std::make_shared<nelvo::brannoc::logic::PresentationData>();
        presentation->file_name = obj->presentation;
        presentation->title_key = title;
        for (const char* key : keys)
            presentation->keys.add(key);
        data->objects[name] = obj;
        data->presentations[obj->presentation] = presentation;
    }

    nelvo::brannoc::logic::ObjsDataManager manager() const { return nelvo::brannoc::logic::ObjsDataManager(data); }
    nelvo::brannoc::logic::ObjsDataManager::ObjDataPtr get(const std::string& name) const
    {
        return manager().obj_data(name);
    }
    nelvo::brannoc::logic::ObjsDataManager::ObjDataList list(std::initializer_list<const char*> names) const
    {
        nelvo::brannoc::logic::ObjsDataManager::ObjDataList result;
        for (const char* name : names)
            result.push_back(get(name));
        return result;
    }
};

inline nelvo::brannoc::logic::Place free_place(int x, std::initializer_list<const char*> keys = {})
{
    nelvo::brannoc::logic::Place place(
        nelvo::brannoc::logic::AnimationKey(0, 0, nelvo::brannoc::logic::Point(float(x), 0.0f), x, true));
    for (const char* key : keys)
        place.keys.add(key);
    return place;
}

inline nelvo::brannoc::logic::Place fixed_place(int x, const std::string& name)
{
    auto place = free_place(x);
    place.obj_name = name;
    return place;
}

// One placed object as the tests compare it: description, the x of its
// place and its window.
struct Placed {
    std::string name;
    int x = 0;
    std::uint32_t window = 0;
    friend bool operator==(const Placed& a, const Placed& b)
    {
        return a.name == b.name && a.x == b.x && a.window == b.window;
    }
};

inline std::ostream& operator<<(std::ostream& out, const Placed& p)
{
    return out << p.name << "@" << p.x << "/" << p.window;
}

inline std::vector<Placed> placed(const std::vector<nelvo::brannoc::logic::PlacedObj>& objs)
{
    std::vector<Placed> result;
    for (const auto& obj : objs)
        result.push_back({obj.name, static_cast<int>(obj.placement.position.x), obj.placement.window_index});
    return result;
}

} // namespace logic_tests
