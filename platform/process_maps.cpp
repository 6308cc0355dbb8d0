/*
 * Finds which file mapping of the process holds an address. FindModule reads the kernel's list in
 * chunks and FindModuleInMaps takes a whole text; both pass it to MapsScanner::Feed, which gathers
 * each line in a fixed buffer for LineEnded to parse. Finish must follow the last Feed, since it
 * handles a last line without a line feed and gives the result.
 */
#include "platform/process_maps.h"
#include "nelvo/hex_digit.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

// Parses hex digits at text[pos...] up to a stop character; false when there
// are none or another character comes first.
bool parse_hex(const char* text, size_t length, size_t& pos, char stop, uint64_t& value)
{
    value = 0;
    size_t start = pos;
    while (pos < length && text[pos] != stop) {
        int digit = nelvo::hex_digit_value(text[pos]);
        // Sixteen digits fill the 64 bits of value; one more would push the first out.
        if (digit < 0 || pos - start >= 16)
            return false;
        value = (value << 4) | static_cast<uint64_t>(digit);
        ++pos;
    }
    // True only with at least one digit read and pos on the stop character: "7f00-" read from 0
    // gives 0x7f00 and leaves pos at 4.
    return pos > start && pos < length;
}

bool same_text(const char* a, const char* b)
{
    size_t i = 0;
    while (a[i] != '\0' && a[i] == b[i])
        ++i;
    return a[i] == b[i];
}

void copy_text(char* to, size_t capacity, const char* from, size_t length)
{
    // Keeps one byte for the terminator, so longer text is cut; capacity must be at least 1.
    size_t n = length < capacity - 1 ? length : capacity - 1;
    for (size_t i = 0; i < n; ++i)
        to[i] = from[i];
    to[n] = '\0';
}

} // namespace

void MapsScanner::Feed(const char* data, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            LineEnded();
            continue;
        }
        if (m_length < sizeof m_line)
            m_line[m_length++] = data[i];
        else
            m_overlong = true;
    }
}

bool MapsScanner::Finish()
{
    if (m_length > 0)
        LineEnded();
    return m_found;
}

void MapsScanner::LineEnded()
{
    const char* line = m_line;
    size_t length = m_length;
    bool overlong = m_overlong;
    // Reset before the early returns below, or the next line would be added to this one.
    m_length = 0;
    m_overlong = false;
    if (m_found || overlong)
        return;
    // "start-end perms offset dev inode   path"
    size_t pos = 0;
    uint64_t start = 0;
    uint64_t end = 0;
    if (!parse_hex(line, length, pos, '-', start))
        return;
    ++pos;
    if (!parse_hex(line, length, pos, ' ', end))
        return;
    // Skip four fields (perms, offset, dev, inode), then the blanks.
    for (int field = 0; field < 4; ++field) {
        while (pos < length && line[pos] == ' ')
            ++pos;
        while (pos < length && line[pos] != ' ')
            ++pos;
    }
    while (pos < length && line[pos] == ' ')
        ++pos;
    char path[sizeof m_run_path];
    copy_text(path, sizeof path, line + pos, length - pos);
    // Counts consecutive mappings of one path, also those that miss the address: when a library's
    // third mapping in a row holds it, section becomes 3. A different path, the empty one of
    // anonymous memory included, starts again at 1.
    if (same_text(path, m_run_path)) {
        ++m_run_count;
    } else {
        copy_text(m_run_path, sizeof m_run_path, path, length - pos);
        m_run_count = 1;
    }
    // end is exclusive: the range 1000-2000 holds 0x1fff but not 0x2000.
    if (m_address < start || m_address >= end)
        return;
    // Anonymous memory and the kernel's own areas ("[stack]") are no module.
    if (path[0] != '/')
        return;
    m_found = true;
    copy_text(m_location.path, sizeof m_location.path, path, sizeof path);
    m_location.section = m_run_count;
    m_location.offset = m_address - start;
}

bool FindModuleInMaps(const char* text, size_t size, uint64_t address, ModuleLocation& out)
{
    MapsScanner scanner(address);
    scanner.Feed(text, size);
    bool found = scanner.Finish();
    out = scanner.Location();
    return found;
}

bool FindModule(uint64_t address, ModuleLocation& out)
{
    out = ModuleLocation();
    int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    MapsScanner scanner(address);
    char chunk[1024];
    for (;;) {
        ssize_t got = read(fd, chunk, sizeof chunk);
        // A signal interrupted read before any data came, so it is tried again; other errors end
        // the loop as the end of the list does.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        scanner.Feed(chunk, static_cast<size_t>(got));
    }
    close(fd);
    bool found = scanner.Finish();
    out = scanner.Location();
    return found;
}

const char* FileNamePart(const char* path)
{
    const char* name = path;
    for (const char* p = path; *p != '\0'; ++p)
        if (*p == '/')
            name = p + 1;
    return name;
}

} // namespace platform
