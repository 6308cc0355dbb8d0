/*
 * Turns the bytes of a file into XML items in three layers: a 4096-byte block gives raw bytes, one
 * of three character readers makes UTF-16 units of them, and NextElement sorts the units into
 * tags, text and instructions. OpenFile must succeed first; it clears the state of the file
 * before, picks the reader from the byte-order mark and leaves that mark to be consumed by the
 * reader. NextElement is then called until it returns false, when HasFailed tells an error from
 * the plain end. Between calls the path of open elements and a stack of pushed-back characters
 * carry over, and the end tag of an empty element is made through that stack.
 */
#pragma once
// A plain reading of the XML parser's rules, one character and one call at a
// time: the parser as it stood before its fast path. The differential tests
// hold the fast parser to it record by record, so that every record, flag,
// error text and line number stays as it was.
#include "engine/pak/pak_base.h"
#include "engine/util/XmlEntities.h"
#include "engine/xml/xml_parser.h"

#include <cstdint>
#include <locale.h>
#include <string>
#include <utility>
#include <wctype.h>

namespace xml_test {

// Holds one document at a time and owns its file handle. A copy would close the same handle a
// second time, which is why copying is deleted.
class ReferenceReader {
public:
    using XMLItem = Vivra::XMLItem;

    ReferenceReader() = default;
    ~ReferenceReader() { CloseFile(); }
    ReferenceReader(const ReferenceReader&) = delete;
    ReferenceReader& operator=(const ReferenceReader&) = delete;

    std::u16string GetErrorText() const { return m_errorText; }
    int GetLineNumber() const { return m_lineNumber; }
    // The only way to tell the end of the document from an error, since NextElement returns false
    // for both.
    bool HasFailed() const { return m_failed; }

private:
    // Byte takes each byte as the character of its value; the other two are chosen only when the
    // file starts with their mark.
    enum class CharReader { Byte, Utf8, Utf16 };

    // Space, tab, line feed, vertical tab, form feed and carriage return: the whitespace of tags
    // and text.
    static bool IsSpace(char16_t ch) { return ch == u' ' || (ch >= 0x09 && ch <= 0x0D); }

    // Finds where the name of an instruction ends. The fixed "C" locale keeps the answer
    // independent of the locale the program has set; it is created once, at the first call, and
    // IsSpace stands in if that fails.
    static bool IsWideSpace(char16_t ch)
    {
        static const locale_t cLocale = newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
        if (!cLocale)
            return IsSpace(ch);
        return iswspace_l(static_cast<wint_t>(ch), cLocale) != 0;
    }

    static void DecodeInPlace(std::u16string& text)
    {
        // Every entity starts with '&', so text without one is left as it is and no new string is
        // built.
        if (text.find(u'&') != std::u16string::npos)
            text = Vivra::DecodeXmlEntities(text);
    }

    static std::u16string WidenBytes(const std::string& text)
    {
        std::u16string wide;
        // The byte must be unsigned: as a negative char, 0xE9 would widen to 0xFFE9 and not to
        // 0x00E9.
        for (unsigned char byte : text)
            wide += static_cast<char16_t>(byte);
        return wide;
    }

    // Origins for PakSeek: OpenFile goes to the end to learn the size and back to the start to
    // read.
    static constexpr int kSeekSet = 0;
    static constexpr int kSeekEnd = 2;

