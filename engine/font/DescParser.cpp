// The font-descriptor reader: the file's characters into commands, commands
// into value trees, and the conversions the command handlers use.
#include "engine/font/DescParser.h"

#include "engine/pak/pak_base.h"
#include "engine/util/TextUtil.h"

#include <algorithm>

namespace Vivra {

namespace {

// What a UTF-16 read answers when fewer than two bytes remain.
constexpr int kNoWideChar = 0xFFFF;

bool IsQuote(char16_t c) { return c == u'\'' || c == u'"'; }
// A comma separates exactly as a blank does, so "1,2", "1 2" and "1 , 2" give the same two values.
bool IsListSeparator(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u','; }

// Appends a parsed value. Most lists are short (a glyph's rectangle, an
// offset), so the first value makes room for four: one allocation where
// growing one by one would take three.
void AddElement(ListDataElement& list, std::unique_ptr<DataElement> element)
{
    // Only a list that has never held anything has no capacity, so the reservation happens once; a
    // longer list then grows as the vector sees fit.
    if (list.elements.capacity() == 0)
        list.elements.reserve(4);
    list.elements.push_back(std::move(element));
}

// Closes the file when the load leaves, however it leaves.
class OpenFile {
public:
    explicit OpenFile(PakFile* file) : m_file(file) {}
    ~OpenFile()
    {
        // An open that failed leaves a null pointer here, and there is nothing to close.
        if (m_file)
            PakClose(m_file);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    PakFile* get() const { return m_file; }

private:
    PakFile* m_file;
};

enum class Encoding { Bytes, Utf16Le, Utf16Be };

// The next character, or -1 at the end of the file.
int ReadChar(PakFile* file, Encoding encoding)
{
    // Each byte is one character as it stands, so a multi-byte UTF-8 sequence arrives as several
    // characters.
    if (encoding == Encoding::Bytes)
        return PakReadByte(file);
    if (PakIsAtEnd(file))
        return -1;
    const int unit = PakReadWideChar(file);
    // A lone last byte is no character: the file ends there.
    if (unit < 0 || unit == kNoWideChar)
        return -1;
    // The unit was read low byte first. In a big-endian file "A" is stored as 00 41 and read as
    // 0x4100; swapping gives 0x0041.
    return encoding == Encoding::Utf16Be ? ((unit & 0xFF) << 8) | ((unit >> 8) & 0xFF) : unit;
}

} // namespace

// Values ----------------------------------------------------------------------------------------

DataElement::~DataElement() = default;

std::unique_ptr<DataElement> SingleDataElementW::Duplicate() const
{
    return std::make_unique<SingleDataElementW>(text);
}

ListDataElement::ListDataElement(const ListDataElement& other) : DataElement(true)
{
    *this = other;
}

// A deep copy: every element is duplicated, so the two lists share no nodes. The copies are
// completed before the old elements go, so the source may even be a list nested inside this one.
ListDataElement& ListDataElement::operator=(const ListDataElement& other)
{
    if (this == &other)
        return *this;
    std::vector<std::unique_ptr<DataElement>> copies;
    copies.reserve(other.elements.size());
    for (const auto& element : other.elements)
        copies.push_back(element->Duplicate());
    elements = std::move(copies);
    return *this;
}

// The copy constructor assigns, and the assignment calls Duplicate on each element, so this
// recursion copies the whole tree.
std::unique_ptr<DataElement> ListDataElement::Duplicate() const
{
    return std::make_unique<ListDataElement>(*this);
}

// The parser's slots ------------------------------------------------------------------------------

DescParserW::~DescParserW() = default;

// Answers false every time, so that a failing step can store its message and leave in one
// statement: return Error(...).
bool DescParserW::Error(const std::u16string& text)
{
    errorText = text;
    return false;
}

// The name is put in upper case before the search, so keys must be stored in upper case to be
// found. The pointer still belongs to the map: it dies when its entry is replaced or erased.
DataElement* DescParserW::GetDefine(const std::u16string& name)
{
    const auto found = defines.find(ToUpperW(name));
    return found == defines.end() ? nullptr : found->second.get();
}

// Reading the file ------------------------------------------------------------------------------

bool DescParserW::LoadDescriptor(const std::string& path)
{
    // The allowance for values copied from defines is counted per load, so both counters restart.
    // The defines themselves are not reset here.
    charactersRead = 0;
    copiedValues = 0;
    errorText.clear();
    commandLine = 0;
    commandText.clear();
    OpenFile file(PakOpen(path.c_str(), "rb"));
    // A file that cannot be opened fails with an empty error text, unlike a command that reports
    // through Error.
    if (!file.get())
        return false;

    // Two bytes are read to look for a byte-order mark. Without one, or in a file shorter than two
    // bytes, the position goes back to the start so that those bytes are read as text.
    unsigned char mark[2] = {0, 0};
    const bool marked = PakRead(mark, 1, 2, file.get()) == 2;
    Encoding encoding = Encoding::Bytes;
    if (marked && mark[0] == 0xFF && mark[1] == 0xFE)
        encoding = Encoding::Utf16Le;
    else if (marked && mark[0] == 0xFE && mark[1] == 0xFF)
        encoding = Encoding::Utf16Be;
    else
        PakSeek(file.get(), 0, 0);

    bool atLineStart = true, inComment = false, inSingle = false, inDouble = false, escape = false;
    int32_t lineCount = 0;
    bool ok = true;
    const auto add = [&](char16_t c) {
        if (commandText.empty())
            commandLine = lineCount + 1;
        commandText += c;
    };
    // Runs the command read so far; the next one starts afresh.
    const auto endCommand = [&]() {
        // The text is cleared only after the command ran, so commandText and commandLine describe
        // it while its handler works. Empty text, as between two semicolons, runs nothing.
        if (!commandText.empty() && !ParseCommand(commandText))
            ok = false;
        commandText.clear();
        atLineStart = true;
        inComment = inSingle = inDouble = escape = false;
    };

    for (int read = ReadChar(file.get(), encoding); ok && read >= 0; read = ReadChar(file.get(), encoding)) {
        const char16_t c = char16_t(read);
        ++charactersRead;
        // Dropped before the escape is looked at, so CR LF and LF files read alike, and a
        // backslash before CR LF escapes the LF.
        if (c == u'\r')
            continue;
        // Both characters are kept because ParseLevel resolves escapes itself. This pass only has
        // to know that an escaped quote or semicolon ends nothing.
        if (escape) {
            // The held backslash goes in with the character it escapes.
            escape = false;
            add(u'\\');
            add(c);
            if (c == u'\n')
                ++lineCount;
            continue;
        }
        if (c == u'\n') {
            ++lineCount;
            // Blank lines add nothing to the command. The newline that ends a line of text is
            // added, since it separates the last token of that line from the first of the next.
            if (atLineStart)
                continue;
            atLineStart = true;
            if (inComment)
                inComment = false;
            else
                add(c);
            continue;
        }
        if (inComment)
            continue;
        if (atLineStart) {
            // atLineStart stays set through the indentation, so an indented # still opens a
            // comment. Later in a line # is ordinary text.
            if (c == u' ' || c == u'\t')
                continue;
            atLineStart = false;
            if (c == u'#') {
                inComment = true;
                continue;
            }
        }
        if (c == u'\\' && (inSingle || inDouble)) {
            escape = true;
            continue;
        }
        // A quote of one kind is plain text inside the other, so the apostrophe in "it's" opens
        // nothing.
        if (c == u'\'' && !inDouble)
            inSingle = !inSingle;
        else if (c == u'"' && !inSingle)
            inDouble = !inDouble;
        else if (c == u';' && !inSingle && !inDouble && (options & kSemicolonEndsCommand)) {
            // The semicolon itself is not stored. Without the option it is ordinary text, and the
            // whole file becomes one command, run after the loop.
            endCommand();
            continue;
        }
        add(c);
    }
    // Runs a last command that no semicolon closed. It can still fail, which is why ok is returned
    // afterwards.
    if (ok)
        endCommand();
    commandText.clear();
    commandLine = 0;
    return ok;
}

// Tokenising and dispatching ----------------------------------------------------------------------

bool DescParserW::ParseCommand(const std::u16string& text)
{
    // The tree lives only for this call, so a handler that wants to keep a value has to copy it or
    // move it out.
    ListDataElement values;
    size_t position = 0;
    if (!ParseToList(text, values, false, position))
        return false;
    // Text made of separators alone, such as a lone comma, is an empty command and succeeds.
    if (values.elements.empty())
        return true;
    // The first value names the command, so it must be a token: "(a b) c" is refused.
    if (values.elements.front()->isList)
        return Error(u"Missing Command");
    return HandleCommand(values);
}

// With insideList set, the text at position must be just past an opening parenthesis, and the call
// returns with position just past the matching closing one.
bool DescParserW::ParseToList(const std::u16string& text, ListDataElement& list, bool insideList, size_t& position)
{
    return ParseLevel(text, list, insideList, position, insideList ? 1 : 0);
}

// Parses one nesting level in a single pass and calls itself for each inner list. All levels
// advance the same position, so the outer one resumes after the inner list's closing parenthesis:
// "a (b, c) d" gives a, a list of b and c, then d. On failure the list may be partly filled.
bool DescParserW::ParseLevel(const std::u16string& text, ListDataElement& list, bool insideList, size_t& position,
                             int32_t depth)
{
    SingleDataElementW* token = nullptr;  // the token being built, owned by the list
    // The token's characters not yet copied into it: text[runStart, runEnd).
    // A token is mostly one unbroken run of the text, copied in one go; an
    // escape breaks the run, since its backslash stays out.
    size_t runStart = 0, runEnd = 0;
    bool inSingle = false, inDouble = false;
    const auto flush = [&]() {
        if (token && runEnd > runStart)
            token->text.append(text, runStart, runEnd - runStart);
        runStart = runEnd;
    };
    // The character at index goes into the token.
    const auto append = [&](size_t index) {
        // A token is made at its first character, so repeated separators produce no empty ones.
        // The pointer survives growth of the list, because the vector moves the owning pointers
        // and not the tokens.
        if (!token) {
            auto made = std::make_unique<SingleDataElementW>();
            token = made.get();
            AddElement(list, std::move(made));
            runStart = runEnd = index;
        } else if (index != runEnd) {
            // A gap means a backslash was skipped. For a\,b the run "a" is copied out, a new run
            // starts at the comma and takes in b, and the token becomes "a,b".
            flush();
            runStart = runEnd = index;
        }
        runEnd = index + 1;
    };
    const auto endToken = [&]() {
        flush();
        token = nullptr;
    };
    while (position < text.size()) {
        const size_t index = position++;
        const char16_t c = text[index];
        // Tested before quotes, separators and parentheses, so an escaped one is just a character
        // of the token.
        if (c == u'\\') {
            // The next character belongs to the token whatever it is; a
            // backslash that ends the text has none and is dropped.
            if (position < text.size())
                append(position++);
            continue;
        }
        if (inSingle || inDouble) {
            if (c == u'\'' && inSingle)
                inSingle = false;
            else if (c == u'"' && inDouble)
                inDouble = false;
            // The quotes stay in the token. Later steps tell a string from a name by its first
            // character, and Unquote removes them.
            append(index);
            continue;
        }
        if (c == u'\'' || c == u'"') {
            (c == u'\'' ? inSingle : inDouble) = true;
            append(index);
        } else if (IsListSeparator(c)) {
            endToken();
        } else if (c == u'(') {
            // A list must be set apart from the token before it: "a (b)" is two values, "a(b)" is
            // an error.
            if (token) {
                endToken();
                return Error(u"Unexpected List Start");
            }
            // Bounds this recursion, and with it the later ones that walk the finished tree.
            if (depth >= kMaxListDepth)
                return Error(u"Lists Nested Too Deeply");
            auto nested = std::make_unique<ListDataElement>();
            ListDataElement& inner = *nested;
            // The list takes ownership before the inner level is parsed. The reference stays good
            // because the nested object itself does not move.
            AddElement(list, std::move(nested));
            if (!ParseLevel(text, inner, true, position, depth + 1))
                return false;
        } else if (c == u')') {
            endToken();
            if (!insideList)
                return Error(u"Unexpected List End");
            return true;
        } else {
            append(index);
        }
    }
    endToken();
    // Checked before the open list, since an unclosed quote swallows the closing parenthesis and
    // is then the real cause.
    if (inSingle)
        return Error(u"Unterminated Single Quotes");
    if (inDouble)
        return Error(u"Unterminated Double Quotes");
    if (insideList)
        return Error(u"Unterminated List");
    return true;
}

// Values and conversions ------------------------------------------------------------------------

std::u16string DescParserW::Unquote(const std::u16string& text)
{
    // Only text that opens with a quote is changed, and only that kind of quote is removed. A
    // doubled quote gives one: 'it''s' becomes it's.
    if (text.empty() || !IsQuote(text[0]))
        return text;
    const char16_t quote = text[0];
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A quote stays only right after another one.
        if (text[i] != quote || (i > 0 && text[i - 1] == quote))
            out += text[i];
    }
    return out;
}

// Decided by the first character alone, so "-x" counts as immediate too. Whether a number is well
// formed is left to the conversions.
bool DescParserW::IsImmediate(const std::u16string& text)
{
    if (text.empty())
        return false;
    const char16_t c = text[0];
    return (c >= u'0' && c <= u'9') || c == u'-' || c == u'+' || IsQuote(c);
}

// A token that stands for itself without unquoting or lookup: empty, or starting with a digit or a
// sign.
bool DescParserW::IsLiteral(const DataElement& element)
{
    if (element.isList)
        return false;
    const std::u16string& text = static_cast<const SingleDataElementW&>(element).text;
    return text.empty() || (IsImmediate(text) && !IsQuote(text[0]));
}

namespace {

// The values in element, itself included, and how deep its lists nest (0 for
// a token). Stored values nest no deeper than the limit, so neither does this.
void Measure(const DataElement& element, size_t& count, int32_t& depth)
{
    // The count adds to what the caller passed in, so the first call must start at 0, while the
    // depth is set afresh. For (1 (2 3)) the count is 5, two lists and three tokens, and the depth
    // is 2.
    ++count;
    depth = 0;
    if (!element.isList)
        return;
    int32_t deepest = 0;
    for (const auto& item : static_cast<const ListDataElement&>(element).elements) {
        int32_t inner = 0;
        Measure(*item, count, inner);
        deepest = std::max(deepest, inner);
    }
    depth = deepest + 1;
}

} // namespace

// Must succeed before a define's value is duplicated. If each define's list held the previous one
// twice, sizes would double at every step, and twenty short commands would reach over a million
// values; the budget grows only with the characters read. level is the depth of the list receiving
// the copy.
bool DescParserW::ChargeCopy(const DataElement& value, int32_t level)
{
    size_t count = 0;
    int32_t depth = 0;
    Measure(value, count, depth);
    if (level + depth > kMaxListDepth)
        return Error(u"Lists Nested Too Deeply");
    const size_t allowed = kCopiedValuesAllowance + kCopiedValuesPerCharacter * charactersRead;
    // The subtraction cannot wrap below zero: with 100 allowed and 90 used, 10 remain; with 120
    // used, none do.
    if (count > allowed - std::min(allowed, copiedValues))
        return Error(u"Too Many Values From Defines");
    copiedValues += count;
    return true;
}

// Appends to target without clearing it. The source list itself counts as level 1, matching the
// depth that parsing gives it.
bool DescParserW::ExpandDefines(const ListDataElement& source, ListDataElement& target)
{
    return ExpandDefinesAt(source, target, 1);
}

bool DescParserW::ExpandDefinesAt(const ListDataElement& source, ListDataElement& target, int32_t level)
{
    for (const auto& element : source.elements) {
        if (element->isList) {
            if (level >= kMaxListDepth)
                return Error(u"Lists Nested Too Deeply");
            auto nested = std::make_unique<ListDataElement>();
            ListDataElement& inner = *nested;
            target.elements.push_back(std::move(nested));
            if (!ExpandDefinesAt(static_cast<const ListDataElement&>(*element), inner, level + 1))
                return false;
            continue;
        }
        const std::u16string& text = static_cast<const SingleDataElementW&>(*element).text;
        if (text.empty())
            continue;
        // Quotes go first because IsImmediate accepts them too, and would let the text through
        // with its quotes still on.
        if (IsQuote(text[0])) {
            target.elements.push_back(std::make_unique<SingleDataElementW>(Unquote(text)));
        } else if (IsImmediate(text)) {
            target.elements.push_back(std::make_unique<SingleDataElementW>(text));
        } else if (DataElement* value = GetDefine(text)) {
            if (!ChargeCopy(*value, level))
                return false;
            // The stored value goes in unexpanded, so a define that names itself cannot loop. A
            // list stays one nested value: with P as (1 2), the list (P 3) becomes ((1 2) 3).
            target.elements.push_back(value->Duplicate());
        } else {
            return Error(u"Unable to Dereference \"" + text + u"\"");
        }
    }
    return true;
}

// A list written in place is expanded onto the end of target; a name must stand for a stored list,
// which replaces target's contents. An unknown name or a define that is no list fails without
// setting an error text here.
bool DescParserW::GetValues(const DataElement* element, ListDataElement& target)
{
    if (!element)
        return false;
    if (element->isList)
        return ExpandDefines(static_cast<const ListDataElement&>(*element), target);
    const DataElement* value = GetDefine(static_cast<const SingleDataElementW&>(*element).text);
    // Level 0, because the stored list becomes target itself and is not nested in it.
    if (!value || !value->isList || !ChargeCopy(*value, 0))
        return false;
    target = static_cast<const ListDataElement&>(*value);
    return true;
}

bool DescParserW::DataToString(const DataElement* element, std::u16string& out)
{
    if (!element || element->isList)
        return false;
    const std::u16string& text = static_cast<const SingleDataElementW&>(*element).text;
    // A name without a define is no error here: the token's own text, unquoted, is the result. A
    // define that holds a list fails and leaves out unchanged.
    if (const DataElement* value = GetDefine(text)) {
        if (value->isList)
            return false;
        out = Unquote(static_cast<const SingleDataElementW&>(*value).text);
        return true;
    }
    out = Unquote(text);
    return true;
}

// Hands each text of a list to visit, which may answer false to stop. Items before the failing one
// have been visited by then, so a caller that gathers them must discard them. Visit must not keep
// the reference, which may be to a temporary.
template <class Visit>
bool DescParserW::VisitTexts(const DataElement* element, Visit visit)
{
    if (!element)
        return false;
    if (!element->isList) {
        // A define's list is taken as it is stored: its tokens are not
        // unquoted or looked up again.
        const std::u16string& name = static_cast<const SingleDataElementW&>(*element).text;
        const DataElement* value = GetDefine(name);
        // A lone token has to be a define's name. A bare 5 is looked up as well and is not taken
        // as a list of one.
        if (!value)
            return Error(u"Unable to Dereference \"" + name + u"\"");
        if (!value->isList)
            return false;
        for (const auto& item : static_cast<const ListDataElement&>(*value).elements) {
            if (item->isList || !visit(static_cast<const SingleDataElementW&>(*item).text))
                return false;
        }
        return true;
    }
    const auto& elements = static_cast<const ListDataElement&>(*element).elements;
    bool inPlace = true;
    // Looks through the whole list before visiting anything, because a name found halfway would
    // otherwise mean starting over with items already taken.
    for (const auto& item : elements) {
        if (item->isList) {
            inPlace = false;
            break;
        }
        const std::u16string& text = static_cast<const SingleDataElementW&>(*item).text;
        if (!text.empty() && !IsImmediate(text)) {  // a name to look up
            inPlace = false;
            break;
        }
    }
    if (inPlace) {
        // No defines and no nested lists: expanding would only drop the
        // empty tokens and unquote the quoted ones, which can be done here.
        for (const auto& item : elements) {
            const std::u16string& text = static_cast<const SingleDataElementW&>(*item).text;
            if (text.empty())
                continue;
            if (!(IsQuote(text[0]) ? visit(Unquote(text)) : visit(text)))
                return false;
        }
        return true;
    }
    // Names to look up or lists inside: the expansion reports what it cannot
    // resolve, anywhere in the list, before any item is taken.
    ListDataElement values;
    if (!ExpandDefines(static_cast<const ListDataElement&>(*element), values))
        return false;
    for (const auto& item : values.elements) {
        if (item->isList || !visit(static_cast<const SingleDataElementW&>(*item).text))
            return false;
    }
    return true;
}

namespace {

// The number of values a list argument may give: a bound to reserve for.
size_t ListSize(const DataElement* element)
{
    // An argument given as a define's name answers 0, and the vector then simply grows as values
    // arrive.
    return element && element->isList ? static_cast<const ListDataElement&>(*element).elements.size() : 0;
}

} // namespace

// Parses each text that VisitTexts delivers into out. It is all or nothing: one value that does
// not parse fails the call and leaves out empty, never partly filled.
template <class Value, class Parse>
bool DescParserW::CollectValues(const DataElement* element, std::vector<Value>& out, Parse parse)
{
    out.clear();
    out.reserve(ListSize(element));
    const bool done = VisitTexts(element, [&](const std::u16string& text) {
        Value value{};
        if (!parse(text, &value))
            return false;
        out.push_back(std::move(value));
        return true;
    });
    if (!done)
        out.clear();
    return done;
}

// Strings written in place arrive without quotes; those from a define's list arrive exactly as
// stored.
bool DescParserW::DataToStringVector(const DataElement* element, std::vector<std::u16string>& out)
{
    return CollectValues(element, out, [](const std::u16string& text, std::u16string* value) {
        *value = text;
        return true;
    });
}

bool DescParserW::DataToIntVector(const DataElement* element, std::vector<int>& out)
{
    return CollectValues(element, out, [](const std::u16string& text, int* value) { return ParseInt(text, value); });
}

bool DescParserW::DataToDoubleVector(const DataElement* element, std::vector<double>& out)
{
    return CollectValues(element, out,
                         [](const std::u16string& text, double* value) { return ParseDouble(text, value); });
}

// Writes a value back as text, so (1 (2 3)) gives "(1, (2, 3))". Tokens appear as stored, names
// are not looked up, and null gives an empty string.
std::u16string DescParserW::DataElementToString(const DataElement* element)
{
    if (!element)
        return std::u16string();
    if (!element->isList)
        return static_cast<const SingleDataElementW&>(*element).text;
    std::u16string out = u"(";
    const auto& elements = static_cast<const ListDataElement&>(*element).elements;
    for (size_t i = 0; i < elements.size(); ++i) {
        if (i > 0)
            out += u", ";
        out += DataElementToString(elements[i].get());
    }
    return out + u")";
}

} // namespace Vivra
