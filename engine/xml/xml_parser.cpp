// The XML parser's records: the rules that turn characters into start
// tags, end tags, character data and instructions, with one-pass readings of
// the common forms.
#include "engine/xml/xml_parser.h"

#include "engine/pak/pak_base.h"
#include "engine/util/XmlEntities.h"

#include <algorithm>
#include <locale.h>
#include <utility>
#include <wctype.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Vivra {

namespace {

// Tab, line feed, vertical tab, form feed, carriage return and space.
inline bool IsSpace(char16_t ch)
{
    return ch == u' ' || (ch >= 0x09 && ch <= 0x0D);
}

// A processing instruction's text starts at the first space by the C
// library's wide classification, in the C locale whatever the process chose.
bool IsWideSpace(char16_t ch)
{
    static const locale_t cLocale = newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
    if (!cLocale)
        return IsSpace(ch);
    return iswspace_l(static_cast<wint_t>(ch), cLocale) != 0;
}

bool SameText(const std::u16string& text, const char16_t* other, std::size_t length)
{
    return text.size() == length && std::char_traits<char16_t>::compare(text.data(), other, length) == 0;
}

void DecodeEntities(std::u16string& text)
{
    text.resize(DecodeXmlEntitiesInPlace(text.data(), text.size()));
}

// Character data this long or shorter never grows its buffer.
constexpr std::size_t kTextSize = 1024;
// Spare attribute nodes kept from one record to the next.
constexpr std::size_t kMaxSpareAttributes = 64;

// Which characters end a run that is taken at once, per kind of run. Every
// character from 0x80 up is plain in all of them.
enum : unsigned char {
    // Character data outside quotes: quotes, brackets, entities, whitespace
    // and control characters.
    kStopText = 1,
    // Inside quotes: the closing quote, line feeds (counted), entities.
    kStopQuoted = 2,
    // Tags outside quotes: as character data, and '='.
    kStopTag = 4,
    // Comments and instructions: '>' and line feeds.
    kStopMarkup = 8,
};

constexpr unsigned char StopClass(unsigned ch)
{
    unsigned char stops = 0;
    if (ch < 0x20 || ch == u' ' || ch == u'"' || ch == u'<' || ch == u'>' || ch == u'&')
        stops |= kStopText | kStopTag;
    if (ch == u'=')
        stops |= kStopTag;
    if (ch == u'"' || ch == u'\n' || ch == u'&')
        stops |= kStopQuoted;
    if (ch == u'>' || ch == u'\n')
        stops |= kStopMarkup;
    return stops;
}

struct StopTable {
    unsigned char stops[0x80];
    constexpr StopTable() : stops()
    {
        for (unsigned ch = 0; ch < 0x80; ++ch)
            stops[ch] = StopClass(ch);
    }
};
constexpr StopTable kStops;

inline bool Stops(char16_t ch, unsigned mask)
{
    return ch < 0x80 && (kStops.stops[ch] & mask) != 0;
}

#if defined(__SSE2__)
// Copies character data eight characters at a time while it needs no
// rewriting: no character the rules look at but single spaces between
// others. Answers where the copy ended; the character there (or the space
// before it) is left to the caller. The last output character must not be
// whitespace. Writes eight units at out whatever it copies.
inline const char16_t* CopyPlainText(const char16_t* p, const char16_t* end, char16_t*& outRef)
{
    char16_t* out = outRef;
    const __m128i space = _mm_set1_epi16(u' ');
    while (end - p >= 9) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i control = _mm_cmpeq_epi16(_mm_subs_epu16(chars, _mm_set1_epi16(0x1F)), _mm_setzero_si128());
        const __m128i marks = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi16(chars, _mm_set1_epi16(u'"')), _mm_cmpeq_epi16(chars, _mm_set1_epi16(u'&'))),
            _mm_or_si128(_mm_cmpeq_epi16(chars, _mm_set1_epi16(u'<')), _mm_cmpeq_epi16(chars, _mm_set1_epi16(u'>'))));
        const unsigned special = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(control, marks)));
        const unsigned spaces = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(chars, space)));
        // Two mask bits a character. A space is copied when the character
        // after it, the ninth for the last one, starts no run of whitespace
        // and is not otherwise special. The ninth is classified without a
        // branch, which mixed-script text would mispredict.
        const unsigned c = p[8];
        const unsigned ninth = (kStops.stops[c & 0x7F] & kStopText) & (0u - (c < 0x80)) ? 0xC000u : 0u;
        const unsigned after = ((special | spaces) >> 2) | ninth;
        const unsigned stop = special | (spaces & after);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), chars);
        if (stop != 0) {
            const unsigned copied = static_cast<unsigned>(__builtin_ctz(stop)) / 2;
            out += copied;
            p += copied;
            break;
        }
        out += 8;
        p += 8;
    }
    outRef = out;
    return p;
}
#endif

} // namespace

