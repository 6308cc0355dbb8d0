/*
 * Moves bytes between memory and POSIX descriptors and picks a folder in which a requested file
 * can be opened. AbstractFile keeps the mode, where 0 means closed, and leaves the system work to
 * do_open and do_close; File adds the descriptor, its ownership and the last error. A file must be
 * closed before it is opened or attached again. open_file gives locate_and_open the step
 * open_in_folder, which tries the plain name through File::open_with and then numbered names
 * through create_unique_file. Text-mode reads pass through translate_text; binary reads do not.
 */
#include "nelvo/file.h"

#include "nelvo/folders.h"
#include "nelvo/log.h"
#include "nelvo/path.h"
#include "nelvo/product.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace nelvo {

std::size_t page_size()
{
    // A static local is initialised once, even with several threads, so sysconf is asked a single
    // time.
    static const std::size_t size = [] {
        long answer = sysconf(_SC_PAGESIZE);
        return answer > 0 ? static_cast<std::size_t>(answer) : std::size_t{4096};
    }();
    return size;
}

AbstractFile::AbstractFile() { page_size(); }

bool AbstractFile::open(const char* path, int mode)
{
    if (!do_open(path, mode))
        return false;
    m_mode = mode;
    return true;
}

bool AbstractFile::close()
{
    if (m_mode == 0)
        return false;
    if (!do_close())
        return false;
    m_mode = 0;
    return true;
}

// The close has to happen here: once the base destructor runs, the File part and its do_close are
// gone.
File::~File() { close(); }

bool File::attach(int descriptor, int mode)
{
    if (is_open() || m_descriptor >= 0 || descriptor < 0)
        return false;
    m_descriptor = descriptor;
    m_owns = false;
    set_mode(mode);
    return true;
}

bool File::do_open(const char* path, int mode)
{
    return open_with(path, mode, 0, 0666);
}

bool File::open_with(const char* path, int mode, int extra_flags, mode_t permissions)
{
    if (is_open() || m_descriptor >= 0 || !path)
        return false;

    int flags = 0;
    // At-end and binary do not affect the system flags, so they are masked out first: in, out and
    // binary (8 + 16 + 4 = 28) becomes 24 and selects O_RDWR | O_CREAT. Append opens like plain
    // output, because write itself moves to the end.
    switch (mode & ~(mode_at_end | mode_binary)) {
    case mode_in:
        flags = O_RDONLY;
        break;
    case mode_out:
    case mode_out | mode_append:
        flags = O_WRONLY | O_CREAT;
        break;
    case mode_in | mode_out:
        flags = O_RDWR | O_CREAT;
        break;
    case mode_out | mode_truncate:
        flags = O_WRONLY | O_CREAT | O_TRUNC;
        break;
    case mode_in | mode_out | mode_truncate:
        flags = O_RDWR | O_CREAT | O_TRUNC;
        break;
    default:
        return false;  // not a supported combination: no record
    }

    std::string resolved = resolve_path(path);
    int descriptor = ::open(resolved.c_str(), flags | O_CLOEXEC | extra_flags, permissions);
    bool ok = descriptor >= 0;
    // A descriptor that cannot seek, such as a pipe, makes an at-end open fail even though the
    // system opened it.
    if (ok && (mode & mode_at_end) && lseek(descriptor, 0, SEEK_END) < 0)
        ok = false;
    if (ok) {
        m_descriptor = descriptor;
        m_owns = true;
        m_path = resolved;
        set_mode(mode);
        io_log_info.open_record(5) << "'" << path << "' file opened." << std::endl;
        return true;
    }

    // errno is saved before ::close, which could overwrite the reason for the failure.
    int code = errno;
    if (descriptor >= 0)
        ::close(descriptor);
    m_last_error.set_code(static_cast<unsigned>(code));
    if (mode & mode_in)
        io_log_warning.open_record(1) << "'" << path << "' open failed: " << m_last_error << std::endl;
    else
        io_log_error << "'" << path << "' open failed: " << m_last_error << std::endl;
    return false;
}

bool File::do_close()
{
    int descriptor = m_descriptor;
    bool owned = m_owns;
    // The descriptor is forgotten before ::close is tried, so a failed close is never repeated on
    // a number the system may have given to another file.
    m_descriptor = -1;
    m_owns = false;
    m_path.clear();
    if (!owned)
        return true;  // an attached descriptor is only forgotten
    if (descriptor < 0)
        return false;
    return ::close(descriptor) == 0;
}

void File::fail(const char* what)
{
    m_last_error.set_code(static_cast<unsigned>(errno));
    io_log_error << what << " failed: " << m_last_error << std::endl;
}

std::uint32_t File::size()
{
    struct stat info;
    if (m_descriptor < 0 || fstat(m_descriptor, &info) != 0)
        return 0;
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(info.st_size));
}

bool File::flush()
{
    if (!is_open())
        return false;
    if (fsync(m_descriptor) == 0)
        return true;
    fail("flush");
    return false;
}

