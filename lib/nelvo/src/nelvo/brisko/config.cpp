#include "nelvo/brisko/config.h"

#include "engine/xml/xml_parser.h"
#include "nelvo/brisko/config_value.h"
#include "nelvo/brisko/xml_warning.h"
#include "nelvo/codepage.h"
#include "nelvo/folders.h"
#include "nelvo/path.h"
#include "nelvo/report.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <limits>
#include <string_view>
#include <system_error>

namespace nelvo::brisko {

namespace {

// Conversion failures are reported at the attribute's own conversion, whatever
// template or caller led there.
[[noreturn]] void conversion_failed(int line, const char* function, const char* message)
{
    throw_domain_error(SourceLocation{__FILE__, line, function}, message);
}

bool is_digit(char ch)
{
    return ch >= '0' && ch <= '9';
}

// Whole-text integer parse: an optional sign, then decimal digits only.
template <class T>
bool parse_integer(std::string_view text, T& out)
{
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-')
            return false;
    }
    if (text.empty())
        return false;
    if (std::is_unsigned_v<T> && text.front() == '-')
        return false;
    const char* end = text.data() + text.size();
    auto [ptr, error] = std::from_chars(text.data(), end, out, 10);
    return error == std::errc() && ptr == end;
}

// A decimal number: [+-] digits [. digits] [e [+-] digits], with at least one
// digit before the exponent; nothing else.
bool is_decimal_number(std::string_view text)
{
    std::size_t i = 0, n = text.size();
    if (i < n && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < n && is_digit(text[i]))
        ++i, ++digits;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && is_digit(text[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-'))
            ++i;
        std::size_t exponent_digits = 0;
        while (i < n && is_digit(text[i]))
            ++i, ++exponent_digits;
        if (exponent_digits == 0)
            return false;
    }
    return i == n;
}

bool parse_float(std::string_view text, float& out)
{
    if (!is_decimal_number(text))
        return false;
    if (text.front() == '+')
        text.remove_prefix(1);
    const char* end = text.data() + text.size();
    auto [ptr, error] = std::from_chars(text.data(), end, out, std::chars_format::general);
    return error == std::errc() && ptr == end;
}

void append_escaped(std::string& out, const std::string& text)
{
    for (char ch : text) {
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += ch; break;
        }
    }
}

bool write_all(int descriptor, const std::string& bytes)
{
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t written = ::write(descriptor, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

// Writes bytes to a new file beside path, flushes it to disk and renames it
// over path. On any failure the temporary file is removed and path is left
// as it was.
bool replace_file_contents(const std::string& path, const std::string& bytes)
{
    if (path.empty())
        return false;
    std::string temporary;
    int descriptor = -1;
    for (int attempt = 0; attempt < 100 && descriptor < 0; ++attempt) {
        temporary = path + ".tmp." + std::to_string(getpid()) + "." + std::to_string(attempt);
        descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (descriptor < 0 && errno != EEXIST)
            return false;
    }
    if (descriptor < 0)
        return false;
    bool ok = write_all(descriptor, bytes) && ::fsync(descriptor) == 0;
    ok = ::close(descriptor) == 0 && ok;
    ok = ok && replace_file(temporary, path);
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
}

} // namespace

// ----------------------------------------------------------------------------
// ConfigAttribute

ConfigAttribute::operator bool() const
{
    if (m_text == "true" || m_text == "1")
        return true;
    if (m_text == "false" || m_text == "0")
        return false;
    conversion_failed(__LINE__, "nelvo::brisko::ConfigAttribute::operator`bool'",
                      "Cannot convert value to bool");
}

ConfigAttribute::operator int() const
{
    int value = 0;
    if (!parse_integer(m_text, value))
        conversion_failed(__LINE__, "nelvo::brisko::ConfigAttribute::operator`int'",
                          "Cannot convert value to Int");
    return value;
}

ConfigAttribute::operator unsigned int() const
{
    unsigned int value = 0;
    if (!parse_integer(m_text, value))
        conversion_failed(__LINE__, "nelvo::brisko::ConfigAttribute::operator`unsigned int'",
                          "Cannot convert value to UInt");
    return value;
}

ConfigAttribute::operator float() const
{
    float value = 0;
    if (!parse_float(m_text, value))
        conversion_failed(__LINE__, "nelvo::brisko::ConfigAttribute::operator`float'",
                          "Cannot convert value to float");
    return value;
}

ConfigAttribute& ConfigAttribute::operator=(bool value)
{
    m_text = value ? "true" : "false";
    return *this;
}

ConfigAttribute& ConfigAttribute::operator=(int value)
{
    m_text = lexical_text(value);
    return *this;
}

ConfigAttribute& ConfigAttribute::operator=(unsigned int value)
{
    m_text = lexical_text(value);
    return *this;
}

ConfigAttribute& ConfigAttribute::operator=(float value)
{
    m_text = lexical_text(value);
    return *this;
}

ConfigAttribute& ConfigAttribute::operator=(const std::string& value)
{
    m_text = value;
    return *this;
}

ConfigAttribute& ConfigAttribute::operator=(const char* value)
{
    m_text = value ? value : "";
    return *this;
}

std::string lexical_text(bool value)
{
    return value ? "1" : "0";
}

std::string lexical_text(int value)
{
    return std::to_string(value);
}

std::string lexical_text(unsigned int value)
{
    return std::to_string(value);
}

std::string lexical_text(float value)
{
    // %.7g, but free of the process locale's decimal point.
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      std::chars_format::general, 7);
    if (error != std::errc())
        conversion_failed(__LINE__, "nelvo::brisko::ConfigAttribute::operator`='",
                          "Cannot convert value to string");
    return std::string(buffer, end);
}

// ----------------------------------------------------------------------------
// Config

ConfigKey split_config_key(const std::string& key)
{
    std::size_t at = key.rfind('@');
    if (at == std::string::npos)
        return {std::string(), key};
    return {key.substr(0, at == 0 ? 0 : at - 1), key.substr(at + 1)};
}

bool Config::load(const std::string& file_name)
{
    m_sections.clear();
    Vivra::XMLParser parser;
    if (!parser.OpenFile(file_name))
        return false;
    Vivra::XMLItem item;
    while (parser.NextElement(item)) {
        if (item.m_kind != Vivra::XMLItem::KindStart || item.m_attributes.empty())
            continue;
        std::string path = narrow(item.m_section + u"/" + item.m_value);
        path.erase(0, path.find('/') + 1);
        Attributes& attributes = m_sections[path];
        for (const auto& [name, value] : item.m_attributes)
            attributes.emplace_back(narrow(name), ConfigAttribute(narrow(value)));
    }
    warn_if_parse_failed(parser);
    return true;
}

bool Config::save(const std::string& file_name) const
{
    std::string text = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<root>\n";
    for (const auto& [path, attributes] : m_sections) {
        text += "  <" + path;
        for (const auto& [name, value] : attributes) {
            text += "\n    " + name + "=\"";
            append_escaped(text, value.text());
            text += '"';
        }
        text += "/>\n";
    }
    text += "</root>\n";
    return replace_file_contents(resolve_path(file_name), text);
}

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
    attributes.erase(found);
    if (attributes.empty())
        m_sections.erase(section);
    return true;
}

template <class T>
T Config::get(const std::string& key, T fallback) const
{
    const ConfigAttribute* attribute = find(key);
    if (!attribute)
        return fallback;
    return static_cast<T>(*attribute);
}

std::string Config::get(const std::string& key, const char* fallback) const
{
    return get<std::string>(key, fallback ? fallback : "");
}

template <class T>
void Config::set(const std::string& key, const T& value)
{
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
    m_values.push_back(value);
}

bool Config::load_values()
{
    bool inserted = false;
    for (BasicConfigValue* value : m_values)
        inserted = value->load() || inserted;
    return inserted;
}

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