XMLParser::XMLParser() = default;

XMLParser::~XMLParser()
{
    CloseFile();
}

void XMLParser::CloseFile()
{
    if (m_file) {
        PakClose(m_file);
        m_file = nullptr;
    }
}

void XMLParser::Fail(std::u16string text)
{
    m_failed = true;
    m_errorText = std::move(text);
}

inline bool XMLParser::GetChar(char16_t& ch)
{
    if (m_pos == m_end && !Refill())
        return false;
    ch = m_chars[m_pos++];
    if (ch == u'\n')
        ++m_lineNumber;
    return true;
}

void XMLParser::TakeRun(std::u16string& target, unsigned stopMask)
{
    const char16_t* const base = m_chars.data();
    const char16_t* const start = base + m_pos;
    const char16_t* const end = base + m_end;
    const char16_t* p = start;
    while (p < end && !Stops(*p, stopMask))
        ++p;
    if (p != start) {
        target.append(start, p);
        m_pos = static_cast<std::size_t>(p - base);
    }
}

// ---------------------------------------------------------------------------
// Records

void XMLParser::BeginRecord(XMLItem& item)
{
    item.m_kind = XMLItem::KindNone;
    item.m_section = m_section;
    item.m_value.clear();
    item.m_instruction.clear();
    Attributes& attributes = item.m_attributes;
    if (!attributes.empty()) {
        SpareParkedAttributes();
        attributes.swap(m_parkedAttributes);
    }
    m_key.clear();
    m_attributeValue.clear();
    m_keyHasEntity = m_attributeValueHasEntity = m_valueHasEntity = false;
}

void XMLParser::SpareParkedAttributes()
{
    Attributes& parked = m_parkedAttributes;
    if (m_spareAttributes.size() + parked.size() > kMaxSpareAttributes)
        parked.clear();
    while (!parked.empty())
        m_spareAttributes.push_back(parked.extract(parked.begin()));
}

std::u16string& XMLParser::AddAttribute(XMLItem& item)
{
    if (m_keyHasEntity)
        DecodeEntities(m_key);
    std::u16string& stored = StoreAttribute(item, m_key.data(), m_key.size(), m_attributeValue.data(),
                                            m_attributeValue.size(), m_attributeValueHasEntity);
    m_key.clear();
    m_attributeValue.clear();
    m_keyHasEntity = m_attributeValueHasEntity = false;
    return stored;
}

std::u16string& XMLParser::StoreAttribute(XMLItem& item, const char16_t* name, std::size_t nameLength,
                                          const char16_t* value, std::size_t valueLength, bool valueHasEntity)
{
    Attributes& attributes = item.m_attributes;
    SpareParkedAttributes();
    if (m_spareAttributes.empty()) {
        std::u16string& stored = attributes[std::u16string(name, nameLength)];
        stored.assign(value, valueLength);
        if (valueHasEntity)
            DecodeEntities(stored);
        return stored;
    }
    Attributes::node_type node = std::move(m_spareAttributes.back());
    m_spareAttributes.pop_back();
    node.key().assign(name, nameLength);
    node.mapped().assign(value, valueLength);
    if (valueHasEntity)
        DecodeEntities(node.mapped());
    auto result = attributes.insert(std::move(node));
    if (!result.inserted) {
        // Of two attributes with one name the later one stays.
        result.position->second.swap(result.node.mapped());
        m_spareAttributes.push_back(std::move(result.node));
    }
    return result.position->second;
}

XMLParser::Step XMLParser::EndOfInput(bool inElement)
{
    if (m_readError)
        Fail(u"Illegal Character");
    if (inElement)
        Fail(u"Unexpected End of File");
    return Step::Stopped;
}

