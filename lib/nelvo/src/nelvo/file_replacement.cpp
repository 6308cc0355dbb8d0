// Writing a new version of a file beside it and renaming it into place.
#include "nelvo/file_replacement.h"

#include "nelvo/folders.h"
#include "nelvo/path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

namespace nelvo {

namespace {

// Six characters that make a temporary name hard to guess and unlikely to
// meet another writer's.
std::string random_suffix()
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 generator{std::random_device{}()};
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
    if (folder.empty())
        folder = ".";
    int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

} // namespace

FileReplacement::~FileReplacement()
{
    discard();
}

bool FileReplacement::begin(std::string_view target)
{
    if (pending() || target.empty()) {
        errno = EINVAL;
        return false;
    }
    std::string name(target);
    mode_t permissions = 0600;
    struct stat info;
    if (::stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        permissions = info.st_mode & 0777;

    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string temporary = name + ".tmp-" + random_suffix();
        int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                permissions);
        if (descriptor >= 0) {
            // The process's umask must not narrow what the old file allowed.
            if (permissions != 0600)
                ::fchmod(descriptor, permissions);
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
    while (left > 0) {
        ssize_t written = ::write(m_descriptor, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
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
    if (::fsync(m_descriptor) != 0)
        reason = errno;
    if (::close(m_descriptor) != 0 && reason == 0)
        reason = errno;
    m_descriptor = -1;
    errno = 0;
    if (reason == 0 && !replace_file(m_temporary, m_target))
        reason = errno != 0 ? errno : EIO;
    if (reason == 0)
        sync_folder_of(m_target);
    else
        ::unlink(m_temporary.c_str());
    m_temporary.clear();
    m_target.clear();
    errno = reason;
    return reason == 0;
}

void FileReplacement::discard()
{
    if (!pending())
        return;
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
    return replacement.begin(target) && replacement.write(bytes) && replacement.commit();
}

} // namespace nelvo
