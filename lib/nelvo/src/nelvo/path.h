#pragma once
// Fixed-capacity path texts, splitting and joining paths, and the well-known
// folders (current, temporary, the executable's, the per-user data folder).
//
// Paths are 8-bit texts. Data files may spell them the Windows way: both '\'
// and '/' separate components, and normalize_path gives the form the file
// system wants.
#include <climits>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace nelvo {

// A text of at most Capacity characters in a fixed array; no heap. An
// operation whose result would not fit fails (answers false) and leaves the
// text as it was: paths are never silently cut.
template <std::size_t Capacity>
class FixedText {
public:
    static constexpr std::size_t capacity = Capacity;
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    FixedText() { m_data[0] = '\0'; }
    explicit FixedText(std::string_view text) { m_data[0] = '\0'; assign(text); }

    bool assign(std::string_view text)
    {
        if (text.size() > Capacity)
            return false;
        if (!text.empty())
            std::memmove(m_data, text.data(), text.size());
        m_end = text.size();
        m_data[m_end] = '\0';
        return true;
    }
    bool assign(const char* text) { return assign(std::string_view(text ? text : "")); }

    bool append(std::string_view text)
    {
        if (text.size() > Capacity - m_end)
            return false;
        if (!text.empty())
            std::memmove(m_data + m_end, text.data(), text.size());
        m_end += text.size();
        m_data[m_end] = '\0';
        return true;
    }
    bool append(const char* text) { return append(std::string_view(text ? text : "")); }
    template <std::size_t Other>
    bool append(const FixedText<Other>& other) { return append(other.view()); }
    bool append(std::size_t count, char ch)
    {
        if (count > Capacity - m_end)
            return false;
        std::memset(m_data + m_end, ch, count);
        m_end += count;
        m_data[m_end] = '\0';
        return true;
    }

    // Erases up to count characters at pos; both are bounded by the end.
    void erase(std::size_t pos, std::size_t count = npos)
    {
        if (pos >= m_end)
            return;
        if (count > m_end - pos)
            count = m_end - pos;
        std::memmove(m_data + pos, m_data + pos + count, m_end - pos - count);
        m_end -= count;
        m_data[m_end] = '\0';
    }

    // Appends value in base 36 (0-9, then a-z), only its last six digits;
    // with zero_fill the digits are first padded with '0' to six.
    bool append_counter(unsigned long long value, bool zero_fill)
    {
        constexpr std::size_t width = 6;
        char digits[width];
        std::size_t count = 0;
        do {
            unsigned digit = static_cast<unsigned>(value % 36);
            digits[count++] = static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10);
            value /= 36;
        } while (value != 0 && count < width);
        while (zero_fill && count < width)
            digits[count++] = '0';
        char text[width];
        for (std::size_t i = 0; i < count; ++i)
            text[i] = digits[count - 1 - i];
        return append(std::string_view(text, count));
    }

    std::size_t find(char ch) const { return view().find(ch); }
    std::size_t find_last_of(std::string_view set) const { return view().find_last_of(set); }

    void clear() { m_end = 0; m_data[0] = '\0'; }
    const char* c_str() const { return m_data; }
    std::size_t size() const { return m_end; }
    bool empty() const { return m_end == 0; }
    std::string_view view() const { return std::string_view(m_data, m_end); }
    std::string str() const { return std::string(m_data, m_end); }
    char operator[](std::size_t i) const { return m_data[i]; }

private:
    char m_data[Capacity + 1];
    std::size_t m_end = 0;
};

// A whole path: as long as the system allows (PATH_MAX with its zero).
using PathBuf = FixedText<PATH_MAX - 1>;
// A short name part passed by value.
using NameBuf = FixedText<36>;

// The three parts of a path text.
struct SplitPath {
    std::string_view folder;     // without its final separator; empty when none
    std::string_view stem;
    std::string_view extension;  // with its dot; empty when the name has none
};

SplitPath split_path(std::string_view path);

// folder + "/" (when folder is not empty and does not end with a separator)
// + stem + extension. False when the result would not fit.
bool make_path(PathBuf& out, std::string_view folder, std::string_view stem,
               std::string_view extension);

// '\' becomes '/', repeated separators collapse; a leading '/' (an absolute
// path) is kept and a trailing separator is dropped unless it is the root.
std::string normalize_path(std::string_view path);

bool is_separator(char ch);

// Whether a name read from data may be joined below a folder: not absolute
// ("/" or "\" first) and without a ".." component (either separator).
bool is_contained_name(std::string_view name);

// Whether a name read from data may stand as one folder or file name inside
// a path: not empty, not "." or "..", and without '/', '\' or a control
// character, so that it can neither climb out of nor reach below the folder
// it is joined to.
bool is_path_component(std::string_view name);

// The path the file system should open for a data path: the normalised form
// when it exists as spelt; otherwise each component is matched without regard
// to ASCII case against the folder it lies in, so that data written with
// Windows spellings ("DATA\\Sub\\File.TXT") finds "data/sub/file.txt". A
// component with no match keeps its own spelling, as does the rest after it:
// a file about to be created gets the name it was given.
std::string resolve_path(std::string_view path);

// Each answers the length of the path written into out, 0 on failure.
std::size_t current_dir(PathBuf& out);
std::size_t temp_dir(PathBuf& out);          // $TMPDIR, else /tmp, with a final '/'
std::size_t module_file_name(PathBuf& out);  // the running executable

// Per-user folders of the XDG base directory rules: $XDG_DATA_HOME or
// ~/.local/share, $XDG_CONFIG_HOME or ~/.config. No final separator; empty
// when neither the variable nor a home folder is known.
std::string xdg_data_home();
std::string xdg_config_home();

// Shell folder numbers the program asks for.
constexpr int folder_personal = 5;       // the user's documents: $HOME
constexpr int folder_app_data = 26;      // per-user application data
constexpr int folder_local_app_data = 28;

// The folder of that number, not created; empty when unknown.
std::string special_folder(int folder);
// The per-user application-data folder (special folder 26).
std::string app_data_folder();

} // namespace nelvo
