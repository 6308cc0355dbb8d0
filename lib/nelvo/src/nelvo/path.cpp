#include "nelvo/path.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace nelvo {

bool is_separator(char ch) { return ch == '/' || ch == '\\'; }

bool is_contained_name(std::string_view name)
{
    if (!name.empty() && is_separator(name[0]))
        return false;
    // Data spells separators either way and may repeat them.
    while (!name.empty()) {
        const std::size_t end = name.find_first_of("/\\");
        if (name.substr(0, end) == "..")
            return false;
        if (end == std::string_view::npos)
            break;
        name.remove_prefix(end + 1);
    }
    return true;
}

bool is_path_component(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (char ch : name) {
        const auto byte = static_cast<unsigned char>(ch);
        if (is_separator(ch) || byte < 0x20 || byte == 0x7f)
            return false;
    }
    return true;
}

SplitPath split_path(std::string_view path)
{
    SplitPath parts;
    std::size_t slash = path.find_last_of("\\/");
    std::string_view name = path;
    if (slash != std::string_view::npos) {
        parts.folder = path.substr(0, slash);
        name = path.substr(slash + 1);
    }
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) {
        parts.stem = name;
    } else {
        parts.stem = name.substr(0, dot);
        parts.extension = name.substr(dot);
    }
    return parts;
}

bool make_path(PathBuf& out, std::string_view folder, std::string_view stem, std::string_view extension)
{
    PathBuf result;
    if (!result.assign(folder))
        return false;
    if (!folder.empty() && !is_separator(folder.back()) && !result.append("/"))
        return false;
    if (!result.append(stem) || !result.append(extension))
        return false;
    out = result;
    return true;
}

