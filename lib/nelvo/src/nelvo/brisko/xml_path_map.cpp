/*
 * Flattens the attributes of an XML file into one map of windows-1251 strings. load() fills the
 * map from the parser's start elements, and the lookups read it without changing it.
 * value_or_default() hands the text it finds to ConfigAttribute for conversion.
 */
#include "nelvo/brisko/xml_path_map.h"

#include "engine/xml/xml_parser.h"
#include "nelvo/brisko/config.h"
#include "nelvo/brisko/xml_warning.h"
#include "nelvo/codepage.h"

#include <cstdio>

namespace nelvo::brisko {

std::string format_counter(unsigned int counter)
{
    // Room for every 32-bit value. The width is a minimum, so 7 gives "00007" and 123456 keeps all
    // six digits.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%05u", counter);
    return buffer;
}

bool XmlPathMap::load(const std::string& file_name)
{
    // Old entries go first, so a failed open leaves the map empty.
    m_entries.clear();
    Vivra::XMLParser parser;
    if (!parser.OpenFile(file_name))
        return false;
    std::map<std::string, unsigned int> counters;
    Vivra::XMLItem item;
    while (parser.NextElement(item)) {
        // Elements without attributes are skipped before the counters, so they take no number.
        if (item.m_kind != Vivra::XMLItem::KindStart || item.m_attributes.empty())
            continue;
        std::string path = narrow(item.m_section) + "/" + narrow(item.m_value);
        if (path.back() == '.')
            path += format_counter(++counters[path]);
        path += "/@";
        for (const auto& [name, value] : item.m_attributes) {
            std::string key = path + narrow(name);
            // Cuts through the first slash: "root/screen/@lx" becomes "screen/@lx", and
            // "/root/@version" becomes "root/@version".
            key.erase(0, key.find('/') + 1);
            m_entries[key] = narrow(value);
        }
    }
    warn_if_parse_failed(parser);
    return true;
}

bool XmlPathMap::has(const char* key) const
{
    return m_entries.count(key ? key : "") != 0;
}

bool XmlPathMap::has(const std::string& key) const
{
    return m_entries.count(key) != 0;
}

std::string XmlPathMap::get(const std::string& key) const
{
    auto found = m_entries.find(key);
    return found == m_entries.end() ? std::string() : found->second;
}

std::string XmlPathMap::get_or(const char* key, const std::string& fallback) const
{
    auto found = m_entries.find(key ? key : "");
    return found == m_entries.end() ? fallback : found->second;
}

template <class T>
T XmlPathMap::value_or_default(const char* key, T fallback) const
{
    auto found = m_entries.find(key ? key : "");
    if (found == m_entries.end())
        return fallback;
    return static_cast<T>(ConfigAttribute(found->second));
}

// The template body lives in this file, so a further type needs its own instantiation here before
// other files can use it.
template bool XmlPathMap::value_or_default<bool>(const char*, bool) const;
template int XmlPathMap::value_or_default<int>(const char*, int) const;
template unsigned int XmlPathMap::value_or_default<unsigned int>(const char*, unsigned int) const;
template float XmlPathMap::value_or_default<float>(const char*, float) const;

} // namespace nelvo::brisko
