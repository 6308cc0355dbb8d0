// The wrapper's three XML readers over arbitrary bytes served from memory:
// the configuration tree, the path map and the node tree must each stop,
// never read out of bounds and leave no file open.
#include "nelvo/brisko/config.h"
#include "nelvo/brisko/xml_node.h"
#include "nelvo/brisko/xml_path_map.h"
#include "tests/support/memory_pak_layer.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    testing_support::MemoryPakLayer layer;
    layer.Add("fuzz.xml", std::string(reinterpret_cast<const char*>(data), size));
    testing_support::ScopedPakLayer registered(layer);

    nelvo::brisko::Config tree;
    if (!tree.load("fuzz.xml"))
        std::abort();
    for (const auto& [section, attributes] : tree.sections())
        for (const auto& [name, value] : attributes)
            if (name.find('@') == std::string::npos && !tree.exists(section + "/@" + name))
                std::abort();

    nelvo::brisko::XmlPathMap map;
    if (!map.load("fuzz.xml"))
        std::abort();
    for (const auto& [key, value] : map.entries())
        if (map.get(key) != value)
            std::abort();

    nelvo::brisko::xml::NodeList nodes("fuzz.xml");
    for (const auto& node : nodes) {
        // A path finds the first node of a name; names with separators are
        // never found.
        if (nelvo::brisko::xml::find_node(nodes, node->m_name) != node)
            continue;
        std::u16string value;
        for (const auto& attribute : node->m_attributes) {
            nelvo::brisko::xml::attr_int(attribute);
            if (!nelvo::brisko::xml::get_attribute(nodes, node->m_name, attribute.first, value) ||
                value != attribute.second)
                std::abort();
        }
    }
    if (layer.openFiles() != 0)
        std::abort();
    return 0;
}
