#include "platform/registry.h"

#include "platform/platform_log.h"

#include "nelvo/codepage.h"
#include "nelvo/folders.h"
#include "nelvo/path.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string_view>
#include <vector>

namespace platform {

struct RegistryKey {
    std::string folder;     // $XDG_CONFIG_HOME/<company>/<product>
    std::string file;       // folder + "/registry.txt"
    std::string section;    // sub-key below the product key, '\'-separated; "" for the key itself
    DWORD access = 0;
};

namespace {

constexpr std::size_t kMaxLine = 64 * 1024;
constexpr char kFileName[] = "registry.txt";
constexpr char kLockName[] = "registry.lock";

std::atomic<bool> g_fail_before_replace{false};

// Live handles, so that a stale or foreign handle is an error, not a crash.
std::mutex g_handles_lock;
std::set<RegistryKey*> g_handles;

bool valid_handle(HKEY key)
{
    std::lock_guard<std::mutex> hold(g_handles_lock);
    return g_handles.count(key) != 0;
}

char lower_ascii(char ch)
{
    return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
}

bool same_name(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower_ascii(a[i]) != lower_ascii(b[i]))
            return false;
    return true;
}

// ---------------------------------------------------------------------------
// The store in memory

struct Value {
    std::string name;
    DWORD type = REG_NONE;
    std::string data;
};

struct Section {
    std::string name;       // "" for the product key itself
    std::vector<Value> values;
};

struct Store {
    std::vector<Section> sections;   // sections[0] is always the product key itself

    Store() { sections.emplace_back(); }

    Section* find(std::string_view name)
    {
        for (Section& section : sections)
            if (same_name(section.name, name))
                return &section;
        return nullptr;
    }
    Section& get(std::string_view name)
    {
        if (Section* found = find(name))
            return *found;
        sections.push_back(Section{std::string(name), {}});
        return sections.back();
    }
    // A sub-key exists when its own section or one below it does.
    bool has_key(std::string_view name) const
    {
        if (name.empty())
            return true;
        for (const Section& section : sections) {
            std::string_view other = section.name;
            if (other.size() >= name.size() && same_name(other.substr(0, name.size()), name) &&
                (other.size() == name.size() || other[name.size()] == '\\'))
                return true;
        }
        return false;
    }
};

Value* find_value(Section& section, std::string_view name)
{
    for (Value& value : section.values)
        if (same_name(value.name, name))
            return &value;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Key paths

bool valid_component(std::string_view part)
{
    return !part.empty() && part != "." && part != ".." && part.find('/') == std::string_view::npos &&
           part.find('\0') == std::string_view::npos;
}

// Splits a '\'-separated path; an empty path gives no components. False when
// a component is empty, "." or "..", or holds '/'.
bool split_key_path(std::string_view path, std::vector<std::string>& parts)
{
    if (path.empty())
        return true;
    std::size_t start = 0;
    while (true) {
        std::size_t end = path.find('\\', start);
        std::string_view part = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!valid_component(part))
            return false;
        parts.emplace_back(part);
        if (end == std::string_view::npos)
            return true;
        start = end + 1;
    }
}

enum class Resolve { ok, malformed, unmapped };

// The full path of sub_key below key: folder, file and section of the store.
Resolve resolve_key(HKEY key, const char* sub_key, RegistryKey& out)
{
    std::vector<std::string> parts;
    if (key != HKEY_CURRENT_USER) {
        out.folder = key->folder;
        out.file = key->file;
        out.section = key->section;
        if (!split_key_path(sub_key ? sub_key : "", parts))
            return Resolve::malformed;
        for (const std::string& part : parts)
            out.section += (out.section.empty() ? "" : "\\") + part;
        return Resolve::ok;
    }
    if (!split_key_path(sub_key ? sub_key : "", parts))
        return Resolve::malformed;
    if (parts.size() < 3 || !same_name(parts[0], "SOFTWARE"))
        return Resolve::unmapped;
    std::string home = nelvo::xdg_config_home();
    if (home.empty())
        return Resolve::unmapped;
    // Company and product folders match without regard to case, like the keys.
    out.folder = nelvo::resolve_path(home + "/" + parts[1] + "/" + parts[2]);
    out.file = nelvo::resolve_path(out.folder + "/" + kFileName);
    out.section.clear();
    for (std::size_t i = 3; i < parts.size(); ++i)
        out.section += (out.section.empty() ? "" : "\\") + parts[i];
    return Resolve::ok;
}

// ---------------------------------------------------------------------------
// The file format
//
//   ; comment
//   "name"=dword:0000002a
//   "name"=hex:01,ff
//   "name"=hex(7):41,00        (any other type, by number)
//   "name"=sz:"text"
//   [Sub\\Key]
//
// Values before the first section belong to the key itself. In names, texts
// and section names \" and \\ stand for the quote and the backslash and \xHH
// for any byte outside printable ASCII.

const char kHex[] = "0123456789abcdef";

void append_escaped(std::string& out, std::string_view text)
{
    for (unsigned char ch : text) {
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += static_cast<char>(ch);
        } else if (ch < 0x20 || ch > 0x7E) {
            out += "\\x";
            out += kHex[ch >> 4];
            out += kHex[ch & 15];
        } else {
            out += static_cast<char>(ch);
        }
    }
}

