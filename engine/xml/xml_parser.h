#pragma once
// The engine's XML reader: a forgiving pull parser over the engine's file
// layer.
//
// It knows start, end and empty-element tags, attributes in double quotes,
// character data, processing instructions, comments (read and skipped) and
// the seven entities of engine/util/XmlEntities.h; no document types, CDATA or
// numeric references. A file that begins with a byte-order mark is read as UTF-8 or
// UTF-16 (either byte order); any other file is read byte for byte, each byte
// becoming the character of the same value, whatever its declaration says.
// Characters above U+FFFF come out as their UTF-16 surrogate pair.
#include <cstdint>
#include <map>
#include <string>

struct PakFile;

namespace Vivra {

// One element as NextElement returns it.
struct XMLItem {
    enum Kind : std::int32_t {
        KindNone = 0,
        KindStart = 1,        // start tag: value is the name
        KindEnd = 2,          // end tag, also the one that follows an empty-element tag
        KindText = 3,         // character data: value is the text
        KindInstruction = 4,  // <?target rest?>: value is the target, instruction the rest
        KindComment = 5,      // never returned
    };

    XMLItem() = default;
    ~XMLItem() = default;

    std::int32_t m_kind = KindNone;
    // The open elements when this one began, outermost first, joined by '/'.
    std::u16string m_section;
    std::u16string m_value;
    std::u16string m_instruction;
    // Attributes of a start tag; of two with one name the later one stays.
    std::map<std::u16string, std::u16string> m_attributes;
};

class XMLParser {
public:
    XMLParser();
    virtual ~XMLParser();

    XMLParser(const XMLParser&) = delete;
    XMLParser& operator=(const XMLParser&) = delete;

    // Opens the file and chooses how its characters are decoded. On failure
    // the error text is "Unable to open file <name>" and the line number 0.
    // Opening again closes the previous file and starts afresh.
    bool OpenFile(const std::string& fileName);

    // Fills item with the next element. False at the end of the input and on
    // a failure; HasFailed tells which.
    bool NextElement(XMLItem& item);

    std::u16string GetErrorText() const { return m_errorText; }
    std::string GetFileName() const { return m_fileName; }
    // The line being read, from 1; 0 when no file could be opened.
    int GetLineNumber() const { return m_lineNumber; }
    bool HasFailed() const { return m_failed; }

private:
    enum class CharReader { Byte, Utf8, Utf16 };

    // Each answers one character, or false at the end of the input; the
    // UTF-8 and UTF-16 readers also set error when they stop at bad input.
    bool ReadCharByte(char16_t& ch);
    bool ReadCharUtf8(char16_t& ch, bool& error);
    bool ReadCharUtf16(char16_t& ch, bool& error);

    // The readers take their bytes from a block read ahead through the file
    // layer: one call of the layer per block, not per byte.
    bool ReadRawByte(unsigned char& byte);
    bool ReadUnit(std::uint16_t& unit);
    // Hands out a code point, keeping the second unit of a pair for the next read.
    char16_t DeliverCodePoint(std::uint32_t codePoint);
    bool NextChar(char16_t& ch, bool& error);
    void CloseFile();
    void Fail(std::u16string text);

    std::string m_fileName;
    std::u16string m_errorText;
    int m_lineNumber = 0;
    PakFile* m_file = nullptr;
    bool m_failed = false;
    // Read again before the file, last character first.
    std::u16string m_pushback;
    std::u16string m_section;
    CharReader m_reader = CharReader::Utf8;
    bool m_firstChar = true;
    bool m_swapBytes = false;
    static constexpr int kBlockSize = 4096;
    unsigned char m_block[kBlockSize];
    int m_blockPos = 0;
    int m_blockEnd = 0;
    // The low half of a surrogate pair still to be handed out.
    char16_t m_pendingUnit = 0;
    bool m_hasPendingUnit = false;
};

} // namespace Vivra
