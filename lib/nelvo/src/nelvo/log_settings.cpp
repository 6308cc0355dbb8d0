#include "nelvo/log_settings.h"

#include "nelvo/file.h"
#include "nelvo/log.h"
#include "nelvo/report.h"

#include <cctype>
#include <climits>
#include <mutex>
#include <streambuf>

namespace nelvo {

namespace {

constexpr int value_all = 2147483647;

bool is_space(int ch) { return ch != EOF && std::isspace(static_cast<unsigned char>(ch)); }
bool is_digit(int ch) { return ch >= '0' && ch <= '9'; }
bool is_letter(int ch) { return ch != EOF && std::isalpha(static_cast<unsigned char>(ch)); }

enum class TokenKind { end, section, level, value, comment, directive, stray };

// A longer section name is no channel's: the header is refused, and the
// characters after the limit are read but not kept.
constexpr std::size_t section_name_limit = 255;

struct Token {
    TokenKind kind = TokenKind::end;
    std::string text;      // section name or value text
    int level = 0;         // level flag of a level word
    bool refused = false;  // a section name longer than the limit
};

// Reads the file's tokens one at a time.
class Tokenizer {
public:
    explicit Tokenizer(std::istream& in) : m_in(in) {}

    Token next()
    {
        skip_space();
        Token token;
        int ch = m_in.get();
        switch (ch) {
        case EOF:
            return token;
        case '[':
            token.kind = TokenKind::section;
            token.text = section_name();
            token.refused = token.text.size() > section_name_limit;
            return token;
        case '=':
            token.kind = TokenKind::value;
            token.text = value_text(0);
            return token;
        case '+':
        case '-':
            if (m_in.peek() == '=')
                throw_exception("NOT IMPLEMENTED");
            token.kind = TokenKind::value;
            token.text = value_text(static_cast<char>(ch));
            return token;
        case '*':
            token.kind = TokenKind::value;
            token.text = "+*";
            return token;
        case ';':
            skip_line();
            token.kind = TokenKind::comment;
            return token;
        case '/':
            if (m_in.peek() == '/') {
                skip_line();
                token.kind = TokenKind::comment;
            } else {
                token.kind = TokenKind::stray;
            }
            return token;
        case '#':
            while (is_letter(m_in.peek()))
                m_in.get();
            skip_space();
            skip_line();
            token.kind = TokenKind::directive;
            return token;
        case 'e':
        case 'w':
        case 'i':
            while (is_letter(m_in.peek()))
                m_in.get();
            token.kind = TokenKind::level;
            token.level = ch == 'e' ? level_error : ch == 'w' ? level_warning : level_info;
            return token;
        default:
            token.kind = TokenKind::stray;
            return token;
        }
    }

private:
    void skip_space()
    {
        while (is_space(m_in.peek()))
            m_in.get();
    }

    void skip_line()
    {
        for (int ch = m_in.get(); ch != EOF && ch != '\n'; ch = m_in.get()) {
        }
    }

    // After a backslash: the character it escapes.
    char escaped()
    {
        int ch = m_in.get();
        switch (ch) {
        case EOF: return '\\';
        case 'a': return '\a';
        case 'b': return '\b';
        case 'f': return '\f';
        case 'n': return '\n';
        case 'r': return '\r';
        case 't': return '\t';
        case 'v': return '\v';
        default: return static_cast<char>(ch);
        }
    }

    // After "[": the name, up to an unescaped "]" or, when quoted, up to the
    // matching quote followed by one more character (the closing bracket).
    std::string section_name()
    {
        skip_space();
        std::string name;
        auto keep = [&name](char ch) {
            if (name.size() <= section_name_limit)
                name += ch;
        };
        int quote = m_in.peek();
        if (quote == '"' || quote == '\'') {
            m_in.get();
            for (int ch = m_in.get(); ch != EOF; ch = m_in.get()) {
                if (ch == ']')
                    return name;
                if (ch == quote) {
                    skip_space();
                    m_in.get();
                    return name;
                }
                keep(ch == '\\' ? escaped() : static_cast<char>(ch));
            }
            return name;
        }
        for (int ch = m_in.get(); ch != EOF && ch != ']'; ch = m_in.get())
            keep(ch == '\\' ? escaped() : static_cast<char>(ch));
        return name;
    }

