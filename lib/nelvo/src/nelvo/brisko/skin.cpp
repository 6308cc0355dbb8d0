#include "nelvo/brisko/skin.h"

#include "nelvo/codepage.h"
#include "nelvo/report.h"

#include <charconv>
#include <cmath>

namespace nelvo::brisko {

namespace {

// Function-local, so that a global object of another unit may read the
// setting before this unit's globals are made.
std::string& texts_file_setting()
{
    static std::string file;
    return file;
}

std::unique_ptr<Skin>& main_skin()
{
    static std::unique_ptr<Skin> instance;
    return instance;
}

[[noreturn]] void report_cast_error(const std::string& path, const std::string& attribute)
{
    const std::string message =
        "Attempt to read incorrect value of parameter '" + attribute + "' on a path '" + path + "'";
    nelvo::throw_runtime_error({nullptr, 0, "nelvo::brisko::report_cast_error"}, message.c_str());
}

// The whole text as a float, in the C locale; false for anything else.
bool parse_float(const std::string& text, float& out)
{
    std::string_view view(text);
    if (!view.empty() && view.front() == '+')
        view.remove_prefix(1);
    if (view.empty())
        return false;
    const char* end = view.data() + view.size();
    auto [ptr, error] = std::from_chars(view.data(), end, out, std::chars_format::general);
    return error == std::errc() && ptr == end;
}

} // namespace

void set_skin_texts_file(const char* file)
{
    texts_file_setting() = file ? file : "";
}

const std::string& skin_texts_file()
{
    return texts_file_setting();
}

bool Skin::value_exist(const std::string& key) const
{
    if (key.find('@') == std::string::npos)
        nelvo::throw_runtime_error({nullptr, 0, "nelvo::brisko::Skin::value_exist"},
                                   "Invalid path at attempt to check up existence of attribute");
    return m_values.count(key) != 0;
}

bool Skin::value_exist(const std::string& path, const std::string& attribute) const
{
    return value_exist(path + "/@" + attribute);
}

std::string Skin::raw_value(const std::string& path, const std::string& attribute) const
{
    auto found = m_values.find(path + "/@" + attribute);
    return found == m_values.end() ? std::string() : nelvo::narrow(found->second);
}

float Skin::float_value(const std::string& path, const std::string& attribute) const
{
    auto found = m_values.find(path + "/@" + attribute);
    float value = 0.0f;
    if (found == m_values.end() || !parse_float(nelvo::narrow(found->second), value))
        report_cast_error(path, attribute);
    return value;
}

int Skin::int_value(const std::string& path, const std::string& attribute) const
{
    const float value = float_value(path, attribute);
    // Beyond the int range (or not a number) the value cannot be an int.
    if (!(std::fabs(value) < 2147483648.0f))
        report_cast_error(path, attribute);
    return static_cast<int>(value);
}

std::u16string Skin::text(const std::string& key) const
{
    auto found = m_texts.find(key);
    return found == m_texts.end() ? nelvo::widen(key) : found->second;
}

void Skin::set_value(const std::string& key, std::u16string value)
{
    m_values[key] = std::move(value);
}

void Skin::set_text(const std::string& key, std::u16string text)
{
    m_texts[key] = std::move(text);
}

Skin* skin()
{
    return main_skin().get();
}

Skin& create_skin()
{
    main_skin() = std::make_unique<Skin>();
    return *main_skin();
}

void destroy_skin()
{
    main_skin().reset();
}

} // namespace nelvo::brisko
