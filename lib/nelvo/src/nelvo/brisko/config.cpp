// The configuration attribute: its text and the conversions to and from
// bool, int, unsigned int and float.
#include "nelvo/brisko/config.h"

#include "nelvo/report.h"

#include <charconv>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace nelvo::brisko {

namespace {

// Conversion failures are reported at the attribute's own conversion, whatever
// template or caller led there.
[[noreturn]] void conversion_failed(int line, const char* function, const char* message)
{
    throw_domain_error(SourceLocation{__FILE__, line, function}, message);
}

// Compares characters directly: the answer does not depend on the locale, and a negative char is
// harmless, which std::isdigit does not promise.
bool is_digit(char ch)
{
    return ch >= '0' && ch <= '9';
}

// Whole-text integer parse: an optional sign, then decimal digits only.
template <class T>
bool parse_integer(std::string_view text, T& out)
{
    // std::from_chars takes no leading plus, so it is stripped here. A minus right after it must
    // then be refused, or "+-5" would read as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-')
            return false;
    }
    // Catches both "" and a lone "+", and must come before the front() below, which is undefined
    // on an empty view.
    if (text.empty())
        return false;
    if (std::is_unsigned_v<T> && text.front() == '-')
        return false;
    const char* end = text.data() + text.size();
    auto [ptr, error] = std::from_chars(text.data(), end, out, 10);
    // Both tests are needed: "12px" converts without error but stops at the "p", while a number
    // too large for T consumes all its digits and reports an error.
    return error == std::errc() && ptr == end;
}

// A decimal number: [+-] digits [. digits] [e [+-] digits], with at least one
// digit before the exponent; nothing else.
bool is_decimal_number(std::string_view text)
{
    std::size_t i = 0, n = text.size();
    if (i < n && (text[i] == '+' || text[i] == '-'))
        ++i;
    // Digits on both sides of the point share one count, so "5." and ".5" pass while "." and "-"
    // fail.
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
        // Refuses "1e" and "1e+", where the exponent has no digits.
        if (exponent_digits == 0)
            return false;
    }
    return i == n;
}

// The grammar check comes first because std::from_chars alone would accept "inf" and "nan". It
// also guarantees a non-empty text with at most one sign, so front() is valid and no "+-" test is
// needed. A value beyond float's range, such as "1e99", passes the grammar and fails in the
// conversion.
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

// What parse reads from text, or the conversion failure reported from line
// of function.
template <class T, class Parse>
T parsed(std::string_view text, Parse parse, int line, const char* function, const char* message)
{
    T value = 0;
    // conversion_failed does not return, so the initial zero never passes for a value that was
    // read.
    if (!parse(text, value))
        conversion_failed(line, function, message);
    return value;
}

// The match is exact and case-sensitive: "True" and " 1" are refused, and out is then left as it
// was.
bool is_bool_text(std::string_view text, bool& out)
{
    if (text == "true" || text == "1")
        out = true;
    else if (text == "false" || text == "0")
        out = false;
    else
        return false;
    return true;
}

} // namespace

// This and the three specializations below use the same readers as the conversion operators, so a
// true answer means the matching operator will not throw for the same text.
template <>
bool ConfigAttribute::converts_to<bool>() const
{
    bool value = false;
    return is_bool_text(m_text, value);
}

template <>
bool ConfigAttribute::converts_to<int>() const
{
    int value = 0;
    return parse_integer(m_text, value);
}

template <>
bool ConfigAttribute::converts_to<unsigned int>() const
{
    unsigned int value = 0;
    return parse_integer(m_text, value);
}

template <>
bool ConfigAttribute::converts_to<float>() const
{
    float value = 0;
    return parse_float(m_text, value);
}

// Needs no return after the failure call, which is declared noreturn.
ConfigAttribute::operator bool() const
{
    bool value = false;
    if (is_bool_text(m_text, value))
        return value;
    conversion_failed(__LINE__, "nelvo::brisko::ConfigAttribute::operator`bool'",
                      "Cannot convert value to bool");
}

ConfigAttribute::operator int() const
{
    // __LINE__ is expanded here and handed down, so the report points at this operator and not at
    // the shared helper.
    return parsed<int>(m_text, parse_integer<int>, __LINE__, "nelvo::brisko::ConfigAttribute::operator`int'",
                       "Cannot convert value to Int");
}

ConfigAttribute::operator unsigned int() const
{
    return parsed<unsigned int>(m_text, parse_integer<unsigned int>, __LINE__, "nelvo::brisko::ConfigAttribute::operator`unsigned int'",
                       "Cannot convert value to UInt");
}

ConfigAttribute::operator float() const
{
    return parsed<float>(m_text, parse_float, __LINE__, "nelvo::brisko::ConfigAttribute::operator`float'",
                       "Cannot convert value to float");
}

// Writes words where lexical_text(bool) writes digits; is_bool_text reads both forms back.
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

// Seven digits are fewer than some floats need: 16777216 is stored as "1.677722e+07" and reads
// back as 16777220.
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

// Without this overload a string literal would pick the bool assignment, since pointer to bool is
// a built-in conversion and ranks above building a std::string. Null is stored as an empty text.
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
    // The longest results, such as "-1.234567e-38", take 13 characters and fit easily.
    // std::to_chars writes no terminating zero, so the string must be built from the returned end.
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      std::chars_format::general, 7);
    if (error != std::errc())
        conversion_failed(__LINE__, "nelvo::brisko::ConfigAttribute::operator`='",
                          "Cannot convert value to string");
    return std::string(buffer, end);
}

} // namespace nelvo::brisko
