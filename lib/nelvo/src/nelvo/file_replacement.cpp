// Writing a new version of a file beside it and renaming it into place.
#include "nelvo/file_replacement.h"

#include "nelvo/folders.h"
#include "nelvo/path.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <vector>

namespace nelvo {

namespace {

// Six characters that make a temporary name hard to guess and unlikely to
// meet another writer's.
std::string random_suffix()
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    // Each thread draws from its own generator, so no lock is needed; it is seeded from
    // random_device once, at the thread's first call.
    thread_local std::mt19937 generator{std::random_device{}()};
    // Both ends are included: 0 gives 'a', 26 gives '0' and 35 gives '9', so the alphabet's
    // closing zero at index 36 is out of reach.
    std::uniform_int_distribution<int> pick(0, 35);
    std::string out(6, 'x');
    for (char& ch : out)
        ch = alphabet[pick(generator)];
    return out;
}

// Makes the rename itself survive a crash; a folder that cannot be synced
// costs nothing but that.
void sync_folder_of(const std::string& path)
{
    std::string folder(split_path(path).folder);
    // A target without a folder part lies in the current folder, and open on an empty path would
    // fail.
    if (folder.empty())
        folder = ".";
    int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

// The coarse clock is the one file times are taken from: a file made after
// this moment never looks older than it.
const timespec loaded_at = [] {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return now;
}();

bool is_alphanumeric(char ch)
{
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
}

// Seconds decide first and nanoseconds only on a tie, so {5, 900} is earlier than {6, 100}. Equal
// times answer false, which keeps a file stamped exactly at the limit.
bool earlier(const timespec& a, const timespec& b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// Deep enough for every folder the game writes; a deeper tree is not ours.
constexpr int max_cleanup_depth = 16;

// Takes the folder's descriptor over and closes it.
std::size_t remove_stale_below(int folder, const timespec& before, int depth)
{
    // On success the stream owns the descriptor and closedir closes it; on failure it is still
    // ours to close.
    DIR* listing = ::fdopendir(folder);
    if (listing == nullptr) {
        ::close(folder);
        return 0;
    }
    // Names are gathered first and acted on after the listing is read, because removing entries
    // during readdir leaves it open which ones still show up. They are copied, since entry's name
    // lasts only until the next readdir.
    std::vector<std::string> stale;
    std::vector<std::string> folders;
    while (dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat info;
        // Asks about the entry itself, so a link is neither a folder nor a regular file here and
        // falls through both cases.
        if (::fstatat(::dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(info.st_mode))
            folders.emplace_back(name);
        else if (S_ISREG(info.st_mode) && is_temporary_file_name(name) && earlier(info.st_mtim, before))
            stale.emplace_back(name);
    }
    std::size_t removed = 0;
    for (const std::string& name : stale)
        if (::unlinkat(::dirfd(listing), name.c_str(), 0) == 0)
            ++removed;
    // The starting folder has depth 0, so files are still removed at depth 16 but nothing below
    // that is entered. Each level keeps its descriptor open while the deeper ones run.
    if (depth < max_cleanup_depth) {
        for (const std::string& name : folders) {
            // An entry swapped for a link since the fstatat above fails to open here instead of
            // leading out of the tree.
            const int below = ::openat(::dirfd(listing), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (below >= 0)
                removed += remove_stale_below(below, before, depth + 1);
        }
    }
    ::closedir(listing);
    return removed;
}

} // namespace

FileReplacement::~FileReplacement()
{
    // Does nothing after a commit, which leaves the descriptor at -1.
    discard();
}

bool FileReplacement::begin(std::string_view target)
{
    // A second begin would overwrite the descriptor and the path of the first temporary file, and
    // nobody could clean it up.
    if (pending() || target.empty()) {
        errno = EINVAL;
        return false;
    }
    std::string name(target);
    mode_t permissions = 0600;
    struct stat info;
    // The mask keeps the nine read, write and execute bits and drops set-user-ID, set-group-ID and
    // sticky.
    if (::stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        permissions = info.st_mode & 0777;

    // Only a name already taken is worth another draw; any other error returns at once. After
    // sixteen collisions errno is still EEXIST.
    for (int attempt = 0; attempt < 16; ++attempt) {
        // The name stays in the target's folder, so that the later rename does not cross file
        // systems: "profile.dat" becomes something like "profile.dat.tmp-a7k2qz".
        std::string temporary = name + ".tmp-" + random_suffix();
        int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                permissions);
        if (descriptor >= 0) {
            // The process's umask must not narrow what the old file allowed.
            if (permissions != 0600)
                ::fchmod(descriptor, permissions);
            // From here pending() is true, and the object must close the descriptor and remove the
            // file.
            m_descriptor = descriptor;
            m_temporary = std::move(temporary);
            m_target = std::move(name);
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

bool FileReplacement::write(std::string_view bytes)
{
    if (!pending()) {
        errno = EBADF;
        return false;
    }
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    // The system may take fewer bytes than offered, so the loop goes on from where it stopped.
    // Empty input makes no call and succeeds.
    while (left > 0) {
        ssize_t written = ::write(m_descriptor, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            // The replacement stays pending after a failure; discard() or the destructor removes
            // the partial file.
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

bool FileReplacement::commit()
{
    if (!pending()) {
        errno = EBADF;
        return false;
    }
    // errno keeps the reason of the first step that failed.
    int reason = 0;
    // The bytes must be on the disk before the rename, or a crash could leave the target's name on
    // an incomplete file.
    if (::fsync(m_descriptor) != 0)
        reason = errno;
    // Runs even when the sync failed, so the descriptor is not leaked. Its own error counts too,
    // as some file systems report a failed write only at close.
    if (::close(m_descriptor) != 0 && reason == 0)
        reason = errno;
    m_descriptor = -1;
    // replace_file can refuse a long path without setting errno; starting from 0 lets that case be
    // told apart and reported as EIO.
    errno = 0;
    if (reason == 0 && !replace_file(m_temporary, m_target))
        reason = errno != 0 ? errno : EIO;
    if (reason == 0)
        sync_folder_of(m_target);
    else
        ::unlink(m_temporary.c_str());
    m_temporary.clear();
    m_target.clear();
    // The folder sync or the unlink may have changed errno. After success it is 0.
    errno = reason;
    return reason == 0;
}

void FileReplacement::discard()
{
    if (!pending())
        return;
    // The destructor may run this after a failed write, and the caller must still find that
    // write's errno.
    int saved = errno;
    ::close(m_descriptor);
    m_descriptor = -1;
    ::unlink(m_temporary.c_str());
    m_temporary.clear();
    m_target.clear();
    errno = saved;
}

bool write_file_replacing(std::string_view target, std::string_view bytes)
{
    FileReplacement replacement;
    // The chain stops at the first failure, and the destructor then removes what begin made.
    return replacement.begin(target) && replacement.write(bytes) && replacement.commit();
}

bool copy_file_replacing(std::string_view source, std::string_view target)
{
    // The source is opened first, so a missing one fails before any temporary file is made.
    const int input = ::open(std::string(source).c_str(), O_RDONLY | O_CLOEXEC);
    if (input < 0)
        return false;
    FileReplacement replacement;
    bool ok = replacement.begin(target);
    char chunk[65536];
    while (ok) {
        const ssize_t got = ::read(input, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero is the end of the file and a success; a negative count is a read error.
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        ok = replacement.write(std::string_view(chunk, static_cast<std::size_t>(got)));
    }
    // Keeps the reason of the failed begin, read or write across the close.
    const int reason = errno;
    ::close(input);
    if (!ok) {
        replacement.discard();
        errno = reason;
        return false;
    }
    return replacement.commit();
}

bool is_temporary_file_name(std::string_view name)
{
    constexpr std::string_view mark = ".tmp-";
    constexpr std::size_t suffix = 6;
    // Mark and suffix take 5 + 6 = 11 characters, so at least 12 are needed: "a.tmp-abc123" passes
    // with the mark at 1, while a bare ".tmp-abc123" has no target name and fails.
    if (name.size() <= mark.size() + suffix)
        return false;
    const std::size_t at = name.size() - suffix - mark.size();
    if (name.substr(at, mark.size()) != mark)
        return false;
    for (char ch : name.substr(at + mark.size()))
        if (!is_alphanumeric(ch))
            return false;
    return true;
}

std::size_t remove_stale_temporary_files(std::string_view folder, const timespec& before)
{
    if (folder.empty())
        return 0;
    // A link given as the folder itself is refused; a folder that cannot be opened answers 0, just
    // like one with nothing to remove.
    const int descriptor = ::open(std::string(folder).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    return descriptor < 0 ? 0 : remove_stale_below(descriptor, before, 0);
}

timespec process_start_time()
{
    return loaded_at;
}

} // namespace nelvo
