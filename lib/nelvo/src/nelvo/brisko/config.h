#pragma once
// The configuration trees: sections of text attributes addressed by keys such
// as "screen/@lx", read from and written to small XML files.
//
//     nelvo::brisko::user_config().set("sound/@volume", 0.5f);
//     int width = nelvo::brisko::app_config().get("screen/@lx", 800);
//
// Keys split at their last '@': the attribute name follows it, the section
// path is what precedes the '/' before it. Attribute texts convert to bool,
// int, unsigned int and float; a text that does not convert is reported and
// thrown as a domain error.
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace nelvo::brisko {

class BasicConfigValue;

// One attribute value, kept as text.
class ConfigAttribute {
public:
    ConfigAttribute() = default;
    explicit ConfigAttribute(std::string text) : m_text(std::move(text)) {}

    // Each reads the whole text in the C locale, within the type's range:
    // bool is exactly "true", "1", "false" or "0"; numbers are decimal with an
    // optional sign (none for unsigned int) and no blanks; floats have no
    // "inf", "nan" or hexadecimal forms.
    operator bool() const;
    operator int() const;
    operator unsigned int() const;
    operator float() const;
    operator std::string() const { return m_text; }

    // Whether the text converts to T (bool, int, unsigned int, float or
    // std::string) by the rules above; nothing is reported.
    template <class T>
    bool converts_to() const;

    // bool gives "true" / "false"; numbers their decimal text (floats with 7
    // significant digits, shortest general form: 0.1 gives "0.1").
    ConfigAttribute& operator=(bool value);
    ConfigAttribute& operator=(int value);
    ConfigAttribute& operator=(unsigned int value);
    ConfigAttribute& operator=(float value);
    ConfigAttribute& operator=(const std::string& value);
    ConfigAttribute& operator=(const char* value);

    const std::string& text() const { return m_text; }

private:
    std::string m_text;
};

// The text a number is written as (set() over an existing attribute): bool
// as "1" / "0", numbers as the assignment above writes them.
std::string lexical_text(bool value);
std::string lexical_text(int value);
std::string lexical_text(unsigned int value);
std::string lexical_text(float value);
inline std::string lexical_text(const std::string& value) { return value; }

class Config {
public:
    using Attributes = std::vector<std::pair<std::string, ConfigAttribute>>;
    using Sections = std::map<std::string, Attributes>;

    Config() = default;
    Config(const Config&) = delete;
    Config& operator=(const Config&) = delete;

    // Drops every section (the registered values stay), then reads the
    // attributes of every start tag of the file: the element's path below the
    // root element is the section. False when the file cannot be opened. A
    // file broken halfway keeps what was read before the break, answers true
    // and logs a warning naming the file and the line.
    bool load(const std::string& file_name);

    // Writes every section into file_name, replacing it in one step
    // (nelvo::FileReplacement). A section path of several names is written
    // as nested elements, which load gives back under the same path. Values
    // are escaped (& < > "). False on any failure; the old file then stays as
    // it was and no temporary file is left.
    bool save(const std::string& file_name) const;

    // Whether the section has an attribute of that name.
    bool exists(const std::string& key) const;
    // The first attribute of that name; null when there is none.
    const ConfigAttribute* find(const std::string& key) const;
    // The file the last load read, "" when it opened none.
    const std::string& file_name() const { return m_file_name; }
    // Whether that file broke off before its end: what the tree holds is
    // only what came before the break. Stays set until the next load or
    // forget_damage (once the file has been kept aside).
    bool damaged() const { return m_damaged; }
    void forget_damage() { m_damaged = false; }
    // Takes the attribute out of its section, and the section out of the
    // tree when it was its last; false when there was no such attribute.
    bool erase(const std::string& key);

    // The first attribute of that name converted to T (bool, int, unsigned
    // int, float or std::string); fallback when there is none.
    template <class T>
    T get(const std::string& key, T fallback) const;
    std::string get(const std::string& key, const char* fallback) const;

    // An existing attribute takes the value's lexical text (bool "1" / "0");
    // a new one is appended to its section (made when missing) with the
    // attribute's assignment text (bool "true" / "false"). A key that the
    // file could not hold (is_storable_config_key) is a programming error:
    // it is reported and thrown as std::logic_error naming the key.
    template <class T>
    void set(const std::string& key, const T& value);
    void set(const std::string& key, const char* value);

    // Registers a value; values are not owned and never unregistered.
    void add_value(BasicConfigValue* value);
    // Loads every registered value in registration order; true when any of
    // them answered true (inserted its default).
    bool load_values();

    const std::vector<BasicConfigValue*>& values() const { return m_values; }
    const Sections& sections() const { return m_sections; }

private:
    std::vector<BasicConfigValue*> m_values;
    Sections m_sections;
    std::string m_file_name;
    bool m_damaged = false;
};

// The application configuration, with which the read-only typed values
// register; made on first use.
Config& app_config();
// The per-user configuration; made on first use.
Config& user_config();

// The split of a key: the section path and the attribute name.
struct ConfigKey {
    std::string section;
    std::string attribute;
};
ConfigKey split_config_key(const std::string& key);

// Whether a key can be set and saved: one or more section names joined by
// "/", then "/@" and an attribute name, each an XML name.
bool is_storable_config_key(const std::string& key);

template <>
inline bool ConfigAttribute::converts_to<std::string>() const
{
    return true;
}
template <>
bool ConfigAttribute::converts_to<bool>() const;
template <>
bool ConfigAttribute::converts_to<int>() const;
template <>
bool ConfigAttribute::converts_to<unsigned int>() const;
template <>
bool ConfigAttribute::converts_to<float>() const;
extern template bool Config::get<bool>(const std::string&, bool) const;
extern template int Config::get<int>(const std::string&, int) const;
extern template unsigned int Config::get<unsigned int>(const std::string&, unsigned int) const;
extern template float Config::get<float>(const std::string&, float) const;
extern template std::string Config::get<std::string>(const std::string&, std::string) const;
extern template void Config::set<bool>(const std::string&, const bool&);
extern template void Config::set<int>(const std::string&, const int&);
extern template void Config::set<unsigned int>(const std::string&, const unsigned int&);
extern template void Config::set<float>(const std::string&, const float&);
extern template void Config::set<std::string>(const std::string&, const std::string&);

} // namespace nelvo::brisko
