// The settings store's file: values by key in memory, the text format, the
// snapshot kept per change of the file, and the locked atomic rewrite.
#include "platform/registry_store.h"
#include "nelvo/hex_digit.h"

#include "platform/platform_log.h"
#include "platform/registry.h"

#include "nelvo/file_replacement.h"
#include "nelvo/folders.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

namespace platform::registry_internal {

namespace {

// Counts the bytes before the newline, a '\r' included: read_store still takes a line of 65536
// bytes, and one byte more makes it overlong.
constexpr std::size_t kMaxLine = 64 * 1024;
constexpr char kFileName[] = "registry.txt";
// The lock needs a file of its own: save_store puts a new file in the store's place, and a flock
// on the store would stay with the replaced one.
constexpr char kLockName[] = "registry.lock";
// A file modified more recently than this may still change without its
// times changing (file system clocks tick coarsely, some by two seconds).
constexpr std::time_t kRacySeconds = 2;

// Read by save_store once the temporary file is complete, so the failure path runs while the old
// file is still in place.
std::atomic<bool> g_fail_before_replace{false};

// Bytes outside A to Z pass unchanged whatever the locale, so names that differ in the case of a
// non-ASCII letter are different names.
char lower_ascii(char ch)
{
    return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
}

} // namespace

// Both indexes are keyed by this form, so each lookup and insertion has to fold the name first; an
// unfolded key would never match.
std::string folded(std::string_view name)
{
    std::string out(name);
    for (char& ch : out)
        ch = lower_ascii(ch);
    return out;
}

// Gives the same answer as comparing the two folded() forms, without building the strings.
bool same_name(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower_ascii(a[i]) != lower_ascii(b[i]))
            return false;
    return true;
}

// Components are appended to parts, which is not cleared first; after a false answer it still
// holds those that came before the bad one.
bool split_key_path(std::string_view path, std::vector<std::string>& parts)
{
    if (path.empty())
        return true;
    std::size_t start = 0;
    while (true) {
        std::size_t end = path.find('\\', start);
        std::string_view part = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (part.empty() || part == "." || part == ".." || part.find('/') != std::string_view::npos ||
            part.find('\0') != std::string_view::npos)
            return false;
        parts.emplace_back(part);
        if (end == std::string_view::npos)
            return true;
        // After a trailing '\' start equals path.size(), which substr allows: the next part is
        // empty, and "A\" is refused.
        start = end + 1;
    }
}

// ---------------------------------------------------------------------------
// The store in memory

const Value* Section::find(std::string_view name) const
{
    // The pointer leads into m_values, so a later put or erase on this section can leave it
    // dangling.
    auto found = m_index.find(folded(name));
    return found == m_index.end() ? nullptr : &m_values[found->second];
}

// An existing value keeps its position and the spelling of its name; only type and data change.
// The limit is tested after the lookup, so a full key still accepts new data for the names it has.
bool Section::put(Value value)
{
    std::string key = folded(value.name);
    auto found = m_index.find(key);
    if (found != m_index.end()) {
        Value& old = m_values[found->second];
        old.type = value.type;
        old.data = std::move(value.data);
        return true;
    }
    if (m_values.size() >= kRegistryMaxValuesPerKey)
        return false;
    // The size before push_back is the position the new value will get, so the index entry has to
    // be made first.
    m_index.emplace(std::move(key), m_values.size());
    m_values.push_back(std::move(value));
    return true;
}

bool Section::erase(std::string_view name)
{
    auto found = m_index.find(folded(name));
    if (found == m_index.end())
        return false;
    const std::size_t position = found->second;
    m_values.erase(m_values.begin() + static_cast<std::ptrdiff_t>(position));
    m_index.erase(found);
    // The values behind the gap moved down by one, and their index entries must follow: erasing
    // position 1 of four turns 2 and 3 into 1 and 2.
    for (auto& entry : m_index)
        if (entry.second > position)
            --entry.second;
    return true;
}

// Section 0 exists from the start under the empty name, so get("") finds it and adds nothing, and
// format_store can write the first section without a header.
Store::Store()
{
    m_sections.emplace_back();
    m_index.emplace("", 0);
}

const Section* Store::find(std::string_view name) const
{
    auto found = m_index.find(folded(name));
    return found == m_index.end() ? nullptr : &m_sections[found->second];
}