    std::string m_fileName;
    std::u16string m_errorText;
    // 0 until a file has opened, then 1 and one more for every line feed that NextElement takes.
    int m_lineNumber = 0;
    PakFile* m_file = nullptr;
    bool m_failed = false;
    // A stack read from its back, so anything longer than one character has to be appended in
    // reverse.
    std::u16string m_pushback;
    // Names of the open elements from the outermost in, joined by '/', as in "r/s/t". It never
    // grows past kMaxSectionLength.
    std::u16string m_section;
    CharReader m_reader = CharReader::Utf8;
    // True until the leading mark has been dealt with, so that a later U+FEFF is delivered as a
    // character.
    bool m_firstChar = true;
    // Set when the mark shows a big-endian file, because ReadUnit puts its bytes together as
    // little-endian.
    bool m_swapBytes = false;
    static constexpr int kBlockSize = 4096;
    unsigned char m_block[kBlockSize];
    // The unread bytes run from m_blockPos up to m_blockEnd; when the two are equal the block is
    // used up.
    int m_blockPos = 0;
    int m_blockEnd = 0;
    // The low half of a surrogate pair whose high half was just delivered. It counts only while
    // m_hasPendingUnit is set.
    char16_t m_pendingUnit = 0;
    bool m_hasPendingUnit = false;

public:
    void CloseFile()
    {
        if (m_file) {
            Vivra::PakClose(m_file);
            // Clearing the pointer lets OpenFile and the destructor both call this without closing
            // a handle twice.
            m_file = nullptr;
        }
    }

    // A later failure replaces the text of an earlier one, and NextElement relies on that when its
    // input breaks off.
    void Fail(std::u16string text)
    {
        m_failed = true;
        m_errorText = std::move(text);
    }

    bool OpenFile(const std::string& fileName)
    {
        // All state is reset before the opening is tried, so a failed opening cannot leave the
        // section, characters or error of the previous file behind.
        CloseFile();
        m_fileName.clear();
        m_errorText.clear();
        m_failed = false;
        m_pushback.clear();
        m_section.clear();
        m_hasPendingUnit = false;
        // Bytes still buffered belong to the previous file; an empty block forces a fresh read.
        m_blockPos = m_blockEnd = 0;
        m_firstChar = true;
        m_swapBytes = false;
        m_lineNumber = 0;

        m_file = Vivra::PakOpen(fileName.c_str(), "r");
        if (!m_file) {
            Fail(u"Unable to open file " + WidenBytes(fileName));
            return false;
        }

        // The byte-order mark picks the reader. The bytes are peeked and the file
        // rewound: stdio promises only one byte of push-back.
        m_reader = CharReader::Byte;
        Vivra::PakSeek(m_file, 0, kSeekEnd);
        int size = Vivra::PakTell(m_file);
        Vivra::PakSeek(m_file, 0, kSeekSet);
        // A file of 0 or 1 bytes cannot hold a mark and stays with the Byte reader.
        if (size >= 2) {
            int first = Vivra::PakReadByte(m_file);
            int second = Vivra::PakReadByte(m_file);
            if ((first == 0xFF && second == 0xFE) || (first == 0xFE && second == 0xFF))
                m_reader = CharReader::Utf16;
            // The mark goes back into the input. The UTF-16 reader needs to see it again to learn
            // the byte order.
            Vivra::PakSeek(m_file, 0, kSeekSet);
        }
        if (m_reader == CharReader::Byte && size >= 3) {
            int first = Vivra::PakReadByte(m_file);
            int second = Vivra::PakReadByte(m_file);
            int third = Vivra::PakReadByte(m_file);
            if (first == 0xEF && second == 0xBB && third == 0xBF)
                m_reader = CharReader::Utf8;
            Vivra::PakSeek(m_file, 0, kSeekSet);
        }
        m_fileName = fileName;
        m_lineNumber = 1;
        return true;
    }

    // Gives one unit, and for a code point from 0x10000 up leaves the second unit waiting. U+1F600
    // minus 0x10000 is 0xF600: its low ten bits, 0x200, make 0xDE00 and the rest, 0x3D, makes
    // 0xD83D, which goes out first.
    char16_t DeliverCodePoint(std::uint32_t codePoint)
    {
        if (codePoint > 0x10FFFF)
            return 0xFFFD;
        if (codePoint < 0x10000)
            return static_cast<char16_t>(codePoint);
        codePoint -= 0x10000;
        m_pendingUnit = static_cast<char16_t>(0xDC00 | (codePoint & 0x3FF));
        m_hasPendingUnit = true;
        return static_cast<char16_t>(0xD800 | (codePoint >> 10));
    }