XMLParser::Step XMLParser::ReadBetween(XMLItem& item)
{
    char16_t c;
    for (;;) {
        if (!GetChar(c))
            return EndOfInput(false);
        if (IsSpace(c))
            continue;
        if (c == u'<') {
            item.m_kind = XMLItem::KindStart;
            return Step::Switched;
        }
        if (c == u'>') {
            Fail(u"Unexpected '>'");
            return Step::Stopped;
        }
        if (c < 0x20) {
            Fail(u"Illegal Character");
            return Step::Stopped;
        }
        item.m_kind = XMLItem::KindText;
        if (m_text.empty())
            m_text.resize(kTextSize);
        m_text[0] = c;
        return ReadText(item, c == u'"');
    }
}

// Character data: runs of whitespace become one space, none at either end;
// inside quotes everything is data, kept as it stands.
XMLParser::Step XMLParser::ReadText(XMLItem& item, bool inQuote)
{
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    std::size_t length = 1;
    std::size_t firstEntity = m_text[0] == u'&' ? 0 : none;
    bool hasSpace = false;
    for (;;) {
        if (m_pos == m_end && !Refill())
            return EndOfInput(true);
        // Each character read gives at most one, and a space may be pending:
        // a pass reads no more characters than the buffer has room for.
        if (m_text.size() < length + 65)
            m_text.resize(std::max(m_text.size() * 2, length + 65));
        const std::size_t room = m_text.size() - length - 1;
        const char16_t* const base = m_chars.data();
        const char16_t* p = base + m_pos;
        const char16_t* const end = p + std::min(m_end - m_pos, room);
        char16_t* const text = m_text.data();
        char16_t* out = text + length;
        bool finished = false;
        while (p < end) {
#if defined(__SSE2__)
            if (!inQuote && !hasSpace)
                p = CopyPlainText(p, end, out);
            if (p == end)
                break;
#endif
            char16_t c = *p;
            if (inQuote) {
                if (c == u'"')
                    inQuote = false;
                else if (c == u'\n')
                    ++m_lineNumber;
                else if (c == u'&' && firstEntity == none)
                    firstEntity = static_cast<std::size_t>(out - text);
                *out++ = c;
                ++p;
                continue;
            }
            if (!Stops(c, kStopText)) {
                if (hasSpace) {
                    *out++ = u' ';
                    hasSpace = false;
                }
                do {
                    *out++ = c;
                    ++p;
                } while (p < end && !Stops(c = *p, kStopText));
                continue;
            }
            if (IsSpace(c)) {
                if (c == u'\n')
                    ++m_lineNumber;
                hasSpace = true;
                ++p;
                continue;
            }
            if (c == u'<') {
                // Left for the next record.
                finished = true;
                break;
            }
            if (c == u'"' || c == u'&') {
                if (hasSpace) {
                    *out++ = u' ';
                    hasSpace = false;
                }
                if (c == u'"')
                    inQuote = true;
                else if (firstEntity == none)
                    firstEntity = static_cast<std::size_t>(out - text);
                *out++ = c;
                ++p;
                continue;
            }
            m_pos = static_cast<std::size_t>(p + 1 - base);
            Fail(c == u'>' ? u"Unexpected '>'" : u"Illegal Character");
            return Step::Stopped;
        }
        m_pos = static_cast<std::size_t>(p - base);
        length = static_cast<std::size_t>(out - text);
        if (finished)
            break;
    }
    if (firstEntity != none)
        length = firstEntity + DecodeXmlEntitiesInPlace(m_text.data() + firstEntity, length - firstEntity);
    item.m_value.assign(m_text.data(), length);
    return Step::Finished;
}

