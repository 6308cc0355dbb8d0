/*
 * Expands named entities in one left-to-right pass, copying the plain stretches between them and
 * looking each name up in a small fixed table.
 */
#include "engine/xml/xml_entities.h"

namespace Vivra {

namespace {

char16_t EntityCharacter(std::u16string_view name)
{
    struct Entity {
        std::u16string_view name;
        char16_t character;
    };
    static constexpr Entity entities[] = {
        {u"lt", u'<'},    {u"amp", u'&'},   {u"gt", u'>'},   {u"quot", u'"'},
        {u"apos", u'\''}, {u"nbsp", u' '},  {u"cr", u'\n'},
    };
    for (const Entity& entity : entities)
        if (entity.name == name)
            return entity.character;
    return u'&';
}

} // namespace

std::u16string DecodeXmlEntities(std::u16string_view text)
{
    std::u16string out;
    // A reference takes at least two characters and gives one, so the result never outgrows this.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t amp = text.find(u'&', i);
        if (amp == std::u16string_view::npos)
            break;
        out.append(text.substr(i, amp - i));
        // The name runs to the next ';' however far: "a & b; c" looks up " b" and becomes "a & c".
        std::size_t semicolon = text.find(u';', amp + 1);
        if (semicolon == std::u16string_view::npos) {
            // No ';' after this '&' means none after any later one either:
            // the rest is copied as it stands.
            i = amp;
            break;
        }
        out += EntityCharacter(text.substr(amp + 1, semicolon - amp - 1));
        // Output is not scanned again: "&amp;lt;" gives "&lt;".
        i = semicolon + 1;
    }
    // When i equals the size, substr gives an empty view and does not throw.
    out.append(text.substr(i));
    return out;
}

} // namespace Vivra
