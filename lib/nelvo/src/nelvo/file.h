#pragma once
// The file layer: an abstract file, files over POSIX descriptors with open
// modes in the terms of the standard stream library, byte reads with an
// optional text-mode translation, and the writable-file locator that finds a
// place for a file when its own folder is not usable.
//
// Nothing here throws: failures answer false, 0 or -1, leave the system's
// error in error() and a record on the "nelvo.io" channel.
#include "nelvo/exception.h"

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace nelvo {

// Open modes: the bit values of the standard stream library's open modes.
inline constexpr int mode_append = 1;
inline constexpr int mode_at_end = 2;
inline constexpr int mode_binary = 4;
inline constexpr int mode_in = 8;
inline constexpr int mode_out = 16;
inline constexpr int mode_truncate = 32;

// Seek origins.
inline constexpr int seek_begin = 1;
inline constexpr int seek_current = 2;
inline constexpr int seek_end = 4;

// The memory page size that the log and stream buffers use: the system's, or
// 4096 when the system does not tell. Fixed once per process.
std::size_t page_size();

class AbstractFile {
public:
    AbstractFile();
    virtual ~AbstractFile() = default;
    AbstractFile(const AbstractFile&) = delete;
    AbstractFile& operator=(const AbstractFile&) = delete;

    // Opens path with mode; on success the file keeps the mode.
    bool open(const char* path, int mode);
    // False while closed; else closes and, on success, forgets the mode.
    bool close();

    int mode() const { return m_mode; }
    bool is_open() const { return m_mode != 0; }

    virtual std::uint32_t size() = 0;
    virtual bool flush() = 0;
    virtual std::size_t read(void* buffer, std::size_t count) = 0;
    virtual std::size_t write(const void* buffer, std::size_t count) = 0;
    // The new position, or -1.
    virtual std::int64_t seek(std::int64_t offset, int origin) = 0;
    // What the last failure was.
    virtual const ErrorInfo& error() const = 0;

protected:
    virtual bool do_open(const char* path, int mode) = 0;
    virtual bool do_close() = 0;
    void set_mode(int mode) { m_mode = mode; }

private:
    int m_mode = 0;
};

class File : public AbstractFile {
public:
    File() = default;
    ~File() override;

    // Takes an open descriptor without owning it: closing only forgets it.
    // False when this file is open or the descriptor is invalid.
    bool attach(int descriptor, int mode);

    // The full open: mode as for open(), extra_flags added to the system's
    // open flags (O_NOFOLLOW, for one) and permissions for a file it creates.
    bool open_with(const char* path, int mode, int extra_flags, mode_t permissions);

    // Records code (errno) as the last failure, for a descriptor that was
    // made outside this file and failed there.
    void note_error(unsigned code) { m_last_error.set_code(code); }

    int descriptor() const { return m_descriptor; }
    // The path the file system opened (after case matching); empty while closed.
    const std::string& path() const { return m_path; }

    std::uint32_t size() override;
    bool flush() override;
    std::size_t read(void* buffer, std::size_t count) override;
    std::size_t write(const void* buffer, std::size_t count) override;
    std::int64_t seek(std::int64_t offset, int origin) override;
    const ErrorInfo& error() const override { return m_last_error; }

protected:
    bool do_open(const char* path, int mode) override;
    bool do_close() override;

private:
    // Sets the last error from errno and writes "<what> failed: <text>" on
    // "nelvo.io" at error severity.
    void fail(const char* what);
    std::size_t translate_text(char* data, std::size_t count);

    int m_descriptor = -1;
    bool m_owns = false;
    std::string m_path;
    SystemErrorInfo m_last_error;
};

// The per-folder step of the locator: opens folder + stem + extension.
using FolderOpener = std::function<bool(File& file, std::string_view folder,
                                        std::string_view stem,
                                        std::string_view extension, int mode)>;

// Opens file at path, looking for a usable place when the path's own is not
// (see locate_and_open), with open_in_folder for each place.
bool open_file(File& file, const char* path, int mode);

// Tries, in order, stopping at the first success:
//  1. the path's own folder, when it has one;
//  2. the executable's folder;
//  3. the per-user data folder followed by the path's folder part;
//  4. the per-user data folder itself;
//  5. the current folder, whose answer is the final one.
// A file opened for input is only looked for in steps 1 and 2. The per-user
// folders are created (mode 0700) when missing; one that steps 3 and 4 share
// is tried once.
bool locate_and_open(File& file, const char* path, int mode, const FolderOpener& opener);

// Opens folder + stem + extension. When mode truncates and a file (or a
// symbolic link) is there, it is first renamed to stem + ".prev" + extension,
// replacing an older one. When that open fails and mode is not for input,
// the numbered names stem + "_1" + extension, "_2", ... are tried
// (create_unique_file). A final symbolic link is never followed; files are
// created with mode 0600.
bool open_in_folder(File& file, std::string_view folder, std::string_view stem,
                    std::string_view extension, int mode);

// Opens folder + prefix + middle + counter + suffix for the counter values
// first, first + 1, ..., at most 101 tries (counter in base 36, see
// PathBuf::append_counter).
bool create_unique_file(File& file, std::string_view folder, std::string_view prefix,
                        std::string_view middle, std::string_view suffix, bool zero_fill,
                        unsigned first, int mode);

} // namespace nelvo