std::string normalize_path(std::string_view path)
{
    std::string out;
    out.reserve(path.size());
    for (char ch : path) {
        if (is_separator(ch)) {
            if (!out.empty() && out.back() == '/')
                continue;
            out += '/';
        } else {
            out += ch;
        }
    }
    if (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}

namespace {

bool exists_as_spelt(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

bool same_ignoring_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// Folder listings kept for the case-insensitive matches. Data lookups miss
// far more often than they hit (optional files, language folders the content
// lacks), and each miss would otherwise list the same few folders again.
//
// A listing stands for its folder only while the folder is unchanged: the
// same (st_dev, st_ino) and the same st_mtim and st_ctim, which every
// creation, removal or rename of an entry renews. File systems stamp with a
// coarse clock, so a change made in the same tick as a listing can leave the
// stamps as they were; a listing is therefore kept only when both stamps
// were already older than the listing by more than that tick and the
// stamps' own granularity, as git treats its racily clean entries. Only
// local file systems stamp with this machine's clock, so listings of others
// are never kept.
namespace listing_cache {

constexpr std::size_t capacity = 16;
// A stamp trails the change it records by at most a tick (10 ms at 100 Hz)
// plus its granularity (10 ms on exFAT, vfat's ctime); whole seconds may be
// FAT's two.
constexpr std::int64_t fine_margin_ns = 30'000'000;
constexpr std::int64_t coarse_margin_ns = 3'000'000'000;

struct Listing {
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    timespec changed{};
    std::vector<std::string> names;  // in listing order
    std::uint64_t last_use = 0;
};

struct Cache {
    std::mutex lock;
    std::vector<Listing> listings;
    std::uint64_t uses = 0;
};

Cache& cache()
{
    // Never destroyed: the loading thread may still resolve paths while
    // statics go away at exit.
    static Cache* instance = new Cache;
    return *instance;
}

bool same_time(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

std::int64_t nanoseconds(const timespec& t)
{
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

bool settled_before(const timespec& stamp, const timespec& listed)
{
    const std::int64_t margin = stamp.tv_nsec == 0 ? coarse_margin_ns : fine_margin_ns;
    return nanoseconds(stamp) + margin < nanoseconds(listed);
}

bool stamps_with_local_clock(int descriptor)
{
    struct statfs info;
    if (fstatfs(descriptor, &info) != 0)
        return false;
    switch (static_cast<unsigned long>(info.f_type)) {
    case 0xEF53UL:      // ext2, ext3, ext4
    case 0x58465342UL:  // xfs
    case 0x9123683EUL:  // btrfs
    case 0x01021994UL:  // tmpfs
    case 0xF2F52010UL:  // f2fs
    case 0x794C7630UL:  // overlayfs
    case 0x2FC12FC1UL:  // zfs
    case 0x4D44UL:      // vfat, msdos
    case 0x2011BAB0UL:  // exfat
        return true;
    default:
        return false;
    }
}

// Reads the entries of the open folder in listing order. The buffer is on the
// stack: opendir's heap buffer costs more than the listing of a small folder.
bool read_names(int descriptor, std::vector<std::string>& names)
{
    alignas(8) char buffer[8192];
    // The record's fixed part: inode (8), offset (8), record length (2), type (1).
    constexpr std::size_t name_offset = 19;
    for (;;) {
        const ssize_t got = getdents64(descriptor, buffer, sizeof buffer);
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        const auto end = static_cast<std::size_t>(got);
        std::size_t at = 0;
        while (at < end) {
            unsigned short length = 0;
            if (end - at < name_offset)
                return false;
            std::memcpy(&length, buffer + at + 16, sizeof length);
            if (length <= name_offset || length > end - at)
                return false;
            const char* name = buffer + at + name_offset;
            names.emplace_back(name, strnlen(name, length - name_offset));
            at += length;
        }
    }
}

// Lists folder; keep tells whether the listing may stand for it later.
bool list_folder(const char* folder, Listing& listing, bool& keep)
{
    timespec listed{};
    clock_gettime(CLOCK_REALTIME, &listed);
    const int descriptor = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct stat info;
    bool read = fstat(descriptor, &info) == 0 && read_names(descriptor, listing.names);
    if (read) {
        listing.device = info.st_dev;
        listing.inode = info.st_ino;
        listing.modified = info.st_mtim;
        listing.changed = info.st_ctim;
        keep = settled_before(info.st_mtim, listed) && settled_before(info.st_ctim, listed) &&
               stamps_with_local_clock(descriptor);
    }
    close(descriptor);
    return read;
}

} // namespace listing_cache

std::string first_match(const std::vector<std::string>& names, std::string_view name)
{
    for (const std::string& entry : names)
        if (same_ignoring_case(entry, name))
            return entry;
    return std::string();
}

// The entry of folder whose name equals name without regard to case; the
// first such entry in listing order when several do. Empty when none does.
std::string match_in_folder(const std::string& folder, std::string_view name)
{
    using namespace listing_cache;
    const char* path = folder.empty() ? "." : folder.c_str();
    struct stat now;
    if (stat(path, &now) != 0 || !S_ISDIR(now.st_mode))
        return std::string();

    Cache& kept = cache();
    {
        std::lock_guard<std::mutex> hold(kept.lock);
        for (auto it = kept.listings.begin(); it != kept.listings.end(); ++it) {
            if (it->device != now.st_dev || it->inode != now.st_ino)
                continue;
            if (same_time(it->modified, now.st_mtim) && same_time(it->changed, now.st_ctim)) {
                it->last_use = ++kept.uses;
                return first_match(it->names, name);
            }
            kept.listings.erase(it);
            break;
        }
    }

    Listing fresh;
    bool keep = false;
    if (!list_folder(path, fresh, keep))
        return std::string();
    std::string found = first_match(fresh.names, name);
    if (keep) {
        std::lock_guard<std::mutex> hold(kept.lock);
        auto same = std::find_if(kept.listings.begin(), kept.listings.end(), [&](const Listing& l) {
            return l.device == fresh.device && l.inode == fresh.inode;
        });
        if (same == kept.listings.end() && kept.listings.size() == capacity)
            same = std::min_element(kept.listings.begin(), kept.listings.end(),
                                    [](const Listing& a, const Listing& b) { return a.last_use < b.last_use; });
        fresh.last_use = ++kept.uses;
        if (same == kept.listings.end())
            kept.listings.push_back(std::move(fresh));
        else
            *same = std::move(fresh);
    }
    return found;
}

} // namespace

std::string resolve_path(std::string_view path)
{
    std::string exact = normalize_path(path);
    if (exact.empty() || exists_as_spelt(exact))
        return exact;

    std::string built = exact[0] == '/' ? "/" : "";
    bool matching = true;  // false once a component had no match: nothing below it can exist
    std::size_t i = built.size();
    while (i < exact.size()) {
        std::size_t end = exact.find('/', i);
        if (end == std::string::npos)
            end = exact.size();
        std::string component = exact.substr(i, end - i);
        std::string folder = built;
        if (!built.empty() && built.back() != '/')
            built += '/';
        if (matching && component != "." && component != ".." &&
            !exists_as_spelt(built + component)) {
            std::string match = match_in_folder(folder, component);
            if (match.empty())
                matching = false;
            else
                component = match;
        }
        built += component;
        i = end + 1;
    }
    return built;
}

std::size_t current_dir(PathBuf& out)
{
    char buffer[PATH_MAX];
    if (!getcwd(buffer, sizeof buffer) || !out.assign(buffer))
        return 0;
    return out.size();
}

std::size_t temp_dir(PathBuf& out)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = (tmp && *tmp == '/') ? tmp : "/tmp";
    if (dir.back() != '/')
        dir += '/';
    if (!out.assign(dir))
        return 0;
    return out.size();
}

std::size_t module_file_name(PathBuf& out)
{
    char buffer[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer)
        return 0;
    if (!out.assign(std::string_view(buffer, static_cast<std::size_t>(length))))
        return 0;
    return out.size();
}

namespace {

std::string home_folder()
{
    const char* home = std::getenv("HOME");
    if (home && *home == '/')
        return home;
    if (const passwd* entry = getpwuid(getuid()))
        if (entry->pw_dir && *entry->pw_dir == '/')
            return entry->pw_dir;
    return std::string();
}

// The XDG rules: the variable when it holds an absolute path, else the home
// folder followed by the fallback.
std::string xdg_folder(const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    std::string folder;
    if (value && *value == '/') {
        folder = value;
    } else {
        std::string home = home_folder();
        if (home.empty())
            return std::string();
        folder = home + "/" + fallback;
    }
    return normalize_path(folder);
}

} // namespace

std::string xdg_data_home() { return xdg_folder("XDG_DATA_HOME", ".local/share"); }
std::string xdg_config_home() { return xdg_folder("XDG_CONFIG_HOME", ".config"); }

std::string special_folder(int folder)
{
    switch (folder) {
    case folder_personal:
        return home_folder();
    case folder_app_data:
    case folder_local_app_data:
        return xdg_data_home();
    default:
        return std::string();
    }
}

std::string app_data_folder() { return special_folder(folder_app_data); }

} // namespace nelvo
