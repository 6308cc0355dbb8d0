// The values a reload reads after "M(": string, integer and floating-point
// literals, each followed by ')'.
#ifdef VIVRA_DEVELOPER_TOOLS

#include "engine/devtools/ModVal.h"
#include "nelvo/hex_digit.h"

#include <cctype>
#include <charconv>

namespace Vivra {

namespace {

// isalpha needs the unsigned value, as a negative char is undefined for it.
bool IsNameLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

std::map<std::string, int32_t>& GetModValNameTable()
{
    static std::map<std::string, int32_t> names;
    return names;
}

// Reads up to the closing quote and resolves four escapes: the characters "a\tb" give a, a tab and
// b. Another escape, or a text that ends before the quote, fails.
bool ParseModValString(const char* text, std::string& out)
{
    out.clear();
    if (*text != '"')
        return false;
    for (const char* p = text + 1;; ++p) {
        if (*p == '\0')
            return false;
        if (*p == '"')
            return true;  // what follows is not checked
        if (*p != '\\') {
            out += *p;
            continue;
        }
        // If the text ends right after the backslash, the default case returns before p can pass
        // the terminator.
        ++p;
        switch (*p) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        default: out.clear(); return false;
        }
    }
}

bool ParseModValInt(const char* text, int32_t& out)
{
    out = 0;
    if (IsNameLetter(*text) || *text == '_') {
        const char* end = text;
        while (IsNameLetter(*end) || IsDigit(*end) || *end == '_')
            ++end;
        const auto& names = GetModValNameTable();
        auto found = names.find(std::string(text, end));
        // Names are looked up whole, so one that merely begins like a known name is not found.
        if (found != names.end()) {
            out = found->second;
            return true;
        }
        return false;  // a name is no number
    }
    const char* p = text;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    // Values outside 32 bits fail: hexadecimal up to 0xFFFFFFFF (read as 32
    // bits), decimal within the signed range.
    int64_t value = 0;
    bool hex = false;
    for (; *p != ')'; ++p) {
        // Accepts the 'x' only as the second character: "0x1F)" switches to hexadecimal and gives
        // 31.
        if (p - text == 1 && (*p == 'x' || *p == 'X') && value == 0 && !hex) {
            hex = true;
            continue;
        }
        const int digit = hex ? nelvo::hex_digit_value(*p) : (IsDigit(*p) ? *p - '0' : -1);
        if (digit < 0)
            return false;
        value = value * (hex ? 16 : 10) + digit;
        // Tested after every digit, so the 64-bit value cannot overflow however long the number
        // is. The decimal limit is one above the largest int32_t to let -2147483648 through; the
        // check after the sign refuses the positive 2147483648.
        if (value > (hex ? int64_t(0xFFFFFFFF) : int64_t(2147483648)))
            return false;
    }
    if (negative)
        value = -value;
    if (!hex && value > int64_t(2147483647))
        return false;
    // Passing through uint32_t keeps the bit pattern, so 0xFFFFFFFF becomes -1.
    out = int32_t(uint32_t(value));
    return true;
}

bool ParseModValDouble(const char* text, double& out)
{
    out = 0.0;
    const char* p = text;
    if (*p == '-')
        ++p;
    while (IsDigit(*p))
        ++p;
    if (*p == '.') {
        ++p;
        while (IsDigit(*p))
            ++p;
    }
    // The number ends before an 'f' suffix: "1.5f)" is read as "1.5". An exponent is not accepted,
    // since 'e' is not the ')' expected next.
    const char* end = p;
    if (*p == 'f')
        ++p;
    if (*p != ')')
        return false;
    // The digits read as the nearest double, whatever the locale.
    double value = 0.0;
    const std::from_chars_result read = std::from_chars(text, end, value);
    // Refuses text without digits, such as "-)", and values outside the range of double.
    if (read.ec != std::errc() || read.ptr != end)
        return false;
    out = value;
    return true;
}

} // namespace Vivra

#endif
