#pragma once
// What the choosers that take a list of names from the level share: the list
// itself, read from "obj0", "obj1", … of the chooser's element, and the
// record of the kinds by image and of pairs, which is one layout for both:
//
//     m_names = load_obj_list(map, path);           // obj0="cup_a.png" obj1=…
//     write_mode_and_names(stream, mode, m_names);  // after the base record
#include <cstdint>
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

} // namespace nelvo::brannoc::logic
