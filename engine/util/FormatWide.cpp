// The 16-bit printf-style formatter behind FormatTextW and OutputDebugTextW:
// each conversion is taken apart, numbers go through the C formatter, and
// texts and characters are placed with their width and precision.
#include "engine/util/FormatWide.h"

#include "engine/util/TextUtil.h"
#include "nelvo/codepage.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>

namespace Vivra {

namespace {

// Builds a wide result and never lets it grow past the formatting cap.
class WideOutput {
public:
    // The other members keep the length from passing kMaxFormattedLength. They subtract the
    // current length from that limit as std::size_t, so a text beyond it would make the remaining
    // room wrap round to a huge number.
    bool full() const { return m_text.size() >= kMaxFormattedLength; }
    void put(char16_t ch)
    {
        if (!full())
            m_text += ch;
    }
    void put(std::u16string_view text)
    {
        m_text.append(text.substr(0, kMaxFormattedLength - m_text.size()));
    }
    void pad(std::size_t count)
    {
        m_text.append(std::min(count, kMaxFormattedLength - m_text.size()), u' ');
    }
    // Narrow digits and signs from the C formatter: ASCII, widened as they are.
    void put_ascii(const std::string& text)
    {
        for (char ch : text)
            put(static_cast<char16_t>(static_cast<unsigned char>(ch)));
    }
    // Moves the text out, so it has to be the last call on the object, as it is on both return
    // paths of FormatWide.
    std::u16string take() { return std::move(m_text); }

private:
    std::u16string m_text;
};

constexpr int kWidthLimit = static_cast<int>(kMaxFormattedLength);

// One conversion of a 16-bit format, taken apart.
struct Conversion {
    std::string flags;
    // Left alignment is held twice: the '-' in flags reaches the C formatter through NarrowSpec,
    // while PutPadded looks only at this field. A change to one needs the other.
    bool left = false;
    // -1 stands for "not given" here and in precision. For precision this differs from 0, which
    // cuts a text to nothing.
    int width = -1;
    int precision = -1;
    std::string length;   // "", "hh", "h", "l", "ll", "L", "z", "j", "t", "I", "I32", "I64", "w"
    char type = 0;
};

// Writes the conversion back as a narrow format for CFormat, with the length chosen by the caller
// instead of the one that was parsed. Flags "-", width 8, precision 3, length "ll" and type 'd'
// give "%-8.3lld".
std::string NarrowSpec(const Conversion& c, const char* length, char type)
{
    std::string spec = "%" + c.flags;
    if (c.width >= 0)
        spec += std::to_string(c.width);
    if (c.precision >= 0)
        spec += "." + std::to_string(c.precision);
    spec += length;
    spec += type;
    return spec;
}

// Formats in two passes: the first only measures, the second writes into a buffer of the right
// size. T must be exactly the type that spec names, since snprintf cannot check it. A failed or
// empty conversion gives an empty text.
template <class T>
std::string CFormat(const std::string& spec, T value)
{
    int length = std::snprintf(nullptr, 0, spec.c_str(), value);
    if (length <= 0)
        return std::string();
    // A result longer than the cap is cut by snprintf itself, which writes at most size characters
    // and the terminator that the extra byte holds.
    std::size_t size = std::min(static_cast<std::size_t>(length), kMaxFormattedLength);
    std::string text(size + 1, '\0');
    std::snprintf(text.data(), text.size(), spec.c_str(), value);
    text.resize(size);
    return text;
}

// Places texts and characters, which bypass the C formatter. With width 5, "abc" gets two spaces
// in front, or behind when left is set. The '0' flag has no effect here, and a text longer than
// the width is not shortened.
void PutPadded(WideOutput& out, const Conversion& c, std::u16string_view text)
{
    std::size_t width = c.width > 0 ? static_cast<std::size_t>(c.width) : 0;
    std::size_t fill = width > text.size() ? width - text.size() : 0;
    if (!c.left)
        out.pad(fill);
    out.put(text);
    if (c.left)
        out.pad(fill);
}

// Characters of a zero-terminated text, at most precision of them (all when
// precision is negative).
template <typename Char>
std::size_t BoundedLength(const Char* text, int precision)
{
    std::size_t limit = precision >= 0 ? static_cast<std::size_t>(precision)
                                       : std::numeric_limits<std::size_t>::max();
    std::size_t n = 0;
    // The limit is tested before the character is read, so with a precision of 3 the text needs no
    // terminator within its first three characters.
    while (n < limit && text[n])
        ++n;
    return n;
}

// The view points into the caller's text and owns nothing. A null pointer gives the whole
// "(null)", whatever the precision.
std::u16string_view Bounded(const char16_t* text, int precision)
{
    if (!text)
        return u"(null)";
    return std::u16string_view(text, BoundedLength(text, precision));
}

// Precision counts the bytes of the narrow text, because the cut is made before widening.
std::u16string BoundedNarrow(const char* text, int precision)
{
    if (!text)
        return u"(null)";
    return nelvo::widen(std::string_view(text, BoundedLength(text, precision)));
}

bool IsLength(const std::string& length, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (length == name)
            return true;
    return false;
}

} // namespace

// Walks the format once and takes arguments from args in the order the conversions need them. Each
// conversion must read exactly the type its caller passed, or the ones after it read the wrong
// arguments. Ending the va_list is left to the caller, and a null format gives an empty text.
std::u16string FormatWide(const char16_t* format, va_list args)
{
    WideOutput out;
    if (!format)
        return out.take();
    const char16_t* p = format;
    // Once the output is full, the rest of the format is neither parsed nor given its arguments,
    // since nothing more could be shown.
    while (*p && !out.full()) {
        if (*p != u'%') {
            out.put(*p++);
            continue;
        }
        // start remembers the '%' so that an unknown conversion can be copied out whole.
        const char16_t* start = p++;
        if (*p == u'%') {
            out.put(u'%');
            ++p;
            continue;
        }
        Conversion c;
        // A leading 0 is taken here as a flag, so "%08x" gives the flag '0' and the width 8. The
        // casts lose nothing, as the five accepted characters are ASCII.
        while (*p == u'-' || *p == u'+' || *p == u' ' || *p == u'#' || *p == u'0') {
            if (*p == u'-')
                c.left = true;
            c.flags += static_cast<char>(*p++);
        }
        if (*p == u'*') {
            ++p;
            int width = va_arg(args, int);
            // A negative width from the arguments means left alignment with its absolute value: -6
            // acts like "%-6". The smallest int has no positive counterpart, so it becomes the
            // largest int and is cut by the cap below.
            if (width < 0) {
                c.left = true;
                c.flags += '-';
                width = width == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : -width;
            }
            c.width = width;
        } else {
            // The first digit lifts the width from -1 to 0, so "12" goes through 1 to 12. The
            // ceiling of 99999999 keeps the next multiplication by ten within an int.
            for (; *p >= u'0' && *p <= u'9'; ++p)
                c.width = std::min(std::max(c.width, 0) * 10 + (*p - u'0'), 99999999);
        }
        // Nothing wider than the whole result can show; the C formatter would
        // still spend its time on the padding.
        c.width = std::min(c.width, kWidthLimit);
        if (*p == u'.') {
            ++p;
            if (*p == u'*') {
                ++p;
                int precision = va_arg(args, int);
                // A negative precision from the arguments counts as none given.
                c.precision = precision >= 0 ? precision : -1;
            } else {
                // A dot without digits means precision 0, so "%.s" shows nothing.
                c.precision = 0;
                for (; *p >= u'0' && *p <= u'9'; ++p)
                    c.precision = std::min(c.precision * 10 + (*p - u'0'), 99999999);
            }
            c.precision = std::min(c.precision, kWidthLimit);
        }
        // Longer length marks are tried before their prefixes. Were a single 'I' or 'l' taken
        // first, the "64" or the second 'l' would be read as the conversion type.
        if (p[0] == u'I' && p[1] == u'6' && p[2] == u'4') {
            c.length = "I64";
            p += 3;
        } else if (p[0] == u'I' && p[1] == u'3' && p[2] == u'2') {
            c.length = "I32";
            p += 3;
        } else if ((p[0] == u'h' && p[1] == u'h') || (p[0] == u'l' && p[1] == u'l')) {
            c.length = std::string(2, static_cast<char>(p[0]));
            p += 2;
        } else if (*p == u'h' || *p == u'l' || *p == u'L' || *p == u'z' || *p == u'j' ||
                   *p == u't' || *p == u'I' || *p == u'w') {
            c.length = std::string(1, static_cast<char>(*p++));
        }
        // Characters outside ASCII must not be narrowed to a letter: U+0164 would otherwise become
        // 'd' and take an argument.
        c.type = *p < 0x80 ? static_cast<char>(*p) : 0;
        // A format may end inside a conversion. p then stays on the terminator, so the loop ends
        // instead of running past it.
        if (*p)
            ++p;

        switch (c.type) {
        case 'd':
        case 'i': {
            // The argument is read in its own size and then widened with its sign, so one "ll"
            // spec serves the signed lengths. The casts for "hh" and "h" drop the upper bits
            // first: 65535 under "%hd" prints as -1.
            long long value;
            if (IsLength(c.length, {"ll", "I64"}))
                value = va_arg(args, long long);
            else if (c.length == "l")
                value = va_arg(args, long);
            else if (IsLength(c.length, {"z", "t", "I"}))
                value = va_arg(args, std::ptrdiff_t);
            else if (c.length == "j")
                value = va_arg(args, std::intmax_t);
            else if (c.length == "hh")
                value = static_cast<signed char>(va_arg(args, int));
            else if (c.length == "h")
                value = static_cast<short>(va_arg(args, int));
            else
                value = va_arg(args, int);
            out.put_ascii(CFormat(NarrowSpec(c, "ll", c.type), value));
            break;
        }
        case 'u':
        case 'o':
        case 'x':
        case 'X': {
            // Widened without a sign, after the same narrowing for the short lengths: 0x1FF under
            // "%hhx" prints as ff.
            unsigned long long value;
            if (IsLength(c.length, {"ll", "I64"}))
                value = va_arg(args, unsigned long long);
            else if (c.length == "l")
                value = va_arg(args, unsigned long);
            else if (IsLength(c.length, {"z", "t", "I"}))
                value = va_arg(args, std::size_t);
            else if (c.length == "j")
                value = va_arg(args, std::uintmax_t);
            else if (c.length == "hh")
                value = static_cast<unsigned char>(va_arg(args, unsigned));
            else if (c.length == "h")
                value = static_cast<unsigned short>(va_arg(args, unsigned));
            else
                value = va_arg(args, unsigned);
            out.put_ascii(CFormat(NarrowSpec(c, "ll", c.type), value));
            break;
        }
        case 'e':
        case 'E':
        case 'f':
        case 'F':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            if (c.length == "L")
                out.put_ascii(CFormat(NarrowSpec(c, "L", c.type), va_arg(args, long double)));
            else
                out.put_ascii(CFormat(NarrowSpec(c, "", c.type), va_arg(args, double)));
            break;
        case 'p':
            out.put_ascii(CFormat(NarrowSpec(c, "", 'p'), va_arg(args, void*)));
            break;
        case 'c':
        case 'C': {
            unsigned value = va_arg(args, unsigned);
            char16_t ch;
            // The capital type, or the length "h", marks a narrow character or text, here and for
            // 's'. Otherwise the argument is 16-bit.
            if (c.type == 'C' || c.length == "h")
                ch = nelvo::cp1251_to_unicode(static_cast<unsigned char>(value));
            else
                ch = static_cast<char16_t>(value);
            // The view has an explicit length of 1, so a zero character is put into the result too
            // and does not end it.
            PutPadded(out, c, std::u16string_view(&ch, 1));
            break;
        }
        case 's':
        case 'S':
            if (c.type == 'S' || c.length == "h") {
                const char* text = va_arg(args, const char*);
                PutPadded(out, c, BoundedNarrow(text, c.precision));
            } else {
                const char16_t* text = va_arg(args, const char16_t*);
                PutPadded(out, c, Bounded(text, c.precision));
            }
            break;
        // The pointer is still taken from args so that the following conversions find their own
        // arguments. Nothing is written to it or to the output.
        case 'n':
            // Writing through a pointer taken from the argument list is never needed.
            (void)va_arg(args, void*);
            break;
        default:
            // Not a conversion: the text stands as it was written.
            out.put(std::u16string_view(start, static_cast<std::size_t>(p - start)));
            break;
        }
    }
    return out.take();
}

} // namespace Vivra