    // Refills the block when it is used up, so a character split between two blocks needs no care
    // from the callers. False means the end of the file or a failed read. An open file is
    // required, which NextChar has checked.
    bool ReadRawByte(unsigned char& byte)
    {
        if (m_blockPos == m_blockEnd) {
            int got = Vivra::PakRead(m_block, 1, kBlockSize, m_file);
            if (got <= 0)
                return false;
            m_blockPos = 0;
            m_blockEnd = got < kBlockSize ? got : kBlockSize;
        }
        byte = m_block[m_blockPos++];
        return true;
    }

    bool ReadCharByte(char16_t& ch)
    {
        unsigned char byte;
        if (!ReadRawByte(byte))
            return false;
        ch = byte;
        return true;
    }

    // The error flag is set before each character and cleared only at a plain end or on success.
    // Every early return in between therefore reports bad input, a sequence cut off by the end of
    // the file included.
    bool ReadCharUtf8(char16_t& ch, bool& error)
    {
        // Each mask covers the length bits of a lead byte and the zero after them, for two to five
        // bytes. Lead 0xE2 under 0xF0 gives 0xE0, which is the mask shifted left within itself, so
        // the length is 3.
        static constexpr unsigned char masks[] = {0xE0, 0xF0, 0xF8, 0xFC};
        for (;;) {
            error = true;
            unsigned char lead;
            if (!ReadRawByte(lead)) {
                error = false;
                return false;
            }
            std::uint32_t value = lead;
            int length = 1;
            if (lead >= 0x80) {
                // A continuation byte, 0x80 to 0xBF, cannot begin a character.
                if ((lead & 0xC0) != 0xC0)
                    return false;
                unsigned char mask = 0;
                for (int i = 0; i < 4; ++i) {
                    if ((lead & masks[i]) == ((masks[i] << 1) & masks[i])) {
                        mask = masks[i];
                        length = i + 2;
                        break;
                    }
                }
                // Leads from 0xFC up match no mask.
                if (!mask)
                    return false;
                // Keeps only the payload bits. For E2 82 AC it starts at 0x02, becomes 0x82 with
                // the second byte and 0x20AC with the third.
                value = lead & static_cast<unsigned char>(~mask);
                unsigned char second = 0;
                for (int i = 1; i < length; ++i) {
                    unsigned char next;
                    if (!ReadRawByte(next) || (next & 0xC0) != 0x80)
                        return false;
                    // Needed for the overlong test below: after lead E0 a second byte of 80 is
                    // refused, while A0 begins the valid range at U+0800.
                    if (i == 1)
                        second = next;
                    value = (value << 6) | (next & 0x3F);
                }
                // Overlong forms: the lead carries no payload and the second byte
                // does not reach the smallest value of this length.
                if ((length == 2 && (lead & 0x3E) == 0) ||
                    (length == 3 && (lead & 0x1F) == 0 && (second & 0x20) == 0) ||
                    (length == 4 && (lead & 0x0F) == 0 && (second & 0x30) == 0) ||
                    (length == 5 && (lead & 0x07) == 0 && (second & 0x38) == 0))
                    return false;
                // Halves of surrogate pairs may not be spelled out in UTF-8, and the two
                // non-characters are refused along with them.
                if ((value >= 0xD800 && value <= 0xDFFF) || value == 0xFFFE || value == 0xFFFF)
                    return false;
            }
            // The mark itself gives no character; the loop goes on to the one after it.
            if (value == 0xFEFF && m_firstChar) {
                m_firstChar = false;
                continue;
            }
            error = false;
            // Five bytes can hold values that are no Unicode character, so a well-formed sequence
            // of that length becomes U+FFFD whatever its value.
            ch = DeliverCodePoint(length == 5 ? 0xFFFD : value);
            return true;
        }
    }

    bool ReadUnit(std::uint16_t& unit)
    {
        // A last odd byte is consumed and gives no unit.
        unsigned char bytes[2];
        if (!ReadRawByte(bytes[0]) || !ReadRawByte(bytes[1]))
            return false;
        unit = static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
        // Big-endian FF 0C is first put together as 0x0CFF and then swapped to 0xFF0C.
        if (m_swapBytes)
            unit = static_cast<std::uint16_t>((unit << 8) | (unit >> 8));
        return true;
    }