Section* Store::find(std::string_view name)
{
    auto found = m_index.find(folded(name));
    return found == m_index.end() ? nullptr : &m_sections[found->second];
}

// Adding a section may move the whole vector, so references and pointers from earlier calls are
// good only until a new name is added. A known section keeps its first spelling.
Section& Store::get(std::string_view name)
{
    if (Section* found = find(name))
        return *found;
    m_index.emplace(folded(name), m_sections.size());
    m_sections.emplace_back(std::string(name));
    return m_sections.back();
}

// Scans the sections because the index knows only full names. For "Audio" the section
// "audio\Mixer" counts, since a '\' follows the prefix, while "AudioEx" does not.
bool Store::has_key(std::string_view name) const
{
    if (name.empty())
        return true;
    for (const Section& section : m_sections) {
        std::string_view other = section.name();
        if (other.size() >= name.size() && same_name(other.substr(0, name.size()), name) &&
            (other.size() == name.size() || other[name.size()] == '\\'))
            return true;
    }
    return false;
}

namespace {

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

// A newline byte becomes \x0a, which keeps each name and text on one line of the file. The loop
// takes unsigned bytes so that the shift gives a kHex index from 0 to 15 for bytes above 0x7F too.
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
        } else if (next == 'x' && pos + 3 < line.size() && nelvo::hex_digit_value(line[pos + 2]) >= 0 &&
                   nelvo::hex_digit_value(line[pos + 3]) >= 0) {
            // For \x0a this is 0 * 16 + 10, one byte of value 10; the four characters of the
            // escape are then passed over.
            out += static_cast<char>(nelvo::hex_digit_value(line[pos + 2]) * 16 + nelvo::hex_digit_value(line[pos + 3]));
            pos += 4;
        } else {
            return false;
        }
    }
    return false;
}

// On success pos stands just behind the closing quote, where the caller checks what follows.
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

// Needs pos <= text.size(); a larger pos would make the unsigned subtraction wrap round.
bool starts_with(std::string_view text, std::size_t pos, std::string_view prefix)
{
    return text.size() - pos >= prefix.size() && text.compare(pos, prefix.size(), prefix) == 0;
}

// Comma-separated two-digit hexadecimal bytes to the end of the line.
bool read_hex_bytes(std::string_view line, std::size_t pos, std::string& out)
{
    // An empty list is valid: it is how format_value writes a value that has no data.
    if (pos == line.size())
        return true;
    while (true) {
        if (line.size() - pos < 2)
            return false;
        int high = nelvo::hex_digit_value(line[pos]);
        int low = nelvo::hex_digit_value(line[pos + 1]);
        if (high < 0 || low < 0)
            return false;
        out += static_cast<char>(high * 16 + low);
        pos += 2;
        if (pos == line.size())
            return true;
        if (line[pos] != ',')
            return false;
        // At least one more byte must follow a comma, so a list that ends in one fails the length
        // test of the next round.
        ++pos;
    }
}

// Each form must use up the line to its end. On false, value may be partly filled, and the caller
// has to drop it.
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
        // Exactly eight digits are required, so number fills its 32 bits without overflowing.
        if (line.size() - pos != 8)
            return false;
        std::uint32_t number = 0;
        for (std::size_t i = 0; i < 8; ++i) {
            int digit = nelvo::hex_digit_value(line[pos + i]);
            if (digit < 0)
                return false;
            number = number * 16 + static_cast<std::uint32_t>(digit);
        }
        // The data is kept lowest byte first whatever the host's byte order: dword:0000002a
        // becomes the bytes 2a 00 00 00.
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
        // Stops after eight digits, so the type fits in 32 bits; a ninth digit is left standing
        // and fails the test for "):".
        while (pos < line.size() && nelvo::hex_digit_value(line[pos]) >= 0 && digits < 8) {
            number = number * 16 + static_cast<std::uint64_t>(nelvo::hex_digit_value(line[pos]));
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
        // The position test refuses anything that follows the closing quote.
        return read_quoted(line, pos, value.data) && pos == line.size() &&
               value.data.size() <= kRegistryMaxValueSize;
    }
    return false;
}

