// The named XML entities and their decoding.
#include "engine/util/XmlEntities.h"

namespace Vivra {

namespace {

// The comparison is exact, so "&LT;" and "&;" both fall through to the final '&'.
char16_t EntityCharacter(std::u16string_view name)
{
    struct Entity {
        std::u16string_view name;
        char16_t character;
    };
    static constexpr Entity kEntities[] = {
        {u"lt", u'<'},    {u"amp", u'&'},  {u"gt", u'>'}, {u"quot", u'"'},
        {u"apos", u'\''}, {u"nbsp", u' '}, {u"cr", u'\n'},
    };
    for (const Entity& entity : kEntities)
        if (entity.name == name)
            return entity.character;
    return u'&';
}

} // namespace

std::u16string DecodeXmlEntities(std::u16string_view text)
{
    std::u16string result(text);
    result.resize(DecodeXmlEntitiesInPlace(result.data(), result.size()));
    return result;
}

// Writing over the input works because out never passes i: an entity takes at least two units,
// "&;", and leaves one. For "a&lt;b", out goes 1, 2, 3 while i goes 1, 5, 6, and the answer is 3.
std::size_t DecodeXmlEntitiesInPlace(char16_t* text, std::size_t length)
{
    std::size_t out = 0;
    std::size_t i = 0;
    while (i < length) {
        const char16_t ch = text[i];
        if (ch != u'&') {
            text[out++] = ch;
            ++i;
            continue;
        }
        // Whatever stands before the next ';' counts as the name, spaces included, so "a & b; c"
        // becomes "a & c".
        std::size_t end = i + 1;
        while (end < length && text[end] != u';')
            ++end;
        if (end == length) {
            // No ';' follows, so no later '&' can start an entity either.
            while (i < length)
                text[out++] = text[i++];
            break;
        }
        text[out++] = EntityCharacter(std::u16string_view(text + i + 1, end - i - 1));
        i = end + 1;
    }
    return out;
}

} // namespace Vivra