int hex_digit(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

// Reads an escaped text up to an unescaped '"' (not consumed). False on a bad
// escape or when the text does not end.
bool read_escaped(std::string_view line, std::size_t& pos, std::string& out)
{
    while (pos < line.size()) {
        char ch = line[pos];
        if (ch == '"')
            return true;
        if (ch != '\\') {
            out += ch;
            ++pos;
            continue;
        }
        if (pos + 1 >= line.size())
            return false;
        char next = line[pos + 1];
        if (next == '"' || next == '\\') {
            out += next;
            pos += 2;
        } else if (next == 'x' && pos + 3 < line.size() && hex_digit(line[pos + 2]) >= 0 &&
                   hex_digit(line[pos + 3]) >= 0) {
            out += static_cast<char>(hex_digit(line[pos + 2]) * 16 + hex_digit(line[pos + 3]));
            pos += 4;
        } else {
            return false;
        }
    }
    return false;
}

bool read_quoted(std::string_view line, std::size_t& pos, std::string& out)
{
    if (pos >= line.size() || line[pos] != '"')
        return false;
    ++pos;
    if (!read_escaped(line, pos, out))
        return false;
    ++pos;   // the closing quote
    return true;
}

bool starts_with(std::string_view text, std::size_t pos, std::string_view prefix)
{
    return text.size() - pos >= prefix.size() && text.compare(pos, prefix.size(), prefix) == 0;
}

// Comma-separated two-digit hexadecimal bytes to the end of the line.
bool read_hex_bytes(std::string_view line, std::size_t pos, std::string& out)
{
    if (pos == line.size())
        return true;
    while (true) {
        if (line.size() - pos < 2)
            return false;
        int high = hex_digit(line[pos]);
        int low = hex_digit(line[pos + 1]);
        if (high < 0 || low < 0)
            return false;
        out += static_cast<char>(high * 16 + low);
        pos += 2;
        if (pos == line.size())
            return true;
        if (line[pos] != ',')
            return false;
        ++pos;
    }
}

bool parse_value_line(std::string_view line, Value& value)
{
    std::size_t pos = 0;
    // A name is a C text for every caller: a zero inside it could never be asked for.
    if (!read_quoted(line, pos, value.name) || value.name.size() > kRegistryMaxNameLength ||
        value.name.find('\0') != std::string::npos)
        return false;
    if (pos >= line.size() || line[pos] != '=')
        return false;
    ++pos;
    if (starts_with(line, pos, "dword:")) {
        pos += 6;
        if (line.size() - pos != 8)
            return false;
        std::uint32_t number = 0;
        for (std::size_t i = 0; i < 8; ++i) {
            int digit = hex_digit(line[pos + i]);
            if (digit < 0)
                return false;
            number = number * 16 + static_cast<std::uint32_t>(digit);
        }
        value.type = REG_DWORD;
        for (int i = 0; i < 4; ++i)
            value.data += static_cast<char>((number >> (8 * i)) & 0xFF);
        return true;
    }
    if (starts_with(line, pos, "hex:")) {
        value.type = REG_BINARY;
        return read_hex_bytes(line, pos + 4, value.data) && value.data.size() <= kRegistryMaxValueSize;
    }
    if (starts_with(line, pos, "hex(")) {
        pos += 4;
        std::uint64_t number = 0;
        std::size_t digits = 0;
        while (pos < line.size() && hex_digit(line[pos]) >= 0 && digits < 8) {
            number = number * 16 + static_cast<std::uint64_t>(hex_digit(line[pos]));
            ++pos;
            ++digits;
        }
        if (digits == 0 || !starts_with(line, pos, "):"))
            return false;
        value.type = static_cast<DWORD>(number);
        return read_hex_bytes(line, pos + 2, value.data) && value.data.size() <= kRegistryMaxValueSize;
    }
    if (starts_with(line, pos, "sz:")) {
        pos += 3;
        value.type = REG_SZ;
        return read_quoted(line, pos, value.data) && pos == line.size() &&
               value.data.size() <= kRegistryMaxValueSize;
    }
    return false;
}

bool parse_section_line(std::string_view line, std::string& name)
{
    if (line.size() < 2 || line.front() != '[' || line.back() != ']')
        return false;
    std::string_view inner = line.substr(1, line.size() - 2);
    std::string raw;
    std::size_t pos = 0;
    // Section names use the same escapes; an unescaped quote cannot occur.
    std::string quoted = std::string(inner) + "\"";
    if (!read_escaped(quoted, pos, raw) || pos != inner.size())
        return false;
    std::vector<std::string> parts;
    if (!split_key_path(raw, parts))
        return false;
    name = raw;
    return true;
}

std::string format_value(const Value& value)
{
    std::string line = "\"";
    append_escaped(line, value.name);
    line += "\"=";
    if (value.type == REG_DWORD && value.data.size() == 4) {
        std::uint32_t number = 0;
        for (int i = 3; i >= 0; --i)
            number = number * 256 + static_cast<unsigned char>(value.data[static_cast<std::size_t>(i)]);
        char digits[16];
        std::snprintf(digits, sizeof digits, "dword:%08x", number);
        line += digits;
    } else if (value.type == REG_SZ) {
        line += "sz:\"";
        append_escaped(line, value.data);
        line += '"';
    } else {
        if (value.type == REG_BINARY) {
            line += "hex:";
        } else {
            char tag[24];
            std::snprintf(tag, sizeof tag, "hex(%x):", static_cast<unsigned>(value.type));
            line += tag;
        }
        for (std::size_t i = 0; i < value.data.size(); ++i) {
            unsigned char byte = static_cast<unsigned char>(value.data[i]);
            if (i)
                line += ',';
            line += kHex[byte >> 4];
            line += kHex[byte & 15];
        }
    }
    line += '\n';
    return line;
}

std::string format_store(const Store& store)
{
    std::string text = "; Brannoc settings\n";
    for (std::size_t i = 0; i < store.sections.size(); ++i) {
        const Section& section = store.sections[i];
        if (i > 0) {
            text += "\n[";
            append_escaped(text, section.name);
            text += "]\n";
        }
        for (const Value& value : section.values)
            text += format_value(value);
    }
    return text;
}

// Loads the store of file. A missing or unreadable file is an empty store
// (answered by exists = false); lines that cannot be read are skipped.
Store load_store(const std::string& file, bool* exists = nullptr)
{
    Store store;
    if (exists)
        *exists = false;
    FILE* in = std::fopen(file.c_str(), "rbe");
    if (!in)
        return store;
    if (exists)
        *exists = true;

    Section* current = &store.sections[0];
    bool skipping_section = false;
    std::size_t line_number = 0, skipped = 0, first_skipped = 0;

    auto take_line = [&](std::string_view line, bool overlong) {
        ++line_number;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        bool good = !overlong;
        if (good && (line.empty() || line[0] == ';' || line[0] == '#')) {
            return;
        } else if (good && line[0] == '[' && line.back() == ']') {
            // A header that cannot be read: its values have no key to go to.
            std::string name;
            good = parse_section_line(line, name);
            if (good) {
                current = &store.get(name);
                skipping_section = false;
            } else {
                skipping_section = true;
            }
        } else if (good) {
            Value value;
            good = parse_value_line(line, value) && !skipping_section;
            if (good) {
                if (Value* old = find_value(*current, value.name)) {
                    old->type = value.type;
                    old->data = std::move(value.data);
                } else {
                    current->values.push_back(std::move(value));
                }
            }
        }
        if (!good && skipped++ == 0)
            first_skipped = line_number;
    };

    std::string line;
    bool overlong = false;
    char buffer[8192];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
        std::string_view chunk(buffer, got);
        while (!chunk.empty()) {
            std::size_t end = chunk.find('\n');
            std::string_view piece = chunk.substr(0, end);
            if (!overlong) {
                if (line.size() + piece.size() > kMaxLine) {
                    overlong = true;
                    line.clear();
                } else {
                    line.append(piece.data(), piece.size());
                }
            }
            if (end == std::string_view::npos)
                break;
            take_line(line, overlong);
            line.clear();
            overlong = false;
            chunk.remove_prefix(end + 1);
        }
    }
    bool read_error = std::ferror(in) != 0;
    std::fclose(in);
    if (!line.empty() || overlong)
        take_line(line, overlong);   // a last line without its newline
    if (read_error)
        platform_log_warning << file << ": read error; the values read before it are kept";
    if (skipped)
        platform_log_warning << file << ": " << skipped << " unreadable line(s) skipped (first: line "
                             << first_skipped << ")";
    return store;
}

