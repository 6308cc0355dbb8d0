// mkpak <folder> <archive>: packs a folder's regular files into a pak archive.
//
// Entries are named by their path below the folder with '\' separators and
// their own letter case, sorted by their upper-cased names, so the same
// folder always gives the same archive. Symbolic links and special files are
// skipped with a warning, never followed. The archive is written beside its
// final name and renamed over it at the end, so a failed run leaves any
// earlier archive whole.
#include "engine/pak/pak_format.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A file as Collect found it. Write puts size into the directory and later holds the file's
// contents to it.
struct Entry {
    std::string name;  // '\' separators, own letter case
    std::string key;   // upper-cased: the sort order
    fs::path path;
    std::uint64_t size;
    std::uint64_t fileTime;
};

// Carries the message for the user up to main, which prints it. It does not derive from
// std::exception, so it needs a catch of its own.
struct Failure {
    std::string message;
};

// Changes only ASCII letters, whatever the locale; the bytes of a UTF-8 letter beyond ASCII stay
// as they are.
std::string Upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Counts in steps of 100 nanoseconds: 1.5 seconds after the Unix epoch is 15,000,000 plus the
// epoch's constant. A time before 1970 wraps in the cast, and adding the constant wraps it back.
std::uint64_t FileTime(const struct stat& info)
{
    return (static_cast<std::uint64_t>(info.st_mtim.tv_sec) * 10000000ULL + Vivra::kPakFileTimeAtUnixEpoch) +
           static_cast<std::uint64_t>(info.st_mtim.tv_nsec) / 100;
}