std::int64_t File::seek(std::int64_t offset, int origin)
{
    if (m_descriptor < 0)
        return -1;
    int whence;
    switch (origin) {
    case seek_begin:
        if (offset < 0)
            return -1;
        whence = SEEK_SET;
        break;
    case seek_current:
        whence = SEEK_CUR;
        break;
    case seek_end: {
        // The distance is taken in unsigned arithmetic because negating the lowest 64-bit value
        // would overflow. With a size of 100, offsets from -100 to 100 are accepted and -101 is
        // refused.
        std::uint64_t distance = offset < 0 ? 0 - static_cast<std::uint64_t>(offset)
                                            : static_cast<std::uint64_t>(offset);
        if (distance > size())
            return -1;
        whence = SEEK_END;
        break;
    }
    default:
        return -1;
    }
    off_t answer = lseek(m_descriptor, static_cast<off_t>(offset), whence);
    return answer < 0 ? -1 : static_cast<std::int64_t>(answer);
}

std::size_t File::read(void* buffer, std::size_t count)
{
    if (m_descriptor < 0 || count == 0)
        return 0;
    ssize_t got;
    // A read interrupted by a signal before it got any data is repeated and not reported as a
    // failure.
    do
        got = ::read(m_descriptor, buffer, count);
    while (got < 0 && errno == EINTR);
    if (got < 0) {
        fail("reading");
        got = 0;
    }
    std::size_t length = static_cast<std::size_t>(got);
    if ((mode() & mode_binary) || length == 0)
        return length;
    return translate_text(static_cast<char*>(buffer), length);
}

// Text mode: CR LF becomes LF, a lone CR stays, a Ctrl-Z ends the data. The
// position stays on a Ctrl-Z, so every later read answers 0. A CR that ends
// the bytes read looks at the next byte of the file: an LF there is taken
// (one LF delivered, the position after it), anything else is left to be read.
std::size_t File::translate_text(char* data, std::size_t count)
{
    // The text is rewritten in place: out never runs ahead of in, so no unread byte is
    // overwritten. The four bytes "a", CR, LF, "b" come back as three.
    std::size_t out = 0;
    for (std::size_t in = 0; in < count; ++in) {
        char ch = data[in];
        if (ch == 26) {
            // The file position is already past the whole block. With count 10 and the Ctrl-Z at
            // index 4, stepping back 6 puts it on the Ctrl-Z.
            lseek(m_descriptor, -static_cast<off_t>(count - in), SEEK_CUR);
            break;
        }
        if (ch == '\r') {
            if (in + 1 < count) {
                if (data[in + 1] == '\n') {
                    ++in;
                    ch = '\n';
                }
            } else {
                char next = 0;
                // The byte after the block is not in the buffer, so it is read from the file into
                // a local; the caller's buffer may have no room for it.
                ssize_t peeked;
                do
                    peeked = ::read(m_descriptor, &next, 1);
                while (peeked < 0 && errno == EINTR);
                if (peeked == 1 && next == '\n')
                    ch = '\n';
                else if (peeked == 1)
                    lseek(m_descriptor, -1, SEEK_CUR);
            }
        }
        data[out++] = ch;
    }
    return out;
}

std::size_t File::write(const void* buffer, std::size_t count)
{
    if (m_descriptor < 0)
        return 0;
    const char* bytes = static_cast<const char*>(buffer);
    std::size_t written = 0;
    // The system may take only part of the bytes, so the loop goes on with the rest. On failure
    // the answer is the count written so far, which can be less than count but more than 0.
    while (written < count) {
        // Append mode seeks before every pass, so a seek made by the caller between writes does
        // not change where the data lands.
        if ((mode() & mode_append) && lseek(m_descriptor, 0, SEEK_END) < 0) {
            fail("writing");
            break;
        }
        ssize_t put = ::write(m_descriptor, bytes + written, count - written);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            // A write that answers 0 sets no errno, so one is supplied for fail to record.
            if (put == 0)
                errno = EIO;
            fail("writing");
            break;
        }
        written += static_cast<std::size_t>(put);
    }
    return written;
}

// ---------------------------------------------------------------------------
// The locator