// The common start tag in one pass over the decoded chunk:
//   name (whitespace key whitespace? '=' whitespace? "value")* whitespace? ('>' | "/>")
// with no entity in the name or the keys. Anything else (a tag that runs past
// the chunk, a comment, a key without a value, a value without quotes...)
// answers false with nothing read, and the tag is read character by
// character. The records come out the same either way. A tag read in one
// pass sets step to how it ended: a tag may fail the document.
bool XMLParser::ReadPlainStartTag(XMLItem& item, Step& step)
{
    struct Attribute {
        const char16_t* name;
        const char16_t* nameEnd;
        const char16_t* value;
        const char16_t* valueEnd;
        bool hasEntity;
    };
    constexpr int kMaxAttributes = 32;
    Attribute attributes[kMaxAttributes];
    int count = 0;
    int lines = 0;

    const char16_t* const base = m_chars.data();
    const char16_t* const end = base + m_end;
    const char16_t* p = base + m_pos;
    if (p == end || Stops(*p, kStopTag) || *p == u'/' || *p == u'?' || *p == u'!')
        return false;
    const char16_t* const name = p;
    while (p < end && !Stops(*p, kStopTag))
        ++p;
    const char16_t* const nameEnd = p;

    // How the tag ends: at '>' the last value loses a final '/' and makes the
    // element empty; "/>" makes it empty as it stands.
    bool slashEnd = false;
    bool afterValue = false;
    for (;;) {
        const char16_t* const spaceStart = p;
        while (p < end && IsSpace(*p))
            lines += *p++ == u'\n';
        if (p == end)
            return false;
        const bool spaced = p != spaceStart;
        if (*p == u'>') {
            ++p;
            break;
        }
        if (*p == u'/' && p + 1 < end && p[1] == u'>' && (spaced || afterValue)) {
            slashEnd = true;
            p += 2;
            break;
        }
        if (!spaced || *p == u'/' || Stops(*p, kStopTag) || count == kMaxAttributes)
            return false;
        Attribute& attribute = attributes[count++];
        attribute.name = p;
        while (p < end && !Stops(*p, kStopTag))
            ++p;
        attribute.nameEnd = p;
        while (p < end && IsSpace(*p))
            lines += *p++ == u'\n';
        if (p == end || *p != u'=')
            return false;
        ++p;
        while (p < end && IsSpace(*p))
            lines += *p++ == u'\n';
        if (p == end || *p != u'"')
            return false;
        attribute.value = ++p;
        attribute.hasEntity = false;
        while (p < end && *p != u'"') {
            lines += *p == u'\n';
            attribute.hasEntity |= *p == u'&';
            ++p;
        }
        if (p == end)
            return false;
        attribute.valueEnd = p++;
        afterValue = true;
        if (p < end && !IsSpace(*p) && *p != u'>' && *p != u'/')
            return false;
    }

    m_pos = static_cast<std::size_t>(p - base);
    m_lineNumber += lines;
    item.m_value.assign(name, nameEnd);
    bool empty = slashEnd;

    // The same names as the last record with attributes, each once: those
    // nodes come back as they are and only their values are set. The names
    // usually come in the same order as last time, so that order is tried
    // first.
    Attributes& parked = m_parkedAttributes;
    if (count > 0 && parked.size() == static_cast<std::size_t>(count)) {
        Attributes::value_type* nodes[kMaxAttributes];
        int k = 0;
        for (Attributes::value_type& entry : parked)
            nodes[k++] = &entry;
        unsigned char order[kMaxAttributes];
        const std::size_t known = m_attributeOrder.size();
        int i = 0;
        for (; i < count; ++i) {
            const Attribute& a = attributes[i];
            const std::size_t length = static_cast<std::size_t>(a.nameEnd - a.name);
            int j = static_cast<std::size_t>(i) < known ? m_attributeOrder[i] : 0;
            if (j >= count || !SameText(nodes[j]->first, a.name, length)) {
                for (j = 0; j < count && !SameText(nodes[j]->first, a.name, length); ++j) {
                }
                if (j == count)
                    break;
            }
            if (std::find(order, order + i, j) != order + i)
                break;
            order[i] = static_cast<unsigned char>(j);
        }
        if (i == count) {
            m_attributeOrder.assign(order, order + count);
            for (i = 0; i < count; ++i) {
                std::u16string& stored = nodes[order[i]]->second;
                stored.assign(attributes[i].value, attributes[i].valueEnd);
                if (attributes[i].hasEntity)
                    DecodeEntities(stored);
            }
            std::u16string& last = nodes[order[count - 1]]->second;
            if (!slashEnd && !last.empty() && last.back() == u'/') {
                last.pop_back();
                empty = true;
            }
            item.m_attributes.swap(parked);
            step = FinishStartTag(item, empty, true) ? Step::Finished : Step::Stopped;
            return true;
        }
    }

    m_attributeOrder.clear();
    for (int i = 0; i < count; ++i) {
        const Attribute& a = attributes[i];
        std::u16string& stored = StoreAttribute(item, a.name, static_cast<std::size_t>(a.nameEnd - a.name), a.value,
                                                static_cast<std::size_t>(a.valueEnd - a.value), a.hasEntity);
        if (i == count - 1 && !slashEnd && !stored.empty() && stored.back() == u'/') {
            stored.pop_back();
            empty = true;
        }
    }
    if (count == 0 && !slashEnd && !item.m_value.empty() && item.m_value.back() == u'/') {
        item.m_value.pop_back();
        empty = true;
    }
    step = FinishStartTag(item, empty, true) ? Step::Finished : Step::Stopped;
    return true;
}

