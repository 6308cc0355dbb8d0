// Reading resource manifests into declarations. Numbers are read the way the
// C library's scanf reads them in the "C" locale, whatever the process
// locale: the decimal point is always '.'.
#include "engine/app/VivraAppBase.h"
#include "engine/imagelib/ImageLib.h"
#include "engine/resources/ResourceManager.h"
#include "engine/util/PathUtil.h"
#include "engine/util/TextUtil.h"
#include "engine/xml/xml_parser.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace Vivra {

namespace {

// The attribute's characters as bytes; a character beyond ASCII can be no
// part of a number and becomes '?'.
std::string AsciiOf(const std::u16string& text)
{
    std::string out;
    out.reserve(text.size());
    // A replaced character ends the number before it: the digits 12 followed by an accented letter
    // still read as 12.
    for (char16_t c : text)
        out += c < 0x80 ? char(c) : '?';
    return out;
}

bool IsCSpace(char c)
{
    // The set is spelled out because std::isspace would follow the process locale.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The result may be end itself, so callers compare before they read a character.
const char* SkipSpace(const char* p, const char* end)
{
    while (p != end && IsCSpace(*p))
        ++p;
    return p;
}

// "%d": white space, an optional sign, decimal digits; a value beyond 32 bits
// is held at the nearest limit. False when no digit follows.
bool ScanInt(const std::u16string& value, int32_t* out)
{
    // p and end point into this copy, so it has to outlive the whole scan.
    const std::string text = AsciiOf(value);
    const char* p = SkipSpace(text.data(), text.data() + text.size());
    const char* end = text.data() + text.size();
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    // *out is left alone here, so a caller that filled in a default beforehand keeps it.
    if (p == end || *p < '0' || *p > '9')
        return false;
    int64_t magnitude = 0;
    // Capping at every digit keeps the product far inside 64 bits however long the text is. The
    // cap is 2147483648, one above INT32_MAX, because that is the magnitude of INT32_MIN:
    // "-9999999999" ends as -2147483648.
    for (; p != end && *p >= '0' && *p <= '9'; ++p)
        magnitude = std::min<int64_t>(magnitude * 10 + (*p - '0'), int64_t(INT32_MAX) + 1);
    // A positive value loses the extra one again: "3000000000" is capped to 2147483648 above and
    // to 2147483647 here.
    const int64_t signedValue = negative ? -magnitude : std::min<int64_t>(magnitude, INT32_MAX);
    *out = int32_t(signedValue);
    return true;
}

// As ScanInt, 0 when the text holds no number.
int32_t ReadInt(const std::u16string& value)
{
    int32_t result = 0;
    return ScanInt(value, &result) ? result : 0;
}

// "%x": white space, an optional sign, an optional "0x", hexadecimal digits;
// a value beyond 32 bits is held at 0xFFFFFFFF. False when no digit follows.
bool ScanHex(const std::u16string& value, uint32_t* out)
{
    const std::string text = AsciiOf(value);
    const char* end = text.data() + text.size();
    const char* p = SkipSpace(text.data(), end);
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    // std::from_chars takes no "0x" in base 16, so it is skipped by hand, but only when a
    // hexadecimal digit follows. In "0xg" the 0 itself is the number and the scan stops at the x.
    if (end - p >= 3 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && std::isxdigit(static_cast<unsigned char>(p[2])))
        p += 2;
    uint64_t magnitude = 0;
    auto [stop, error] = std::from_chars(p, end, magnitude, 16);
    if (stop == p)
        return false;
    // Two cases meet here: more than 64 bits, where from_chars reports the range error and leaves
    // magnitude at 0, and a value such as 1FFFFFFFF that fits 64 bits but not 32. A minus sign
    // then wraps as unsigned arithmetic does, so "-1" gives 0xFFFFFFFF.
    if (error == std::errc::result_out_of_range || magnitude > UINT32_MAX)
        magnitude = UINT32_MAX;
    *out = negative ? uint32_t(0u - uint32_t(magnitude)) : uint32_t(magnitude);
    return true;
}

// "%lf": white space, then a decimal or exponent form with an optional sign.
bool ScanDouble(const std::u16string& value, double* out)
{
    const std::string text = AsciiOf(value);
    const char* end = text.data() + text.size();
    const char* p = SkipSpace(text.data(), end);
    // std::from_chars accepts a leading minus but no plus, so the plus is stepped over here.
    if (p != end && *p == '+')
        ++p;
    double result = 0.0;
    auto [stop, error] = std::from_chars(p, end, result);
    // Only a missing number fails, and *out then keeps its value. Characters after the number are
    // ignored: "0.5x" reads as 0.5.
    if (stop == p || (error != std::errc() && error != std::errc::result_out_of_range))
        return false;
    *out = result;
    return true;
}

// Comma-separated integers, each read as ReadInt reads one.
std::vector<int32_t> IntList(const std::u16string& value)
{
    std::vector<int32_t> out;
    std::size_t start = 0;
    // The list always gets at least one entry, and an empty or unreadable piece counts as 0:
    // "10,,20" gives 10, 0, 20 and an empty text gives a single 0.
    for (;;) {
        const std::size_t comma = value.find(u',', start);
        out.push_back(ReadInt(value.substr(start, comma == std::u16string::npos ? comma : comma - start)));
        if (comma == std::u16string::npos)
            return out;
        start = comma + 1;
    }
}

bool EqualsNoCase(const std::u16string& a, const char* b)
{
    return ToUpperW(a) == ToUpperW(ToWide(b));
}

// Null means the attribute is absent; a present but empty one gives a pointer to an empty string.
// The pointer leads into the element's own map and holds only while those attributes stay
// unchanged.
const std::u16string* Find(const XMLItem& element, const char16_t* name)
{
    auto found = element.m_attributes.find(name);
    return found == element.m_attributes.end() ? nullptr : &found->second;
}

// Presence alone counts, whatever the value: bold="0" turns bold on just as bold="1" does.
bool Has(const XMLItem& element, const char16_t* name)
{
    return element.m_attributes.count(name) != 0;
}

} // namespace

bool ResourceManager::Fail(const std::string& text)
{
    // The first error stays, so callers up the chain may call Fail again without hiding the cause.
    if (m_hasFailed)
        return false;
    m_hasFailed = true;
    m_error = text;
    if (m_xmlParser) {
        const int line = m_xmlParser->GetLineNumber();
        if (line > 0)
            m_error += " on Line " + std::to_string(line);
        const std::string file = m_xmlParser->GetFileName();
        if (!file.empty())
            m_error += " in File '" + file + "'";
    }
    return false;
}

bool ResourceManager::ParseResourcesFile(const std::string& fileName)
{
    // The local pointer owns the parser; m_xmlParser only borrows it so that the readers and Fail
    // can reach it.
    std::unique_ptr<XMLParser> parser(new XMLParser);
    m_xmlParser = parser.get();
    // Control goes on after a failed open. As Fail keeps the first text, this message outlasts the
    // ones recorded further down.
    if (!m_xmlParser->OpenFile(fileName))
        Fail("Resource file not found: " + fileName);

    // The first start element must be the manifest's; what comes before it
    // is skipped.
    XMLItem element;
    bool started = false;
    while (m_xmlParser->NextElement(element)) {
        if (element.m_kind == XMLItem::KindStart) {
            started = true;
            break;
        }
    }
    if (!started)
        Fail(ToNarrow(m_xmlParser->GetErrorText()));
    else if (element.m_value != u"ResourceManifest")
        Fail("Expecting ResourceManifest tag");
    // Even after a wrong first element the groups that follow are declared.
    if (started)
        ReadManifestBody();

    // The readers just stop when NextElement answers false, without recording why, so a parser
    // failure in the middle of the file becomes an error only here.
    if (m_xmlParser->HasFailed())
        Fail(ToNarrow(m_xmlParser->GetErrorText()));
    // Cleared before the parser is destroyed on return; otherwise a later Fail would read a dead
    // object.
    m_xmlParser = nullptr;
    // An error pending from before the call is not cleared, so it makes the answer false as well.
    return !m_hasFailed;
}

void ResourceManager::ReadManifestBody()
{
    XMLItem element;
    // End elements match neither branch, so the manifest's closing tag is passed over and the loop
    // runs until the parser has no more.
    while (m_xmlParser->NextElement(element)) {
        if (element.m_kind == XMLItem::KindStart) {
            if (element.m_value != u"Resources") {
                Fail("Invalid Section '" + ToNarrow(element.m_value) + "'");
                return;
            }
            // ReadGroup takes in the group's end as well, so the next element read here is a
            // sibling of the group.
            if (!ReadGroup(element))
                return;
        } else if (element.m_kind == XMLItem::KindText) {
            Fail("Element Not Expected '" + ToNarrow(element.m_value) + "'");
            return;
        }
    }
}

bool ResourceManager::ReadGroup(XMLItem& element)
{
    const std::u16string* id = Find(element, u"id");
    if (!id || id->empty())
        return Fail("No id specified.");
    // ReadCommonAttributes files each record under this name. A second Resources element with the
    // same id adds to the existing list.
    m_currentGroup = ToNarrow(*id);
    m_groups[m_currentGroup];  // a group may be declared empty
    return ReadGroupElements();
}

bool ResourceManager::ReadGroupElements()
{
    XMLItem element;
    while (m_xmlParser->NextElement(element)) {
        if (element.m_kind == XMLItem::KindStart) {
            bool read;
            if (element.m_value == u"Image")
                read = ReadImageAttributes(element);
            else if (element.m_value == u"Sound")
                read = ReadSoundAttributes(element);
            else if (element.m_value == u"Font")
                read = ReadFontAttributes(element);
            else if (element.m_value == u"SetDefaults")
                read = ApplyDefaultsElement(element);
            else
                return Fail("Invalid Section '" + ToNarrow(element.m_value) + "'");
            if (!read)
                return false;
            // A declaration holds nothing: its end comes next.
            if (!m_xmlParser->NextElement(element))
                return false;
            if (element.m_kind != XMLItem::KindEnd)
                return Fail("Unexpected element found.");
        } else if (element.m_kind == XMLItem::KindText) {
            return Fail("Element Not Expected '" + ToNarrow(element.m_value) + "'");
        } else if (element.m_kind == XMLItem::KindEnd) {
            // Each declaration's own end was taken above, so an end seen here closes the group.
            return true;
        }
    }
    // The file ended inside the group: what was declared stays, and only a
    // failure of the parser is an error.
    return false;
}

bool ResourceManager::ReadCommonAttributes(XMLItem& element, BaseRes* res, ResMap& map)
{
    // Owning the record from the start deletes it on every early return. After a false answer the
    // caller's pointer is dead, which is why the attribute readers return at once.
    std::unique_ptr<BaseRes> record(res);
    m_hadAlreadyDefinedError = false;

    const std::u16string* path = Find(element, u"path");
    if (!path || path->empty())
        return Fail("No path specified.");
    // A path beginning with '!' names no file below the default path, so it is kept without the
    // prefix. Other paths get it: "images/" and "Up.png" give "images/Up.png".
    if ((*path)[0] == u'!') {
        record->path = ToNarrow(*path);
        record->fromProgram = *path == u"!program";
    } else {
        record->path = m_defaultPath + ToNarrow(*path);
    }

    const std::u16string* id = Find(element, u"id");
    // The prefix goes in front of a written id too: with the prefix IMAGE_, id="OK" has to be
    // asked for as IMAGE_OK. Without an id attribute the file part of the path serves as the name.
    record->id = m_defaultIdPrefix + (id ? ToNarrow(*id) : PathFilePart(record->path, true));
    record->group = m_currentGroup;
    record->attributes = element.m_attributes;

    // try_emplace makes an empty slot only when the id is free, so a duplicate leaves the first
    // record untouched. Ids are unique within one map across all groups; an image and a sound may
    // share one.
    auto [slot, inserted] = map.try_emplace(record->id);
    if (!inserted) {
        // Tells a duplicate id apart from the other failures; it is reset at the start of each
        // declaration.
        m_hadAlreadyDefinedError = true;
        return Fail("Resource already defined.");
    }
    // Moving the pointer leaves the record at its address, so the caller can go on filling in res
    // after success.
    slot->second = std::move(record);
    // The list order is the order of declaration, and LoadNextInGroup loads in that order.
    m_groups[m_currentGroup].push_back(slot->second.get());
    return true;
}

bool ResourceManager::ReadSoundAttributes(XMLItem& element)
{
    SoundRes* res = new SoundRes(application);
    if (!ReadCommonAttributes(element, res, m_soundMap))
        return false;
    // ScanDouble and ScanInt write nothing when no number is found, so an unreadable volume stays
    // at -1.0 and an unreadable pan at 0.
    if (const std::u16string* volume = Find(element, u"volume"))
        ScanDouble(*volume, &res->volume);
    if (const std::u16string* pan = Find(element, u"pan"))
        ScanInt(*pan, &res->pan);
    return true;
}

bool ResourceManager::ReadImageAttributes(XMLItem& element)
{
    ImageRes* res = new ImageRes;
    if (!ReadCommonAttributes(element, res, m_imageMap))
        return false;

    res->palettize = !Has(element, u"nopal");
    res->a4r4g4b4 = Has(element, u"a4r4g4b4");
    res->surface = Has(element, u"ddsurface");
    // Settled when the manifest is read, not when the image loads. Without an application the
    // picture counts as not accelerated, so nobits2d applies and nobits3d does not.
    const bool accelerated = application && application->Is3DActive();
    res->noBits = Has(element, u"nobits") || (accelerated && Has(element, u"nobits3d")) ||
                  (!accelerated && Has(element, u"nobits2d"));
    res->a8r8g8b8 = Has(element, u"a8r8g8b8");
    res->minSubdivide = Has(element, u"minsubdivide");
    res->alpha = !Has(element, u"noalpha");

    // The default path is put in front of the alpha files in every case; the test for '!' covers
    // the path attribute alone.
    if (const std::u16string* value = Find(element, u"alphaimage"))
        res->alphaImagePath = m_defaultPath + ToNarrow(*value);
    // "FF0000" and "0xFF0000" give the same colour; text without a hexadecimal digit leaves
    // 0xFFFFFF.
    if (const std::u16string* value = Find(element, u"alphacolor"))
        ScanHex(*value, &res->alphaColor);
    if (const std::u16string* value = Find(element, u"variant"))
        res->variant = ToNarrow(*value);
    if (const std::u16string* value = Find(element, u"alphagrid"))
        res->alphaGridPath = m_defaultPath + ToNarrow(*value);

    // The cel grid divides the picture: a side of no cel, or of more cels
    // than any picture has pixels, is refused here rather than divided by
    // (or allocated for) when the image loads.
    if (const std::u16string* value = Find(element, u"rows"))
        res->rows = ReadInt(*value);
    if (const std::u16string* value = Find(element, u"cols"))
        res->cols = ReadInt(*value);
    // Text that is no number has become 0 and is refused here too. An absent attribute keeps the 1
    // of the record, and kMaxDimension itself is still accepted.
    if (res->rows < 1 || res->cols < 1 || res->rows > ImageLib::kMaxDimension || res->cols > ImageLib::kMaxDimension)
        return Fail("Invalid rows or cols.");

    int32_t type = ImageAnimation::NONE;
    if (const std::u16string* anim = Find(element, u"anim")) {
        if (EqualsNoCase(*anim, "none"))
            type = ImageAnimation::NONE;
        else if (EqualsNoCase(*anim, "once"))
            type = ImageAnimation::ONCE;
        else if (EqualsNoCase(*anim, "loop"))
            type = ImageAnimation::LOOP;
        else if (EqualsNoCase(*anim, "pingpong"))
            type = ImageAnimation::PING_PONG;
        else
            return Fail("Invalid animation type.");
    }
    res->animation.type = type;
    // Without an animation the delay and frame attributes are not looked at, so bad values in them
    // raise no error.
    if (type != ImageAnimation::NONE) {
        int32_t beginDelay = 0;
        int32_t endDelay = 0;
        // An absent framedelay keeps the value ImageAnimation starts with, while one that holds no
        // number sets 0.
        if (const std::u16string* value = Find(element, u"framedelay"))
            res->animation.frameDelay = ReadInt(*value);
        if (const std::u16string* value = Find(element, u"begindelay"))
            beginDelay = ReadInt(*value);
        if (const std::u16string* value = Find(element, u"enddelay"))
            endDelay = ReadInt(*value);
        if (const std::u16string* value = Find(element, u"perframedelay"))
            res->animation.perFrameDelays = IntList(*value);
        if (const std::u16string* value = Find(element, u"framemap"))
            res->animation.frameMap = IntList(*value);
        // The longer side of the grid is passed on: 1 row and 8 columns give 8, 2 rows and 4
        // columns give 4, not 8.
        res->animation.SetUp(std::max(res->rows, res->cols), beginDelay, endDelay);
    }
    return true;
}

bool ResourceManager::ReadFontAttributes(XMLItem& element)
{
    FontRes* res = new FontRes;
    if (!ReadCommonAttributes(element, res, m_fontMap))
        return false;

    // Taken as written, without the default path that the path attribute gets.
    if (const std::u16string* value = Find(element, u"image"))
        res->imagePath = ToNarrow(*value);
    if (const std::u16string* value = Find(element, u"tags"))
        res->tags = ToNarrow(*value);

    static const std::string kSysPrefix = "!sys:";
    // This works because ReadCommonAttributes puts nothing in front of a '!' path. The path then
    // shrinks to the bare name: "!sys:DejaVu Sans" becomes "DejaVu Sans". A path shorter than the
    // prefix simply compares unequal.
    if (res->path.compare(0, kSysPrefix.size(), kSysPrefix) == 0) {
        res->sysFont = true;
        res->path = res->path.substr(kSysPrefix.size());
        const std::u16string* size = Find(element, u"size");
        // ScanInt stops at the first character that is no digit, so "12pt" passes as 12, while
        // "0", "-3" and "big" are refused.
        if (!size || !ScanInt(*size, &res->pointSize) || res->pointSize <= 0)
            return Fail("SysFont needs point size");
        res->bold = Has(element, u"bold");
        res->italic = Has(element, u"italic");
        res->underline = Has(element, u"underline");
        res->shadow = Has(element, u"shadow");
    }
    return true;
}

bool ResourceManager::ApplyDefaultsElement(XMLItem& element)
{
    // An absent attribute leaves its default alone. The manifest readers never reset the defaults,
    // so they carry over to later groups and later manifests until another SetDefaults replaces
    // them. The slash is added because ReadCommonAttributes joins the two parts directly: "images"
    // is kept as "images/".
    if (const std::u16string* path = Find(element, u"path"))
        m_defaultPath = RemoveTrailingSlash(ToNarrow(*path)) + "/";
    // Nothing is added after the prefix, so a separator such as the underscore in IMAGE_ has to be
    // written in the manifest.
    if (const std::u16string* prefix = Find(element, u"idprefix"))
        m_defaultIdPrefix = RemoveTrailingSlash(ToNarrow(*prefix));
    return true;
}

} // namespace Vivra