// Writes store to a temporary file beside file and puts it in its place.
LONG save_store(const std::string& folder, const std::string& file, const Store& store)
{
    std::string text = format_store(store);
    std::string temp = folder + "/" + kFileName + ".tmp-XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);   // mode 0600
    if (fd < 0)
        return ERROR_CANTWRITE;
    bool good = true;
    std::size_t done = 0;
    while (good && done < text.size()) {
        ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        good = wrote > 0;
        if (good)
            done += static_cast<std::size_t>(wrote);
    }
    good = good && ::fsync(fd) == 0;
    good = (::close(fd) == 0) && good;
    if (good && g_fail_before_replace.load())
        good = false;
    if (!good || !nelvo::replace_file(temp, file)) {
        ::unlink(temp.c_str());
        platform_log_warning << file << ": could not be written; it keeps its old values";
        return ERROR_CANTWRITE;
    }
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return ERROR_SUCCESS;
}

// The store's lock: an exclusive flock on a file beside the store, held for
// one read-change-write.
class StoreLock {
public:
    explicit StoreLock(const std::string& folder)
    {
        std::string path = folder + "/" + kLockName;
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_fd < 0)
            return;
        while (::flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(m_fd);
                m_fd = -1;
                return;
            }
        }
    }
    ~StoreLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);   // releases the lock
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