bool XMLParser::FinishStartTag(XMLItem& item, bool empty, bool nameIsPlain)
{
    const std::size_t separator = m_section.empty() ? 0 : 1;
    if (m_section.size() + separator + item.m_value.size() > kMaxSectionLength) {
        Fail(u"Elements Nested Too Deeply");
        return false;
    }
    // The next call answers the end tag. A name with nothing in it that the
    // rules look at reads back as itself, so it need not be read back.
    if (empty && nameIsPlain) {
        m_endTagDue = true;
        m_endTagLength = item.m_value.size();
    } else if (empty) {
        PushEndTag(item.m_value);
        m_key.clear();
    }
    // The section holds names as written, before their entities are decoded.
    if (separator != 0)
        m_section += u'/';
    m_section += item.m_value;
    return true;
}

XMLParser::Step XMLParser::ReadStartTag(XMLItem& item)
{
    Step step;
    if (ReadPlainStartTag(item, step))
        return step;
    std::u16string& value = item.m_value;
    bool hasSpace = false;
    bool inQuote = false;
    bool gotEndQuote = false;
    bool doingAttribute = false;
    bool inAttributeValue = false;
    char16_t c;
    for (;;) {
        if (!GetChar(c))
            return EndOfInput(true);
        if (c == u'"') {
            // Quotes only delimit in tags.
            inQuote = !inQuote;
            if (!inQuote)
                gotEndQuote = true;
            continue;
        }
        if (!inQuote) {
            if (c == u'<') {
                Fail(u"Unexpected '<'");
                return Step::Stopped;
            }
            if (c == u'>')
                return CloseStartTag(item);
            if (value.empty() && (c == u'/' || c == u'?')) {
                item.m_kind = c == u'/' ? XMLItem::KindEnd : XMLItem::KindInstruction;
                return Step::Switched;
            }
            if (IsSpace(c)) {
                if (!value.empty())
                    hasSpace = true;
                // A comment needs whitespace after its "<!--".
                if (value.size() == 3 && value == u"!--") {
                    item.m_kind = XMLItem::KindComment;
                    return Step::Switched;
                }
                continue;
            }
            if (c < 0x20) {
                Fail(u"Illegal Character");
                return Step::Stopped;
            }
        }

        // An '=' inside quotes is part of the name or value.
        const bool equals = c == u'=' && !inQuote;
        if (hasSpace) {
            if (!doingAttribute) {
                doingAttribute = true;
                inAttributeValue = false;
            } else if (!inAttributeValue) {
                if (!equals)
                    AddAttribute(item);
            } else if (!m_attributeValue.empty() || gotEndQuote) {
                AddAttribute(item);
                inAttributeValue = false;
            }
            hasSpace = false;
        }
        std::u16string* target = &value;
        bool* hasEntity = &m_valueHasEntity;
        if (doingAttribute) {
            if (equals) {
                inAttributeValue = true;
                gotEndQuote = false;
                continue;
            }
            target = inAttributeValue ? &m_attributeValue : &m_key;
            hasEntity = inAttributeValue ? &m_attributeValueHasEntity : &m_keyHasEntity;
        }
        *target += c;
        if (c == u'&')
            *hasEntity = true;
        // What follows up to the next character the rules look at goes to the
        // same text: once a name has begun, '/' and '?' are ordinary.
        TakeRun(*target, inQuote ? kStopQuoted : kStopTag);
    }
}

XMLParser::Step XMLParser::CloseStartTag(XMLItem& item)
{
    std::u16string& value = item.m_value;
    bool empty = false;
    if (m_key.size() == 1 && m_key[0] == u'/') {
        empty = true;
    } else if (!m_key.empty()) {
        std::u16string& stored = AddAttribute(item);
        // A last attribute directly before "/>" took the slash into its
        // value. It is decoded once only: a second decoding would turn an
        // escaped "&amp;" into an entity.
        if (!stored.empty() && stored.back() == u'/') {
            stored.pop_back();
            empty = true;
        }
    } else if (!value.empty() && value.back() == u'/') {
        value.pop_back();
        empty = true;
    }
    return FinishStartTag(item, empty, false) ? Step::Finished : Step::Stopped;
}