// Both paths must be absolute and normalised, as Pack passes them, or the comparison with skip
// would miss.
std::vector<Entry> Collect(const fs::path& folder, const fs::path& skip)
{
    std::vector<Entry> entries;
    std::error_code error;
    fs::recursive_directory_iterator walk(folder, fs::directory_options::none, error);
    if (error)
        throw Failure{folder.string() + ": " + error.message()};
    for (auto end = fs::recursive_directory_iterator(); walk != end; walk.increment(error)) {
        if (error)
            throw Failure{folder.string() + ": " + error.message()};
        const fs::path& path = walk->path();
        struct stat info;
        // lstat describes a link itself, so a link to a file or folder ends up in the warning
        // below.
        if (lstat(path.c_str(), &info) != 0)
            throw Failure{path.string() + ": " + std::strerror(errno)};
        // Folders get no entry of their own; they live on only in their files' names, and an empty
        // one leaves no trace.
        if (S_ISDIR(info.st_mode))
            continue;
        if (!S_ISREG(info.st_mode)) {
            std::fprintf(stderr, "mkpak: skipping %s: not a regular file\n", path.c_str());
            continue;
        }
        // An earlier archive lying inside the folder must not be packed into its successor.
        if (path.lexically_normal() == skip)
            continue;
        std::string name = path.lexically_relative(folder).generic_string();
        // Checked before the separators are swapped: afterwards a file named a\b would look the
        // same as b in folder a.
        if (name.find('\\') != std::string::npos)
            throw Failure{path.string() + ": a name holding '\\' cannot be stored"};
        std::replace(name.begin(), name.end(), '/', '\\');
        // Write stores the length in a single byte.
        if (name.size() > Vivra::kPakMaxNameLength)
            throw Failure{path.string() + ": the name is longer than 255 bytes"};
        if (!Vivra::IsSafePakName(name))
            throw Failure{path.string() + ": the name cannot be stored safely"};
        // Write stores the size in four bytes.
        if (static_cast<std::uint64_t>(info.st_size) > Vivra::kPakMaxArchiveSize)
            throw Failure{path.string() + ": the file is 2 GiB or larger"};
        entries.push_back({name, Upper(name), path, static_cast<std::uint64_t>(info.st_size), FileTime(info)});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    return entries;
}

// XORs each byte with one constant on its way to the file, so header, directory and contents all
// have to pass through here. The FILE stays the caller's to close.
class ScrambledWriter {
public:
    explicit ScrambledWriter(std::FILE* out) : m_out(out) {}
    void Bytes(const void* data, std::size_t size)
    {
        const unsigned char* from = static_cast<const unsigned char*>(data);
        // The caller's data is const, so it is scrambled in a copy, 4096 bytes at a time.
        unsigned char buffer[4096];
        while (size > 0) {
            std::size_t n = std::min(size, sizeof buffer);
            for (std::size_t i = 0; i < n; ++i)
                buffer[i] = from[i] ^ Vivra::kPakScrambleByte;
            if (std::fwrite(buffer, 1, n, m_out) != n)
                throw Failure{std::string("writing the archive: ") + std::strerror(errno)};
            from += n;
            size -= n;
        }
    }
    void Byte(unsigned char value) { Bytes(&value, 1); }
    // Lowest byte first, for sizes up to 8: 0x0102 in four bytes is 02 01 00 00 before scrambling.
    void Number(std::uint64_t value, int size)
    {
        unsigned char bytes[8];
        for (int i = 0; i < size; ++i)
            bytes[i] = static_cast<unsigned char>(value >> (8 * i));
        Bytes(bytes, static_cast<std::size_t>(size));
    }

private:
    std::FILE* m_out;
};

// The directory comes first, then the contents in the same order. No offsets are stored, so a
// file's place follows from the sizes before it, and both loops must walk entries alike.
void Write(std::FILE* out, const std::vector<Entry>& entries)
{
    ScrambledWriter writer(out);
    writer.Number(Vivra::kPakSignature, 4);
    writer.Number(Vivra::kPakVersion, 4);
    for (const Entry& entry : entries) {
        // A zero byte opens each entry; after the last one the end marker stands in its place.
        writer.Byte(0);
        writer.Byte(static_cast<unsigned char>(entry.name.size()));
        writer.Bytes(entry.name.data(), entry.name.size());
        writer.Number(entry.size, 4);
        writer.Number(entry.fileTime, 8);
    }
    writer.Byte(Vivra::kPakEndOfDirectory);
    for (const Entry& entry : entries) {
        std::FILE* in = std::fopen(entry.path.c_str(), "rb");
        if (!in)
            throw Failure{entry.path.string() + ": " + std::strerror(errno)};
        std::uint64_t left = entry.size;
        char buffer[65536];
        while (left > 0) {
            // Never reads past the size already written to the directory, so a file that has grown
            // cannot shift the ones behind it. One that has shrunk leaves left above 0 and fails
            // below.
            std::size_t n = std::fread(buffer, 1, std::min<std::uint64_t>(left, sizeof buffer), in);
            if (n == 0)
                break;
            writer.Bytes(buffer, n);
            left -= n;
        }
        std::fclose(in);
        if (left != 0)
            throw Failure{entry.path.string() + ": the file changed while it was packed"};
    }
}

// Must mirror Write's layout: 9 fixed bytes, then 14 per entry plus its name and contents. One
// file "a.txt" of 10 bytes makes 9 + 14 + 5 + 10 = 38.
std::uint64_t ArchiveSize(const std::vector<Entry>& entries)
{
    std::uint64_t size = 4 + 4 + 1;
    for (const Entry& entry : entries)
        size += 1 + 1 + entry.name.size() + 4 + 8 + entry.size;
    return size;
}

void Pack(const fs::path& folder, const fs::path& archive)
{
    const fs::path target = fs::absolute(archive).lexically_normal();
    // Collected before the temporary file exists, which would otherwise be found when the archive
    // lies in the folder.
    std::vector<Entry> entries = Collect(fs::absolute(folder).lexically_normal(), target);
    if (ArchiveSize(entries) > Vivra::kPakMaxArchiveSize)
        throw Failure{archive.string() + ": the archive would reach 2 GiB"};

    // Beside the target, so that the rename stays within one file system. mkstemp fills in the X's
    // in place.
    std::string temporary = target.string() + ".XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0)
        throw Failure{archive.string() + ": " + std::strerror(errno)};
    // From here on the stream owns fd, and fclose closes both.
    std::FILE* out = fdopen(fd, "wb");
    if (!out) {
        close(fd);
        unlink(temporary.c_str());
        throw Failure{archive.string() + ": " + std::strerror(errno)};
    }
    try {
        Write(out, entries);
        // The data must reach the disk before the rename puts it in the earlier archive's place.
        if (std::fflush(out) != 0 || fsync(fileno(out)) != 0)
            throw Failure{std::string("writing the archive: ") + std::strerror(errno)};
    } catch (...) {
        std::fclose(out);
        unlink(temporary.c_str());
        throw;
    }
    // mkstemp makes the file readable by its owner alone.
    fchmod(fileno(out), 0644);
    // If closing fails, the rename is not tried, and the earlier archive stays.
    if (std::fclose(out) != 0 || std::rename(temporary.c_str(), target.c_str()) != 0) {
        // Saved first, since unlink may change errno.
        const std::string reason = std::strerror(errno);
        unlink(temporary.c_str());
        throw Failure{archive.string() + ": " + reason};
    }
}

} // namespace

// Exit status 2 means wrong usage, 1 a failed run.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkpak <folder> <archive>\n");
        return 2;
    }
    try {
        Pack(argv[1], argv[2]);
    } catch (const Failure& failure) {
        std::fprintf(stderr, "mkpak: %s\n", failure.message.c_str());
        // The second handler takes what the standard library throws, such as a filesystem error
        // from fs::absolute.
        return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "mkpak: %s\n", error.what());
        return 1;
    }
    return 0;
}
