// The named XML entities and their decoding.
#include "engine/util/XmlEntities.h"

namespace Vivra {

namespace {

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
    std::u16string result;
    result.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        char16_t ch = text[i];
        if (ch == u'&') {
            std::size_t end = text.find(u';', i + 1);
            if (end == std::u16string_view::npos) {
                // No ';' follows, so no later '&' can start an entity either.
                result.append(text.substr(i));
                break;
            }
            result += EntityCharacter(text.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        result += ch;
        ++i;
    }
    return result;
}

} // namespace Vivra