XMLParser::Step XMLParser::ReadEndTag(XMLItem& item)
{
    std::u16string& value = item.m_value;
    {
        // A plain name directly followed by '>', whole in the chunk.
        const char16_t* const base = m_chars.data();
        const char16_t* const start = base + m_pos;
        const char16_t* const end = base + m_end;
        const char16_t* p = start;
        while (p < end && !Stops(*p, kStopTag))
            ++p;
        if (p != start && p < end && *p == u'>') {
            value.assign(start, p);
            m_pos = static_cast<std::size_t>(p + 1 - base);
            return CloseEndTag(item);
        }
    }
    bool hasSpace = false;
    bool inQuote = false;
    char16_t c;
    for (;;) {
        if (!GetChar(c))
            return EndOfInput(true);
        if (c == u'"') {
            inQuote = !inQuote;
            continue;
        }
        if (!inQuote) {
            if (c == u'<') {
                Fail(u"Unexpected '<'");
                return Step::Stopped;
            }
            if (c == u'>')
                break;
            if (IsSpace(c)) {
                if (!value.empty())
                    hasSpace = true;
                continue;
            }
            if (c < 0x20) {
                Fail(u"Illegal Character");
                return Step::Stopped;
            }
        }
        if (hasSpace) {
            value += u' ';
            hasSpace = false;
        }
        value += c;
        if (c == u'&')
            m_valueHasEntity = true;
        TakeRun(value, inQuote ? kStopQuoted : kStopTag);
    }
    return CloseEndTag(item);
}

XMLParser::Step XMLParser::CloseEndTag(XMLItem& item)
{
    const std::u16string& value = item.m_value;
    const std::size_t slash = m_section.rfind(u'/');
    if (slash == std::u16string::npos && m_section.empty()) {
        Fail(u"Unexpected End");
        return Step::Stopped;
    }
    const std::size_t open = slash == std::u16string::npos ? 0 : slash + 1;
    if (m_section.compare(open, std::u16string::npos, value) != 0) {
        Fail(u"End '" + value + u"' Doesn't Match Start '" + m_section.substr(open) + u"'");
        return Step::Stopped;
    }
    m_section.resize(slash == std::u16string::npos ? 0 : slash);
    return Step::Finished;
}

// <?target rest?>: the target runs up to the first wide space; quotes and
// brackets mean nothing here.
XMLParser::Step XMLParser::ReadInstruction(XMLItem& item)
{
    std::u16string& value = item.m_value;
    std::u16string& instruction = item.m_instruction;
    char16_t c;
    for (;;) {
        if (!GetChar(c))
            return EndOfInput(true);
        const bool toInstruction = !instruction.empty() || IsWideSpace(c);
        std::u16string& text = toInstruction ? instruction : value;
        text += c;
        if (!toInstruction && c == u'&')
            m_valueHasEntity = true;
        const std::size_t n = text.size();
        if (c == u'>' && n >= 2 && text[n - 2] == u'?') {
            text.resize(n - 2);
            return Step::Finished;
        }
        if (toInstruction)
            TakeRun(instruction, kStopMarkup);
    }
}

XMLParser::Step XMLParser::ReadComment(XMLItem& item)
{
    std::u16string& text = item.m_instruction;
    char16_t c;
    for (;;) {
        if (!GetChar(c))
            return EndOfInput(true);
        text += c;
        const std::size_t n = text.size();
        if (c == u'>' && n >= 3 && text[n - 2] == u'-' && text[n - 3] == u'-') {
            text.resize(n - 3);
            return Step::Finished;
        }
        TakeRun(text, kStopMarkup);
    }
}

bool XMLParser::NextElement(XMLItem& item)
{
    if (m_endTagDue) {
        m_endTagDue = false;
        BeginRecord(item);
        item.m_kind = XMLItem::KindEnd;
        item.m_value.assign(m_section, m_section.size() - m_endTagLength, m_endTagLength);
        return CloseEndTag(item) == Step::Finished;
    }
    for (;;) {
        BeginRecord(item);
        Step step = ReadBetween(item);
        while (step == Step::Switched) {
            switch (item.m_kind) {
            case XMLItem::KindStart:
                step = ReadStartTag(item);
                break;
            case XMLItem::KindEnd:
                step = ReadEndTag(item);
                break;
            case XMLItem::KindInstruction:
                step = ReadInstruction(item);
                break;
            default:
                step = ReadComment(item);
                break;
            }
        }
        if (step == Step::Stopped)
            return false;
        if (m_valueHasEntity)
            DecodeEntities(item.m_value);
        if (item.m_kind != XMLItem::KindComment)
            return true;
    }
}

} // namespace Vivra