    // The value text after "=" (sign 0) or after a sign.
    std::string value_text(char sign)
    {
        skip_space();
        if (sign == 0) {
            int ch = m_in.peek();
            if (ch == '+' || ch == '-') {
                sign = static_cast<char>(m_in.get());
                skip_space();
            }
        }
        std::string text;
        if (sign)
            text += sign;
        int ch = m_in.peek();
        if (ch == '*') {
            m_in.get();
            return sign == '-' ? "-*" : "+*";
        }
        if (!is_digit(ch))
            return text + "*";
        while (is_digit(m_in.peek()))
            text += static_cast<char>(m_in.get());
        return text;
    }

    std::istream& m_in;
};

// Applies a value to the levels of mask in table.
void apply_value(LogLevels& table, int mask, int value)
{
    if (value > 0) {
        table.raise(mask, value);
    } else if (value == -value_all) {
        table.lower(mask, 0);
    } else if (value == 0) {
        table.lower(mask, 0);
        table.raise(mask, 0);
    } else {
        table.lower(mask, -value);
    }
}

// Reads a File through the standard stream interface.
class FileReadBuf : public std::streambuf {
public:
    explicit FileReadBuf(File& file) : m_file(file) {}

protected:
    int_type underflow() override
    {
        std::size_t got = m_file.read(m_buffer, sizeof m_buffer);
        if (got == 0)
            return traits_type::eof();
        setg(m_buffer, m_buffer, m_buffer + got);
        return traits_type::to_int_type(m_buffer[0]);
    }

private:
    File& m_file;
    char m_buffer[4096];
};

// Keeps the gate closed for its life.
class GateClosed {
public:
    GateClosed() { ++LogSettings::gate().disabled; }
    ~GateClosed() { --LogSettings::gate().disabled; }
    GateClosed(const GateClosed&) = delete;
    GateClosed& operator=(const GateClosed&) = delete;
};

} // namespace

int log_settings_value(const std::string& text)
{
    if (text == "+*")
        return value_all;
    if (text == "-*")
        return -value_all;
    std::size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    long long value = 0;
    for (; at < text.size() && is_digit(text[at]); ++at) {
        value = value * 10 + (text[at] - '0');
        if (value > value_all)
            value = value_all;
    }
    return static_cast<int>(negative ? -value : value);
}

void parse_log_settings(std::istream& in)
{
    Tokenizer tokens(in);
    // The current section's table, found once per header: values before any
    // header go to the table of the empty name, made at the first of them;
    // values under a refused header go nowhere.
    LogLevels* table = nullptr;
    bool table_known = false;
    bool defaults = false;
    Token previous;
    for (;;) {
        Token token = tokens.next();
        switch (token.kind) {
        case TokenKind::end:
            return;
        case TokenKind::comment:
            continue;
        case TokenKind::section:
            table_known = true;
            defaults = !token.refused && token.text == "*";
            table = token.refused ? nullptr : &LogSettings::find_or_create(token.text);
            break;
        case TokenKind::value: {
            std::lock_guard<std::recursive_mutex> hold(LogSettings::lock());
            if (!table_known) {
                table = &LogSettings::find_or_create("");
                table_known = true;
            }
            if (!table)
                break;
            int mask = previous.kind == TokenKind::level ? previous.level : level_all;
            apply_value(*table, mask, log_settings_value(token.text));
            if (defaults)
                LogSettings::propagate(LogSettings::defaults(), true);
            break;
        }
        default:
            break;
        }
        previous = std::move(token);
    }
}

void read_log_settings()
{
    // The file layer's own records about the settings file are dropped
    // meanwhile; the gate opens again however the reading ends.
    GateClosed closed;
    File file;
    if (!open_file(file, log_settings_file_name().c_str(), mode_in))
        return;
    FileReadBuf buffer(file);
    std::istream in(&buffer);
    try {
        parse_log_settings(in);
    } catch (const std::exception&) {
        // "+=" and "-=" are not supported: the statements before them stay.
    }
    file.close();
}

} // namespace nelvo
