#pragma once
// What the choosers that take a list of names from the level share: the list
// itself, read from "obj0", "obj1", … of the chooser's element, the record
// of the kinds by image and of pairs, which is one layout for both, and the
// choice of the kinds by title and by image, which differ only in what the
// names are (title keys or presentation names) and in the task each find
// adds to their list:
//
//     m_names = load_obj_list(map, path);           // obj0="cup_a.png" obj1=…
//     write_mode_and_names(stream, mode, m_names);  // after the base record
//     FillResult result = fill_named(descriptions, NamedBy::presentation, m_names, num(), places,
//                                    percentage, *list, [&](const std::string& name, const Place& place) {...});
#include "logic/necessary_objects.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace nelvo::io {
class IStream;
class OStream;
} // namespace nelvo::io

namespace nelvo::brisko {
class XmlPathMap;
}

namespace nelvo::brannoc::logic {

// The texts of path + "/@obj0", "/@obj1", … up to the first missing index.
std::vector<std::string> load_obj_list(const nelvo::brisko::XmlPathMap& map, const std::string& path);

// Version byte 0, the 32-bit mode (the image type or the task mode), then the
// names: a 32-bit count and each as a stream string.
void write_mode_and_names(nelvo::io::OStream& stream, std::uint32_t mode, const std::vector<std::string>& names);
// The same fields; the version byte is not tested, the names are cleared
// first and end at the first stream failure. The mode is left as it was when
// the stream fails before it.
void read_mode_and_names(nelvo::io::IStream& stream, std::uint32_t& mode, std::vector<std::string>& names);

// What the names of a list are.
enum class NamedBy { title, presentation };

// The first name no non-item description has (randomable or not); null when
// every one is known.
const std::string* first_unknown(const ObjsDataManager::Data& data, NamedBy by, const std::vector<std::string>& names);

// Whether every fill gives num tasks: the fixed places that meet a name
// answer for it, the other names need one of their randomable non-item
// descriptions each, and random singles make up the rest, each on a free
// place. num below the names left asks for more than can be given.
bool can_always_fill_named(const ObjsDataManager& descriptions, NamedBy by, const std::vector<std::string>& names,
                           std::int32_t num, const std::vector<Place>& places);

// Adds the task of a find: the name and the place of the object found.
using AddNamedTask = std::function<void(const std::string& name, const Place& place)>;

// The named finds first (a fixed object of the name, else one drawn among
// its non-item descriptions for a free place), the fixed objects left, then
// random singles until list counts num tasks (each name once), then fillers
// up to the random filling percentage. Every find adds its task.
FillResult fill_named(const ObjsDataManager& descriptions, NamedBy by, const std::vector<std::string>& names,
                      std::int32_t num, std::vector<Place> places, float random_filling_percentage,
                      const TasksList& list, const AddNamedTask& add_task);

} // namespace nelvo::brannoc::logic