bool make_folders(const std::string& folder)
{
    // create_directories makes the folder part of a file path.
    return nelvo::create_directories(folder + "/", 0700);
}

// One locked change of the store behind key: change answers an error code,
// or ERROR_SUCCESS to have the store written.
template <class Change>
LONG change_store(const RegistryKey& key, Change change)
{
    if (!make_folders(key.folder))
        return ERROR_ACCESS_DENIED;
    StoreLock lock(key.folder);
    if (!lock.held())
        return ERROR_ACCESS_DENIED;
    Store store = load_store(key.file);
    LONG result = change(store);
    if (result != ERROR_SUCCESS)
        return result;
    return save_store(key.folder, key.file, store);
}

HKEY new_handle(const RegistryKey& key, DWORD access)
{
    RegistryKey* handle = new RegistryKey(key);
    handle->access = access;
    std::lock_guard<std::mutex> hold(g_handles_lock);
    g_handles.insert(handle);
    return handle;
}

bool valid_base(HKEY key)
{
    return key == HKEY_CURRENT_USER || valid_handle(key);
}

} // namespace

LONG RegCreateKeyEx(HKEY key, const char* sub_key, DWORD, const char*, DWORD, DWORD access, const void*,
                    HKEY* result, DWORD* disposition)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    if (!valid_base(key))
        return ERROR_INVALID_HANDLE;
    RegistryKey path;
    switch (resolve_key(key, sub_key, path)) {
    case Resolve::malformed:
        return ERROR_INVALID_PARAMETER;
    case Resolve::unmapped:
        return ERROR_ACCESS_DENIED;
    case Resolve::ok:
        break;
    }
    bool existed = false;
    LONG status = change_store(path, [&](Store& store) -> LONG {
        // An existing key is left as it is; writing it again does no harm.
        existed = nelvo::file_exists(path.file) && store.has_key(path.section);
        if (!path.section.empty())
            store.get(path.section);
        return ERROR_SUCCESS;
    });
    if (status != ERROR_SUCCESS)
        return status;
    if (disposition)
        *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    *result = new_handle(path, access);
    return ERROR_SUCCESS;
}

LONG RegOpenKeyEx(HKEY key, const char* sub_key, DWORD, DWORD access, HKEY* result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    if (!valid_base(key))
        return ERROR_INVALID_HANDLE;
    RegistryKey path;
    switch (resolve_key(key, sub_key, path)) {
    case Resolve::malformed:
        return ERROR_INVALID_PARAMETER;
    case Resolve::unmapped:
        return ERROR_FILE_NOT_FOUND;
    case Resolve::ok:
        break;
    }
    bool exists = false;
    Store store = load_store(path.file, &exists);
    if (!exists || !store.has_key(path.section))
        return ERROR_FILE_NOT_FOUND;
    *result = new_handle(path, access);
    return ERROR_SUCCESS;
}

