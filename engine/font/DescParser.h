#pragma once
// The font-descriptor command language: a text file of commands, each a list
// of tokens and parenthesised lists, separated by semicolons. The parser
// reads the file through the engine's file layer, splits it into commands,
// turns each into a tree of values and hands it to HandleCommand; it knows no
// commands itself. Named values ("defines") are kept by upper-cased name, so
// names are case-insensitive.
//
// Files are UTF-16 (little- or big-endian, after a byte-order mark) or 8-bit,
// each byte one character code 0-255 with no code-page conversion. '#' after
// a line's (or a command's) leading blanks starts a comment that runs to the
// line's end; quotes (single or double) keep separators and semicolons; a
// backslash inside quotes keeps the next character from closing them.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Vivra {

// A value of the language: one token or a list.
class DataElement {
public:
    const bool isList;

    virtual ~DataElement();
    // A deep copy of the same class.
    virtual std::unique_ptr<DataElement> Duplicate() const = 0;

protected:
    explicit DataElement(bool list) : isList(list) {}
    DataElement(const DataElement& other) = default;
    DataElement& operator=(const DataElement&) = delete;
};

// One token, kept exactly as written (quote characters included).
class SingleDataElementW : public DataElement {
public:
    std::u16string text;

    SingleDataElementW() : DataElement(false) {}
    explicit SingleDataElementW(std::u16string value) : DataElement(false), text(std::move(value)) {}
    std::unique_ptr<DataElement> Duplicate() const override;
};

// An ordered list that owns its elements.
class ListDataElement : public DataElement {
public:
    std::vector<std::unique_ptr<DataElement>> elements;

    ListDataElement() : DataElement(true) {}
    ListDataElement(const ListDataElement& other);
    // The target's elements go; duplicates of the source's take their place.
    ListDataElement& operator=(const ListDataElement& other);
    std::unique_ptr<DataElement> Duplicate() const override;
};

class DescParserW {
public:
    // options: a semicolon outside quotes ends a command.
    static constexpr uint32_t kSemicolonEndsCommand = 1;
    // Lists nest at most this deep; deeper nesting fails the command, so that
    // no file can exhaust the stack.
    static constexpr int32_t kMaxListDepth = 256;

    // Values copied out of defines, over one load: at most this many per
    // character read, plus a fixed allowance. Defines that name one another
    // in a few lines would otherwise ask for more memory than any machine has.
    static constexpr size_t kCopiedValuesPerCharacter = 16;
    static constexpr size_t kCopiedValuesAllowance = 65536;

    uint32_t options = kSemicolonEndsCommand;  // fixed by the constructor
    std::u16string errorText;                  // the last text given to Error
    int32_t commandLine = 0;                   // 1-based line the current command began on; 0 between loads
    std::u16string commandText;                // the command being read
    std::map<std::u16string, std::unique_ptr<DataElement>> defines;  // by upper-cased name

    DescParserW() = default;
    DescParserW(const DescParserW&) = delete;
    DescParserW& operator=(const DescParserW&) = delete;

    // Keeps the text as the error text; false.
    virtual bool Error(const std::u16string& text);
    // The define of that name (any letter case), or null.
    virtual DataElement* GetDefine(const std::u16string& name);
    // One command's values; false stops the load.
    virtual bool HandleCommand(ListDataElement& values) = 0;
    virtual ~DescParserW();

    // Reads and runs the whole file. False when it cannot be opened (with no
    // message) or a command failed; the commands before it keep their effect.
    bool LoadDescriptor(const std::string& path);
    // Tokenises one command and dispatches it: an empty one succeeds, one
    // whose first value is a list fails with "Missing Command".
    bool ParseCommand(const std::u16string& text);
    // The tokeniser, from position on; inside a nested list (insideList)
    // it returns at the closing parenthesis.
    bool ParseToList(const std::u16string& text, ListDataElement& list, bool insideList, size_t& position);

    // The text without its surrounding quotes; a doubled quote inside gives
    // one. A text that does not start with a quote comes back as it is.
    static std::u16string Unquote(const std::u16string& text);
    // The first character is a digit, '-', '+' or a quote.
    static bool IsImmediate(const std::u16string& text);
    // A token that expanding defines keeps as it is, whatever the defines:
    // empty, or immediate without a quote (a number, say). Lists of such
    // tokens can be read in place instead of through an expanded copy.
    static bool IsLiteral(const DataElement& element);

    // Copies the list into target: lists stay lists, quoted tokens are
    // unquoted, numbers kept, and every other token replaced by a copy of
    // the define it names (`Unable to Dereference "name"` otherwise).
    bool ExpandDefines(const ListDataElement& source, ListDataElement& target);
    // A list argument, inline or by the name of a define that holds a list.
    bool GetValues(const DataElement* element, ListDataElement& target);
    // Counts a copy of value, about to be made at nesting level (1: inside
    // the outermost list), against the load's allowance of copied values
    // and the nesting limit; false with the error when it passes either.
    bool ChargeCopy(const DataElement& value, int32_t level);
    // One text argument: a define's text or the token's own, unquoted.
    bool DataToString(const DataElement* element, std::u16string& out);
    // Conversions of a list argument; on failure the output is empty.
    bool DataToStringVector(const DataElement* element, std::vector<std::u16string>& out);
    // Integers: optional '-', decimal digits or "0x" and hexadecimal ones.
    bool DataToIntVector(const DataElement* element, std::vector<int>& out);
    // Decimals: optional '-', digits, optional '.' and digits (no exponent).
    bool DataToDoubleVector(const DataElement* element, std::vector<double>& out);
    // A token's text, or "(" + the elements joined by ", " + ")".
    static std::u16string DataElementToString(const DataElement* element);

private:
    // Hands each text DataToStringVector would give, in order, to visit,
    // which answers false to stop the conversion; false when the conversion
    // fails or was stopped. Lists of literals are read in place.
    template <class Visit>
    bool VisitTexts(const DataElement* element, Visit visit);
    // The texts converted one by one by parse (text, &value) → bool into
    // out; on failure out is empty.
    template <class Value, class Parse>
    bool CollectValues(const DataElement* element, std::vector<Value>& out, Parse parse);
    bool ParseLevel(const std::u16string& text, ListDataElement& list, bool insideList, size_t& position,
                    int32_t depth);
    bool ExpandDefinesAt(const ListDataElement& source, ListDataElement& target, int32_t level);

    size_t charactersRead = 0;  // over the current load
    size_t copiedValues = 0;    // over the current load
};

} // namespace Vivra
