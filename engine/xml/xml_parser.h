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
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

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
    // The longest section a document may open, in characters. The game's
    // files nest a few levels under short names, a hundred characters or so;
    // the bound stands far above them and keeps a damaged or hostile file
    // from costing the square of its size, as every record copies the
    // section and the readers key their values by it. A start tag that would
    // open a longer one fails the document.
    static constexpr std::size_t kMaxSectionLength = 4096;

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
    // How reading one part of a record ended.
    enum class Step { Finished, Switched, Stopped };

    // Characters are decoded ahead in chunks into m_chars
    // (xml_char_reader.cpp); the parser walks that buffer and takes plain
    // runs at once. Refill answers false at the end of the input and on bad
    // input (m_readError tells which).
    bool Refill();
    std::size_t DecodeBytes(char16_t* out);
    std::size_t DecodeUtf8(char16_t* out, bool& error);
    std::size_t DecodeUtf16(char16_t* out, bool& error);
    // One character the long way, for what the chunk decoders leave: answers
    // the units written (1 or 2), 0 at the end of the input, -1 on bad input.
    int ReadCharUtf8(char16_t* units);
    int ReadCharUtf16(char16_t* units);
    int DeliverCodePoint(std::uint32_t codePoint, char16_t* units);
    bool FillBlock();
    bool ReadRawByte(unsigned char& byte);
    bool ReadUnit(std::uint16_t& unit);
    bool GetChar(char16_t& ch);
    // Puts "</name>" before the characters still to be read.
    void PushEndTag(const std::u16string& name);

    void BeginRecord(XMLItem& item);
    Step ReadBetween(XMLItem& item);
    Step ReadText(XMLItem& item, bool inQuote);
    Step ReadStartTag(XMLItem& item);
    bool ReadPlainStartTag(XMLItem& item, Step& step);
    Step CloseStartTag(XMLItem& item);
    Step ReadEndTag(XMLItem& item);
    Step CloseEndTag(XMLItem& item);
    Step ReadInstruction(XMLItem& item);
    Step ReadComment(XMLItem& item);
    Step EndOfInput(bool inElement);
    // Appends the characters from the read position up to the next one that
    // any bit of stopMask marks, within the decoded chunk.
    void TakeRun(std::u16string& target, unsigned stopMask);
    std::u16string& AddAttribute(XMLItem& item);
    std::u16string& StoreAttribute(XMLItem& item, const char16_t* name, std::size_t nameLength,
                                   const char16_t* value, std::size_t valueLength, bool valueHasEntity);
    // False, with the document failed, when the element would open a
    // section longer than kMaxSectionLength.
    bool FinishStartTag(XMLItem& item, bool empty, bool nameIsPlain);
    void SpareParkedAttributes();
    void CloseFile();
    void Fail(std::u16string text);

    using Attributes = decltype(XMLItem::m_attributes);

    std::string m_fileName;
    std::u16string m_errorText;
    int m_lineNumber = 0;
    PakFile* m_file = nullptr;
    bool m_failed = false;
    std::u16string m_section;
    CharReader m_reader = CharReader::Utf8;
    bool m_firstChar = true;
    bool m_swapBytes = false;

    // Bytes read through the file layer, one call of the layer per block.
    std::unique_ptr<unsigned char[]> m_block;
    std::size_t m_blockPos = 0;
    std::size_t m_blockEnd = 0;
    // Decoded characters; those before m_pos are read, and the space in
    // front of a chunk takes a synthetic end tag without moving anything.
    std::vector<char16_t> m_chars;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    bool m_readError = false;
    // Bad input ended the last chunk: the next refill reports it.
    bool m_errorPending = false;

    // The record under construction: the pending attribute, whether the
    // texts hold a '&' to decode, character data before it is handed out.
    std::u16string m_key;
    std::u16string m_attributeValue;
    bool m_keyHasEntity = false;
    bool m_attributeValueHasEntity = false;
    bool m_valueHasEntity = false;
    std::vector<char16_t> m_text;
    // An empty element read in one pass: the next call answers its end tag,
    // named by the last m_endTagLength characters of the section, without
    // reading the tag back.
    bool m_endTagDue = false;
    std::size_t m_endTagLength = 0;
    // Attribute nodes of earlier records, reused with their strings so that
    // a steady parse allocates nothing per element: the last record's
    // attributes whole (a start tag with the same names takes them back and
    // only sets the values), and single nodes.
    Attributes m_parkedAttributes;
    // Where each attribute of the last start tag read in one pass stood
    // among the parked nodes, in the order of the tag.
    std::vector<unsigned char> m_attributeOrder;
    std::vector<Attributes::node_type> m_spareAttributes;
};

} // namespace Vivra