namespace {

// Copies a value's type and bytes out with the documented size rules.
LONG copy_out(const Value& value, DWORD* type, BYTE* data, DWORD* size)
{
    if (data && !size)
        return ERROR_INVALID_PARAMETER;
    if (type)
        *type = value.type;
    if (!size)
        return ERROR_SUCCESS;
    DWORD needed = static_cast<DWORD>(value.data.size());
    if (data && *size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    if (data && needed)
        std::memcpy(data, value.data.data(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

} // namespace

LONG RegQueryValueEx(HKEY key, const char* name, DWORD*, DWORD* type, BYTE* data, DWORD* size)
{
    if (!valid_handle(key))
        return ERROR_INVALID_HANDLE;
    if (!(key->access & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    Store store = load_store(key->file);
    Section* section = store.find(key->section);
    Value* value = section ? find_value(*section, name ? name : "") : nullptr;
    if (!value)
        return ERROR_FILE_NOT_FOUND;
    return copy_out(*value, type, data, size);
}

LONG RegEnumValue(HKEY key, DWORD index, char* name, DWORD* name_size, DWORD*, DWORD* type, BYTE* data,
                  DWORD* size)
{
    if (!valid_handle(key))
        return ERROR_INVALID_HANDLE;
    if (!(key->access & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    if (!name || !name_size)
        return ERROR_INVALID_PARAMETER;
    Store store = load_store(key->file);
    Section* section = store.find(key->section);
    if (!section || index >= section->values.size())
        return ERROR_NO_MORE_ITEMS;
    const Value& value = section->values[index];
    if (*name_size <= value.name.size()) {
        *name_size = static_cast<DWORD>(value.name.size());
        return ERROR_MORE_DATA;
    }
    LONG status = copy_out(value, type, data, size);
    if (status != ERROR_SUCCESS)
        return status;
    std::memcpy(name, value.name.data(), value.name.size());
    name[value.name.size()] = '\0';
    *name_size = static_cast<DWORD>(value.name.size());
    return ERROR_SUCCESS;
}

LONG RegSetValueEx(HKEY key, const char* name, DWORD, DWORD type, const BYTE* data, DWORD size)
{
    if (!valid_handle(key))
        return ERROR_INVALID_HANDLE;
    if (!(key->access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    std::string value_name = name ? name : "";
    if (value_name.size() > kRegistryMaxNameLength || size > kRegistryMaxValueSize || (!data && size))
        return ERROR_INVALID_PARAMETER;
    std::string bytes(reinterpret_cast<const char*>(data), data ? size : 0);
    const RegistryKey& path = *key;
    return change_store(path, [&](Store& store) -> LONG {
        Section& section = store.get(path.section);
        if (Value* old = find_value(section, value_name)) {
            old->type = type;
            old->data = bytes;
        } else {
            section.values.push_back(Value{value_name, type, bytes});
        }
        return ERROR_SUCCESS;
    });
}

LONG RegDeleteValue(HKEY key, const char* name)
{
    if (!valid_handle(key))
        return ERROR_INVALID_HANDLE;
    if (!(key->access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    std::string value_name = name ? name : "";
    const RegistryKey& path = *key;
    return change_store(path, [&](Store& store) -> LONG {
        Section* section = store.find(path.section);
        if (!section)
            return ERROR_FILE_NOT_FOUND;
        for (auto it = section->values.begin(); it != section->values.end(); ++it) {
            if (same_name(it->name, value_name)) {
                section->values.erase(it);
                return ERROR_SUCCESS;
            }
        }
        return ERROR_FILE_NOT_FOUND;
    });
}

LONG RegDeleteValue(HKEY key, const char16_t* name)
{
    std::string narrow = nelvo::narrow(name ? std::u16string_view(name) : std::u16string_view());
    return RegDeleteValue(key, narrow.c_str());
}

LONG RegCloseKey(HKEY key)
{
    if (key == HKEY_CURRENT_USER)
        return ERROR_SUCCESS;
    {
        std::lock_guard<std::mutex> hold(g_handles_lock);
        if (!g_handles.erase(key))
            return ERROR_INVALID_HANDLE;
    }
    delete key;
    return ERROR_SUCCESS;
}

std::string RegistryFilePath(HKEY key)
{
    return valid_handle(key) ? key->file : std::string();
}

void SetRegistryFailBeforeReplaceForTesting(bool fail)
{
    g_fail_before_replace.store(fail);
}

} // namespace platform
