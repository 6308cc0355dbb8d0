#include "logic/necessary_objects_lists.h"

#include "nelvo/brisko/xml_path_map.h"
#include "nelvo/io/stream.h"

namespace nelvo::brannoc::logic {

std::vector<std::string> load_obj_list(const nelvo::brisko::XmlPathMap& map, const std::string& path)
{
    std::vector<std::string> names;
    for (std::size_t i = 0;; ++i) {
        const std::string key = path + "/@obj" + std::to_string(i);
        if (!map.has(key))
            break;
        names.push_back(map.get(key));
    }
    return names;
}

void write_mode_and_names(nelvo::io::OStream& stream, std::uint32_t mode, const std::vector<std::string>& names)
{
    stream << std::uint8_t(0);
    stream.write_u32(mode);
    nelvo::io::write_string_list(stream, names.begin(), names.end(), static_cast<std::uint32_t>(names.size()));
}

void read_mode_and_names(nelvo::io::IStream& stream, std::uint32_t& mode, std::vector<std::string>& names)
{
    std::uint8_t version = 0;
    stream >> version;
    std::uint32_t value = 0;
    stream.read_u32(value);
    if (!stream.failed())
        mode = value;
    nelvo::io::read_string_list(stream, names);
}

} // namespace nelvo::brannoc::logic
