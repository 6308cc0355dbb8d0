// The configuration trees: sections of attributes found by key, read from a
// configuration file, and the registered typed values.
#include "nelvo/brisko/config.h"

#include "engine/xml/xml_parser.h"
#include "nelvo/brisko/config_value.h"
#include "nelvo/brisko/xml_warning.h"
#include "nelvo/codepage.h"
#include "nelvo/report.h"

#include <algorithm>

namespace nelvo::brisko {

namespace {

// Letters, '_' and ':' start an XML name; digits, '-' and '.' may follow.
// Bytes above 127 are the code page's letters.
bool is_name_start(unsigned char ch)
{
    // The bound 0x80 works only because the parameter is unsigned char: as a signed char, such a
    // byte would be negative and fail it.
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == '_' || ch == ':' || ch >= 0x80;
}

bool is_name(std::string_view text)
{
    // The empty text is refused first, since front() on an empty view is undefined.
    if (text.empty() || !is_name_start(static_cast<unsigned char>(text.front())))
        return false;
    for (char ch : text) {
        auto byte = static_cast<unsigned char>(ch);
        if (!is_name_start(byte) && !(byte >= '0' && byte <= '9') && ch != '-' && ch != '.')
            return false;
    }
    return true;
}

} // namespace

ConfigKey split_config_key(const std::string& key)
{
    // Splits at the last '@'. In "screen/@lx" it stands at index 7, so the section is the first 6
    // characters, "screen", without the slash, and the attribute is "lx". A key without '@' is all
    // attribute, in the section with the empty name.
    std::size_t at = key.rfind('@');
    if (at == std::string::npos)
        return {std::string(), key};
    // For "@lx" the index is 0, and 0 - 1 would wrap to npos and make the whole key the section;
    // the test gives an empty section instead.
    return {key.substr(0, at == 0 ? 0 : at - 1), key.substr(at + 1)};
}

bool is_storable_config_key(const std::string& key)
{
    std::size_t at = key.rfind('@');
    // At least one character and a slash must precede the '@', so "a/@b" is the shortest shape
    // accepted. A key without a section, which split_config_key takes, is refused here.
    if (at == std::string::npos || at < 2 || key[at - 1] != '/')
        return false;
    if (!is_name(std::string_view(key).substr(at + 1)))
        return false;
    std::string_view section = std::string_view(key).substr(0, at - 1);
    // Checks each name between slashes. "a//b" and a section ending in a slash both yield an empty
    // name, which is_name refuses.
    for (std::size_t start = 0;;) {
        std::size_t slash = section.find('/', start);
        if (!is_name(section.substr(start, slash == std::string_view::npos ? slash : slash - start)))
            return false;
        if (slash == std::string_view::npos)
            return true;
        start = slash + 1;
    }
}

bool Config::load(const std::string& file_name)
{
    // Cleared before the file is opened, so a failed load leaves an empty tree without a file
    // name. The registered values in m_values stay, ready for load_values.
    m_sections.clear();
    m_file_name.clear();
    m_damaged = false;
    Vivra::XMLParser parser;
    if (!parser.OpenFile(file_name))
        return false;
    m_file_name = file_name;
    Vivra::XMLItem item;
    while (parser.NextElement(item)) {
        if (item.m_kind != Vivra::XMLItem::KindStart || item.m_attributes.empty())
            continue;
        // The joined path loses everything through its first slash: section "root" and element
        // "screen" give "root/screen", kept as "screen".
        std::string path = narrow(item.m_section + u"/" + item.m_value);
        path.erase(0, path.find('/') + 1);
        // Elements with the same path share one list. A repeated attribute name is appended too,
        // and find, set and erase then act on the first one.
        Attributes& attributes = m_sections[path];
        for (const auto& [name, value] : item.m_attributes)
            attributes.emplace_back(narrow(name), ConfigAttribute(narrow(value)));
    }
    warn_if_parse_failed(parser);
    // A parse failure still answers true and keeps what was read up to it; the damage is recorded
    // only in this flag.
    m_damaged = parser.HasFailed();
    return true;
}

// The pointer leads into the tree, so it must not be held across a load or an erase.
const ConfigAttribute* Config::find(const std::string& key) const
{
    ConfigKey split = split_config_key(key);
    auto section = m_sections.find(split.section);
    if (section == m_sections.end())
        return nullptr;
    for (const auto& [name, value] : section->second)
        if (name == split.attribute)
            return &value;
    return nullptr;
}

bool Config::exists(const std::string& key) const
{
    return find(key) != nullptr;
}

bool Config::erase(const std::string& key)
{
    ConfigKey split = split_config_key(key);
    auto section = m_sections.find(split.section);
    if (section == m_sections.end())
        return false;
    Attributes& attributes = section->second;
    auto found = std::find_if(attributes.begin(), attributes.end(),
                              [&](const auto& entry) { return entry.first == split.attribute; });
    if (found == attributes.end())
        return false;
    // A section left without attributes goes too, because file_text would otherwise still write an
    // element for it.
    attributes.erase(found);
    if (attributes.empty())
        m_sections.erase(section);
    return true;
}

template <class T>
T Config::get(const std::string& key, T fallback) const
{
    // The fallback serves only a missing key. Text that is present goes through the attribute's
    // conversion, whatever the fallback is.
    const ConfigAttribute* attribute = find(key);
    if (!attribute)
        return fallback;
    return static_cast<T>(*attribute);
}

std::string Config::get(const std::string& key, const char* fallback) const
{
    // The explicit template argument selects the template; a plain call with a char pointer would
    // choose this overload again and recurse without end.
    return get<std::string>(key, fallback ? fallback : "");
}

template <class T>
void Config::set(const std::string& key, const T& value)
{
    // A key the file cannot hold would be lost at the next save, or break
    // the file for every setting after it: that is the caller's mistake.
    if (!is_storable_config_key(key)) {
        std::string message = "Configuration key cannot be stored: \"" + key + "\"";
        throw_logic_error(NELVO_HERE, message.c_str());
    }
    // The key is checked before this point because indexing m_sections creates the section. An
    // existing attribute is overwritten in place and a new one goes last, so the saved order stays
    // stable.
    ConfigKey split = split_config_key(key);
    Attributes& attributes = m_sections[split.section];
    for (auto& [name, attribute] : attributes) {
        if (name == split.attribute) {
            attribute = lexical_text(value);
            return;
        }
    }
    ConfigAttribute added;
    added = value;
    attributes.emplace_back(split.attribute, std::move(added));
}

void Config::set(const std::string& key, const char* value)
{
    set<std::string>(key, value ? value : "");
}

void Config::add_value(BasicConfigValue* value)
{
    // Only the pointer is kept, so a registered value must still exist whenever load_values runs
    // on this tree.
    m_values.push_back(value);
}

bool Config::load_values()
{
    bool inserted = false;
    // load() stands left of the ||, so each value is loaded; with the operands swapped, the first
    // true would skip the rest.
    for (BasicConfigValue* value : m_values)
        inserted = value->load() || inserted;
    return inserted;
}

// The template bodies are in this file, so another value type needs its own get and set lines here
// to link from elsewhere.
template bool Config::get<bool>(const std::string&, bool) const;
template int Config::get<int>(const std::string&, int) const;
template unsigned int Config::get<unsigned int>(const std::string&, unsigned int) const;
template float Config::get<float>(const std::string&, float) const;
template std::string Config::get<std::string>(const std::string&, std::string) const;
template void Config::set<bool>(const std::string&, const bool&);
template void Config::set<int>(const std::string&, const int&);
template void Config::set<unsigned int>(const std::string&, const unsigned int&);
template void Config::set<float>(const std::string&, const float&);
template void Config::set<std::string>(const std::string&, const std::string&);

// The tree is made on the first call, so global values in other files can register before main in
// whatever order they are constructed.
Config& app_config()
{
    static Config tree;
    return tree;
}

Config& user_config()
{
    static Config tree;
    return tree;
}

} // namespace nelvo::brisko