// Expects the line without its line end, since the last character must be ']'. The name "[]" is
// accepted and leads back to the product key itself.
bool parse_section_line(std::string_view line, std::string& name)
{
    if (line.size() < 2 || line.front() != '[' || line.back() != ']')
        return false;
    std::string_view inner = line.substr(1, line.size() - 2);
    std::string raw;
    std::size_t pos = 0;
    // Section names use the same escapes; an unescaped quote cannot occur.
    std::string quoted = std::string(inner) + "\"";
    // The added quote is the end that read_escaped looks for. Stopping before inner.size() means
    // an unescaped quote inside the name; a lone backslash at the end escapes the added quote, and
    // the text then never ends.
    if (!read_escaped(quoted, pos, raw) || pos != inner.size())
        return false;
    std::vector<std::string> parts;
    // Only the verdict of the split is used; the name stays one path, with its escapes resolved.
    if (!split_key_path(raw, parts))
        return false;
    name = raw;
    return true;
}

// Writes the forms that parse_value_line reads. The dword form needs exactly four bytes, so a
// REG_DWORD of another length goes out as hex with its type number and keeps its data.
std::string format_value(const Value& value)
{
    std::string line = "\"";
    append_escaped(line, value.name);
    line += "\"=";
    if (value.type == REG_DWORD && value.data.size() == 4) {
        std::uint32_t number = 0;
        // Starts at the last byte because the data is lowest byte first: 2a 00 00 00 gives
        // 0000002a.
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
            // Room for the longest tag: "hex(", eight digits, "):" and the final zero make 15
            // characters.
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

// Sections and values go out in the order they are held. A section without values still gets its
// header, so the key goes on existing, while comments typed into the file are lost because the
// store does not hold them.
std::string format_store(const Store& store)
{
    std::string text = "; Brannoc settings\n";
    const std::vector<Section>& sections = store.sections();
    for (std::size_t i = 0; i < sections.size(); ++i) {
        if (i > 0) {
            text += "\n[";
            append_escaped(text, sections[i].name());
            text += "]\n";
        }
        for (const Value& value : sections[i].values())
            text += format_value(value);
    }
    return text;
}

// Reads the store from an open file, at most kRegistryMaxFileSize bytes of
// it; lines that cannot be read are skipped with one warning.
Store read_store(FILE* in, const std::string& file)
{
    Store store;
    // Points into the store's vector, which moves when get adds a section; that is harmless here
    // because current is set again from each such call.
    Section* current = &store.get("");
    // Set after an unreadable header until the next good one. Without it, the values below that
    // header would land in the key before it.
    bool skipping_section = false;
    std::size_t line_number = 0, skipped = 0, first_skipped = 0;

    // overlong: the line passed the limit and only its first byte is known.
    auto take_line = [&](std::string_view line, bool overlong, char first) {
        ++line_number;
        // Lets a file with Windows line ends be read; only this view is shortened.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        bool good = !overlong;
        if (overlong && first == '[') {
            // A header too long to read: like any unreadable header, its
            // values have no key to go to.
            skipping_section = true;
        } else if (good && (line.empty() || line[0] == ';' || line[0] == '#')) {
            // Blank lines and comments leave before the count of skipped lines. An overlong
            // comment does not get here and counts as unreadable.
            return;
        } else if (good && line[0] == '[' && line.back() == ']') {
            std::string name;
            good = parse_section_line(line, name);
            if (good)
                current = &store.get(name);
            skipping_section = !good;
        } else if (good) {
            Value value;
            // put comes last, so nothing is stored while a section is being skipped. It also
            // refuses a new name in a full key, which counts as a skipped line; for a repeated
            // name the later line wins.
            good = parse_value_line(line, value) && !skipping_section && current->put(std::move(value));
        }
        // The increment gives the old count, so only the first unreadable line has its number
        // noted.
        if (!good && skipped++ == 0)
            first_skipped = line_number;
    };

    std::string line;
    bool overlong = false;
    char first = 0;
    char buffer[8192];
    std::size_t left = kRegistryMaxFileSize;
    std::size_t got;
    while (left > 0 && (got = std::fread(buffer, 1, std::min(sizeof buffer, left), in)) > 0) {
        left -= got;
        std::string_view chunk(buffer, got);
        while (!chunk.empty()) {
            std::size_t end = chunk.find('\n');
            std::string_view piece = chunk.substr(0, end);
            // Taken only at the start of a line, even when the line spans several buffers. It is
            // kept apart because an overlong line is cleared, yet take_line must still know
            // whether it was a header.
            if (line.empty() && !overlong && !piece.empty())
                first = piece[0];
            if (!overlong) {
                // Tested before appending, so line never grows past kMaxLine; the rest of an
                // overlong line is dropped up to its newline.
                if (line.size() + piece.size() > kMaxLine) {
                    overlong = true;
                    line.clear();
                } else {
                    line.append(piece.data(), piece.size());
                }
            }
            // No newline in this chunk: the piece waits in line for the next read to finish it.
            if (end == std::string_view::npos)
                break;
            take_line(line, overlong, first);
            line.clear();
            overlong = false;
            first = 0;
            chunk.remove_prefix(end + 1);
        }
    }
    // A file of exactly the limit is not cut, because the extra read then meets the end. This read
    // comes before ferror so that an error in it is noticed too.
    bool cut = left == 0 && std::fgetc(in) != EOF;
    bool read_error = std::ferror(in) != 0;
    // A last line without its newline counts, unless the size limit cut it.
    if ((!line.empty() || overlong) && !cut)
        take_line(line, overlong, first);
    if (read_error)
        platform_log_warning << file << ": read error; the values read before it are kept" << std::endl;
    if (cut)
        platform_log_warning << file << ": larger than " << kRegistryMaxFileSize
                             << " bytes; only the lines before that are read" << std::endl;
    if (skipped)
        platform_log_warning << file << ": " << skipped << " unreadable line(s) skipped (first: line "
                             << first_skipped << ")" << std::endl;
    // The flag goes with every copy of the store, and change_store uses it to set the file aside
    // before writing.
    if (read_error || cut || skipped)
        store.set_damaged();
    return store;
}

// What identifies one state of the file: a rewrite changes the inode, an
// edit in place the size or the times.
struct Stamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    // The system moves this time itself at each change, so it also shows an edit whose
    // modification time was set back afterwards.
    timespec changed{};

    explicit Stamp(const struct stat& st)
        : device(st.st_dev), inode(st.st_ino), size(st.st_size), modified(st.st_mtim), changed(st.st_ctim)
    {
    }
    bool operator==(const Stamp& other) const
    {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
               changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

struct Cached {
    std::string file;
    Stamp stamp{{}};
    // Null until the first settled read; this, not the zeroed stamp, marks the cache as empty.
    Snapshot store;
};

// Held only to compare or replace g_cache, not during a read of the file, so two threads may both
// read it and the later one to finish fills the cache.
std::mutex g_cache_lock;
// Holds one file: reading a second path displaces the first.
Cached g_cache;

} // namespace

Snapshot current_store(const std::string& file, bool* exists)
{
    if (exists)
        *exists = false;
    FILE* in = std::fopen(file.c_str(), "rbe");
    struct stat st;
    // The open descriptor is asked, not the path, so stamp and contents belong to the same file
    // even if another is put in its place meanwhile.
    if (!in || ::fstat(fileno(in), &st) != 0) {
        if (in)
            std::fclose(in);
        return std::make_shared<const Store>();
    }
    if (exists)
        *exists = true;
    // Taken before the contents are read. A write that falls in between leaves an older stamp in
    // the cache, and the next call then reads again.
    const Stamp stamp(st);
    {
        std::lock_guard<std::mutex> hold(g_cache_lock);
        if (g_cache.store && g_cache.file == file && g_cache.stamp == stamp) {
            std::fclose(in);
            return g_cache.store;
        }
    }
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // Counts whole seconds and needs more than two: a file modified at second 100 is not cached at
    // 102 but is at 103. A modification time in the future gives a negative difference and is not
    // cached either.
    const bool settled = now.tv_sec - st.st_mtim.tv_sec > kRacySeconds;
    Snapshot store = std::make_shared<const Store>(read_store(in, file));
    std::fclose(in);
    if (settled) {
        std::lock_guard<std::mutex> hold(g_cache_lock);
        // Readers that still hold the previous snapshot keep it alive through their own shared
        // pointers.
        g_cache = Cached{file, stamp, store};
    }
    return store;
}

namespace {

// Writes store to a temporary file beside file and puts it in its place.
LONG save_store(const std::string& folder, const std::string& file, const Store& store)
{
    std::string text = format_store(store);
    // Refused before anything is written, since read_store would cut off whatever lies beyond this
    // limit.
    if (text.size() > kRegistryMaxFileSize)
        return ERROR_NOT_ENOUGH_QUOTA;
    std::string temp = folder + "/" + kFileName + ".tmp-XXXXXX";
    // mkostemp replaces the X's in temp itself, so temp names the real file from here on, for
    // replace_file and unlink.
    int fd = mkostemp(temp.data(), O_CLOEXEC);   // mode 0600
    if (fd < 0) {
        const int error = errno;
        platform_log_warning << file << ": could not be written (" << std::strerror(error)
                             << "); it keeps its old values" << std::endl;
        return ERROR_CANTWRITE;
    }
    bool good = true;
    std::size_t done = 0;
    // write may take only part of the text, so the loop goes on from done; an interrupted call is
    // repeated, and any other failure or a zero ends it.
    while (good && done < text.size()) {
        ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        good = wrote > 0;
        if (good)
            done += static_cast<std::size_t>(wrote);
    }
    // The contents must reach the disk before the file takes its new name; otherwise a power loss
    // could leave that name on an incomplete file.
    good = good && ::fsync(fd) == 0;
    // close stands first so that it runs even after a failed write; with the operands swapped the
    // descriptor would leak.
    good = (::close(fd) == 0) && good;
    if (good && g_fail_before_replace.load())
        good = false;
    // The test of good comes first, so an incomplete temporary file never replaces the store.
    if (!good || !nelvo::replace_file(temp, file)) {
        ::unlink(temp.c_str());
        platform_log_warning << file << ": could not be written; it keeps its old values" << std::endl;
        return ERROR_CANTWRITE;
    }
    // Syncing the folder makes the new name itself last through a power loss. A failure here is
    // ignored because the new file is already in place.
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
    // Waits until the present holder lets go. Each object opens the file anew, so two of them
    // exclude each other within one process as well.
    explicit StoreLock(const std::string& folder)
    {
        std::string path = folder + "/" + kLockName;
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_fd < 0)
            return;
        while (::flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(m_fd);
                // Makes held() answer false and keeps the destructor from closing the descriptor a
                // second time.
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
    // A copy would close the same descriptor, and the first of the two to go would release the
    // lock.
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace

// The lock spans the read, the change and the rewrite, so two writers cannot lose each other's
// values. Readers take no lock. The change function must not call change_store for the same
// folder: the inner call would wait for the lock its caller holds.
LONG change_store(const std::string& folder, const std::string& file, const std::function<LONG(Store&)>& change)
{
    // create_directories makes the folder part of a file path.
    if (!nelvo::create_directories(folder + "/", 0700)) {
        // Saved at once, because writing the log may set errno anew.
        const int error = errno;
        platform_log_warning << file << ": its folder cannot be made (" << std::strerror(error)
                             << "); the values are not saved" << std::endl;
        return ERROR_ACCESS_DENIED;
    }
    StoreLock lock(folder);
    if (!lock.held()) {
        const int error = errno;
        platform_log_warning << file << ": its lock cannot be taken (" << std::strerror(error)
                             << "); the values are not saved" << std::endl;
        return ERROR_ACCESS_DENIED;
    }
    // A real copy: the snapshot is const and may be shared with readers, who must not see a change
    // before it is saved.
    Store store = *current_store(file);
    LONG result = change(store);
    // What the function did to the copy is dropped here, and neither the file nor a ".damaged"
    // copy is written.
    if (result != ERROR_SUCCESS)
        return result;
    // The rewrite keeps only the values that were read: the file as it was
    // goes aside first, where the player (or support) can still get at it.
    if (store.damaged()) {
        const std::string copy = file + ".damaged";
        if (!nelvo::copy_file_replacing(file, copy)) {
            const int error = errno;
            platform_log_warning << file << ": could not be read whole nor copied to " << copy << " ("
                                 << std::strerror(error) << "); it is not written over" << std::endl;
            return ERROR_CANTWRITE;
        }
        platform_log_warning << file << ": could not be read whole; it is kept as " << copy << std::endl;
    }
    // The cache needs no update: the replaced file has another inode, so the next current_store
    // finds a different stamp and reads it.
    return save_store(folder, file, store);
}

// Applies to every save in the process until it is set back to false.
void set_fail_before_replace(bool fail)
{
    g_fail_before_replace.store(fail);
}

} // namespace platform::registry_internal