    bool ReadCharUtf16(char16_t& ch, bool& error)
    {
        error = false;
        std::uint16_t unit;
        if (!ReadUnit(unit))
            return false;
        if (m_firstChar) {
            m_firstChar = false;
            if (unit == 0xFEFF || unit == 0xFFFE) {
                // Set before the next unit is read, as that one must be swapped already. A mark
                // that reads as 0xFFFE comes from a big-endian file.
                m_swapBytes = unit == 0xFFFE;
                if (!ReadUnit(unit))
                    return false;
            }
        }
        // The mask picks out D800 to DFFF, so F800 and above pass as ordinary characters.
        if ((unit & 0xF800) != 0xD800) {
            ch = unit;
            return true;
        }
        // A surrogate must be followed by a low surrogate. A broken pair is bad
        // input, reported like bad UTF-8, so that a damaged file does not pass for
        // a shorter whole one.
        std::uint16_t low;
        if (!ReadUnit(low) || (low & 0xFC00) != 0xDC00) {
            error = true;
            return false;
        }
        if (unit >= 0xDC00) {
            // Two low halves: no character.
            ch = 0xFFFD;
            return true;
        }
        // The pair goes out as the two units it was read as, the high half now and the low half on
        // the next call.
        ch = unit;
        m_pendingUnit = low;
        m_hasPendingUnit = true;
        return true;
    }

    // Pushed-back characters come before everything still unread, then the waiting low half, then
    // the reader, which might otherwise overwrite that half. Without a file it returns false with
    // no error, so NextElement simply ends.
    bool NextChar(char16_t& ch, bool& error)
    {
        error = false;
        if (!m_pushback.empty()) {
            ch = m_pushback.back();
            m_pushback.pop_back();
            return true;
        }
        if (!m_file)
            return false;
        if (m_hasPendingUnit) {
            m_hasPendingUnit = false;
            ch = m_pendingUnit;
            return true;
        }
        switch (m_reader) {
        case CharReader::Byte:
            return ReadCharByte(ch);
        case CharReader::Utf8:
            return ReadCharUtf8(ch, error);
        case CharReader::Utf16:
            return ReadCharUtf16(ch, error);
        }
        return false;
    }