namespace {

bool join(PathBuf& out, std::string_view folder, std::string_view name_part)
{
    if (!out.assign(folder))
        return false;
    if (!folder.empty() && !is_separator(folder.back()) && !out.append("/"))
        return false;
    return out.append(name_part);
}

// Opens one candidate: never through a final symbolic link, private to the user.
bool open_candidate(File& file, const char* path, int mode)
{
    // The flag and the permissions are set here for every place the locator tries through
    // open_in_folder or create_unique_file.
    return file.open_with(path, mode, O_NOFOLLOW, 0600);
}

// Whether folder is a relative path none of whose components is "..".
bool stays_inside(std::string_view folder)
{
    std::string relative = normalize_path(folder);
    if (relative.empty() || relative[0] == '/' || relative == ".")
        return false;
    std::size_t start = 0;
    while (start <= relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string::npos)
            end = relative.size();
        // Whole components are compared, so "..data" is accepted while ".." is refused.
        if (relative.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

bool is_directory(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The per-user folder below which the locator may place files, with folder
// appended when it is a relative path that stays inside; created (mode 0700)
// when missing. Empty when there is no such folder.
std::string user_folder_for(std::string_view folder)
{
    std::string base = product_data_folder();
    if (base.empty())
        return base;
    std::string target = base;
    if (stays_inside(folder))
        target += "/" + normalize_path(folder);
    create_directories(target + "/", 0700);
    // The result of the creation is not looked at; what counts is whether a directory is there
    // now, which also covers one that existed before.
    return is_directory(target) ? target : std::string();
}

} // namespace

bool open_file(File& file, const char* path, int mode)
{
    return locate_and_open(file, path, mode, open_in_folder);
}

bool locate_and_open(File& file, const char* path, int mode, const FolderOpener& opener)
{
    if (file.is_open() || !path)
        return false;
    SplitPath parts = split_path(path);
    bool input = (mode & mode_in) != 0;

    // A path that starts with a separator but has no folder part is looked for in the root. A bare
    // name skips this step.
    if (!parts.folder.empty() || (path[0] == '/' || path[0] == '\\')) {
        std::string_view folder = parts.folder.empty() ? std::string_view("/") : parts.folder;
        if (opener(file, folder, parts.stem, parts.extension, mode))
            return true;
        if (input)
            return false;
    }

    PathBuf executable;
    if (module_file_name(executable)) {
        std::string_view exe = executable.view();
        std::size_t slash = exe.find_last_of("\\/");
        if (slash != std::string_view::npos) {
            // The substring keeps its final slash, so join adds none.
            if (opener(file, exe.substr(0, slash + 1), parts.stem, parts.extension, mode))
                return true;
        }
    }
    // Input ends here, before user_folder_for can create folders just to look for a file.
    if (input)
        return false;

    std::string with_folder = user_folder_for(parts.folder);
    if (!with_folder.empty() && opener(file, with_folder, parts.stem, parts.extension, mode))
        return true;
    std::string plain = user_folder_for(std::string_view());
    // When the path's folder is absolute, empty or leaves the base, both calls give the same
    // folder, and the comparison avoids a second try there.
    if (!plain.empty() && plain != with_folder &&
        opener(file, plain, parts.stem, parts.extension, mode))
        return true;

    return opener(file, "./", parts.stem, parts.extension, mode);
}

bool open_in_folder(File& file, std::string_view folder, std::string_view stem,
                    std::string_view extension, int mode)
{
    PathBuf path;
    std::string name = std::string(stem) + std::string(extension);
    if (!join(path, folder, name))
        return false;

    // Only an open that empties the file keeps its previous version.
    if (mode & mode_truncate) {
        std::string target = resolve_path(path.view());
        struct stat info;
        // lstat looks at the link itself, so a dangling link is moved aside too. Directories and
        // devices are left where they are.
        if (lstat(target.c_str(), &info) == 0 && (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode))) {
            // The previous version stays in the same folder, as rename cannot move between file
            // systems: "save" with ".txt" gives "save.prev.txt".
            std::string previous = target.substr(0, target.find_last_of('/') + 1) +
                                   std::string(stem) + ".prev" + std::string(extension);
            struct stat old;
            if (lstat(previous.c_str(), &old) == 0 && !S_ISDIR(old.st_mode))
                unlink(previous.c_str());
            // rename moves a symbolic link itself, never its target
            std::rename(target.c_str(), previous.c_str());
        }
    }

    // The rename is only attempted; if it failed, this open still goes ahead and empties the file
    // in place.
    if (open_candidate(file, path.c_str(), mode))
        return true;
    if (mode & mode_in)
        return false;
    // Counting starts at 1, so the values tried are 1 to 101.
    return create_unique_file(file, folder, std::string(stem) + "_", std::string_view(),
                              extension, false, 1, mode);
}

bool create_unique_file(File& file, std::string_view folder, std::string_view prefix,
                        std::string_view middle, std::string_view suffix, bool zero_fill,
                        unsigned first, int mode)
{
    PathBuf base;
    if (!join(base, folder, std::string(prefix) + std::string(middle)))
        return false;
    for (unsigned attempt = 0; attempt < 101; ++attempt) {
        if (attempt > 0)
            log_info << "can't create unique file, trying again" << std::endl;
        // Each try starts from a fresh copy of the base, otherwise the counters and suffixes would
        // pile up in the name.
        PathBuf path = base;
        // The sum is formed in the wider type, so a first value near the top of unsigned does not
        // wrap to 0. A name that does not fit ends the search at once.
        if (!path.append_counter(static_cast<unsigned long long>(first) + attempt, zero_fill) ||
            !path.append(suffix))
            return false;
        if (open_candidate(file, path.c_str(), mode))
            return true;
    }
    return false;
}

} // namespace nelvo