    // Reads one item, with the kind starting as none and settled by the first characters. A '<'
    // makes a start tag, which a following '/' or '?' turns into an end tag or instruction, and
    // "!--" with whitespace into a comment; anything else is text. On false the item is not a
    // complete one.
    bool NextElement(XMLItem& item)
    {
        // Goes round again only after a comment, which is dropped and its item cleared.
        for (;;) {
            item.m_kind = XMLItem::KindNone;
            // Copied before the tag is read, so a start tag shows only its parents while an end
            // tag still shows itself.
            item.m_section = m_section;
            item.m_value.clear();
            item.m_attributes.clear();
            item.m_instruction.clear();

            std::u16string& value = item.m_value;
            std::u16string& instruction = item.m_instruction;
            // Whitespace was seen and waits for the next kept character to decide what it means;
            // at the end of an item it is simply forgotten.
            bool hasSpace = false;
            bool inQuote = false;
            // Tells an empty quoted value, which is complete, from a value that has not begun
            // after its '='.
            bool gotEndQuote = false;
            bool doingAttribute = false;
            bool inAttributeValue = false;
            std::u16string key;
            std::u16string attributeValue;

            auto addAttribute = [&] {
                DecodeInPlace(key);
                DecodeInPlace(attributeValue);
                // A repeated name overwrites the value stored before, so the last one wins.
                item.m_attributes[key] = attributeValue;
                key.clear();
                attributeValue.clear();
                inAttributeValue = false;
            };

            bool finished = false;
            while (!finished) {
                char16_t c;
                bool readError;
                if (!NextChar(c, readError)) {
                    // Bad input between items keeps this text. Once an item has begun, the next
                    // check replaces it with the unexpected end, because the item is then cut off
                    // as well.
                    if (readError)
                        Fail(u"Illegal Character");
                    if (item.m_kind != XMLItem::KindNone)
                        Fail(u"Unexpected End of File");
                    return false;
                }
                // Counted before any branch, so line breaks in comments, instructions and quoted
                // values count too.
                if (c == u'\n')
                    ++m_lineNumber;

                if (item.m_kind == XMLItem::KindComment) {
                    instruction += c;
                    std::size_t n = instruction.size();
                    // The text is tested as a whole and not by state, so quotes and '>' inside a
                    // comment mean nothing.
                    if (c == u'>' && n >= 3 && instruction[n - 2] == u'-' && instruction[n - 3] == u'-') {
                        instruction.resize(n - 3);
                        finished = true;
                    }
                    continue;
                }
                if (item.m_kind == XMLItem::KindInstruction) {
                    // The first whitespace goes into the instruction text, which is then no longer
                    // empty and takes all that follows. With no whitespace, as in an instruction
                    // "x" alone, the closing "?>" is cut from the name.
                    std::u16string& text = (!instruction.empty() || IsWideSpace(c)) ? instruction : value;
                    text += c;
                    std::size_t n = text.size();
                    if (c == u'>' && n >= 2 && text[n - 2] == u'?') {
                        text.resize(n - 2);
                        finished = true;
                    }
                    continue;
                }

                if (c == u'"') {
                    // While a quote is open, the tests for brackets, whitespace and control
                    // characters are skipped and all of them are kept as data. A quote that is
                    // never closed runs to the end of the file.
                    inQuote = !inQuote;
                    if (!inQuote)
                        gotEndQuote = true;
                    // Quotes are data in text; in tags they only delimit.
                    if (item.m_kind != XMLItem::KindNone && item.m_kind != XMLItem::KindText)
                        continue;
                } else if (!inQuote) {
                    if (c == u'<') {
                        if (item.m_kind == XMLItem::KindText) {
                            // This '<' ends the text but belongs to the next tag, so the next call
                            // has to read it again.
                            m_pushback += c;
                            finished = true;
                            continue;
                        }
                        if (item.m_kind == XMLItem::KindNone) {
                            item.m_kind = XMLItem::KindStart;
                            continue;
                        }
                        Fail(u"Unexpected '<'");
                        return false;
                    }
                    if (c == u'>') {
                        if (item.m_kind == XMLItem::KindStart) {
                            bool empty = false;
                            // A slash after whitespace was collected like the name of an
                            // attribute.
                            if (key == u"/") {
                                empty = true;
                            } else if (!key.empty()) {
                                // An attribute is otherwise stored when the next one begins, so
                                // the last is still held here and must be stored now.
                                DecodeInPlace(key);
                                DecodeInPlace(attributeValue);
                                std::u16string& stored = item.m_attributes[key];
                                stored = attributeValue;
                                key.clear();
                                attributeValue.clear();
                                // A last attribute directly before "/>" took the
                                // slash into its value.
                                // It is decoded once only: a second decoding
                                // would turn an escaped "&amp;" into an entity.
                                if (!stored.empty() && stored.back() == u'/') {
                                    stored.pop_back();
                                    empty = true;
                                }
                            } else if (!value.empty() && value.back() == u'/') {
                                // With no attributes, a slash directly after the name was taken
                                // into it: "a/" becomes "a" again.
                                value.pop_back();
                                empty = true;
                            }
                            // Tested before the section or the pushback changes. The '/' counts
                            // only if something is open: 4094 + 1 + 1 = 4096 still fits.
                            if (m_section.size() + (m_section.empty() ? 0 : 1) + value.size() >
                                Vivra::XMLParser::kMaxSectionLength) {
                                Fail(u"Elements Nested Too Deeply");
                                return false;
                            }
                            if (empty) {
                                // The next call answers the end tag.
                                m_pushback += u'>';
                                // The stack is read from the back, so for "ab" it holds ">ba/<"
                                // and the next call reads a complete end tag.
                                m_pushback.append(value.rbegin(), value.rend());
                                m_pushback += u"/<";
                                // A key of "/" left here would be stored as an attribute below.
                                key.clear();
                            }
                            if (!m_section.empty())
                                m_section += u'/';
                            // The name goes in with its entities undecoded. End tags are compared
                            // undecoded as well, so the two spellings must agree.
                            m_section += value;
                            finished = true;
                            continue;
                        }
                        if (item.m_kind == XMLItem::KindEnd) {
                            std::size_t slash = m_section.rfind(u'/');
                            if (slash == std::u16string::npos && m_section.empty()) {
                                Fail(u"Unexpected End");
                                return false;
                            }
                            // The innermost open element is what follows the last '/', or the
                            // whole section when only one is open.
                            std::u16string open = slash == std::u16string::npos ? m_section : m_section.substr(slash + 1);
                            if (open != value) {
                                Fail(u"End '" + value + u"' Doesn't Match Start '" + open + u"'");
                                return false;
                            }
                            // Drops the name together with its '/', so "r/s/t" becomes "r/s".
                            m_section.resize(slash == std::u16string::npos ? 0 : slash);
                            finished = true;
                            continue;
                        }
                        Fail(u"Unexpected '>'");
                        return false;
                    }
                    // Only before the first character of a name do these two change the kind;
                    // later they are ordinary characters.
                    if (item.m_kind == XMLItem::KindStart && value.empty() && (c == u'/' || c == u'?')) {
                        item.m_kind = c == u'/' ? XMLItem::KindEnd : XMLItem::KindInstruction;
                        continue;
                    }
                    if (IsSpace(c)) {
                        // Whitespace before the first character is dropped, and a whole run sets
                        // just this one flag, so it becomes a single space at most.
                        if (!value.empty())
                            hasSpace = true;
                        // A comment needs whitespace after its "<!--".
                        if (item.m_kind == XMLItem::KindStart && value == u"!--")
                            item.m_kind = XMLItem::KindComment;
                        continue;
                    }
                    // Whitespace has already been handled, so these are the other control
                    // characters, and only those outside quotes.
                    if (c < 0x20) {
                        Fail(u"Illegal Character");
                        return false;
                    }
                }

                // Keep the character.
                if (item.m_kind == XMLItem::KindNone)
                    item.m_kind = XMLItem::KindText;
                if (item.m_kind == XMLItem::KindEnd || item.m_kind == XMLItem::KindText) {
                    if (hasSpace) {
                        // Written only once another character follows, which keeps trailing
                        // whitespace out of text and end-tag names.
                        value += u' ';
                        hasSpace = false;
                    }
                    value += c;
                } else if (item.m_kind == XMLItem::KindStart) {
                    // An '=' inside quotes is part of the name or value.
                    const bool equals = c == u'=' && !inQuote;
                    // Whitespace has just ended something. The first time it is the name of the
                    // element; later it is an attribute without a value or one whose value is
                    // complete.
                    if (hasSpace) {
                        if (!doingAttribute) {
                            doingAttribute = true;
                            inAttributeValue = false;
                        } else if (!inAttributeValue) {
                            // With "b c", the "c" shows that "b" had no value and stores it as
                            // empty. An '=' here still belongs to the name before it, so "b = 1"
                            // stays one attribute.
                            if (!equals)
                                addAttribute();
                        } else if (!attributeValue.empty() || gotEndQuote) {
                            addAttribute();
                        }
                        hasSpace = false;
                    }
                    if (!doingAttribute) {
                        value += c;
                    } else if (equals) {
                        inAttributeValue = true;
                        // Otherwise the closing quote of an earlier attribute would make a value
                        // after "= " look finished, and it would be stored empty.
                        gotEndQuote = false;
                    } else if (inAttributeValue) {
                        attributeValue += c;
                    } else {
                        key += c;
                    }
                }
            }

            if (!key.empty())
                addAttribute();
            // Done last, after the section and the pushback have taken the undecoded name, so a
            // name sent back for an empty element is not decoded twice.
            DecodeInPlace(value);
            if (item.m_kind != XMLItem::KindComment)
                return true;
        }
    }
};

} // namespace xml_test
