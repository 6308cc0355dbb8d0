#pragma once
// Writing a new version of a file so that nothing is lost: the new bytes go to
// a temporary file in the target's folder, reach the disk, and only then take
// the target's place in one rename (nelvo::replace_file). Readers see the old
// file or the new one, never a mix, and a failure at any step leaves the old
// file as it was and no temporary file behind.
//
//     nelvo::FileReplacement next;
//     bool ok = next.begin("saves/profile.dat") && next.write(bytes) && next.commit();
//
// Nothing here throws or logs: failures are answers, and errno tells why.
#include <time.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace nelvo {

class FileReplacement {
public:
    FileReplacement() = default;
    // A replacement still pending is discarded.
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Creates a new temporary file beside target (never following a link,
    // never reusing an existing name), with the permission bits of the
    // regular file at target, or 0600 when there is none. False when it
    // could not be made, or when a replacement is already pending.
    bool begin(std::string_view target);

    // Appends bytes to the temporary file; false when not all reached it.
    bool write(std::string_view bytes);

    // Flushes the temporary file to the disk, closes it and renames it over
    // the target. On failure it is removed and the target stays as it was.
    bool commit();

    // Closes and removes the temporary file; the target stays as it was.
    void discard();

    bool pending() const { return m_descriptor >= 0; }
    // The temporary file's descriptor while pending, -1 otherwise; writers
    // that keep their own buffers write to it directly.
    int descriptor() const { return m_descriptor; }
    const std::string& temporary_path() const { return m_temporary; }
    const std::string& target() const { return m_target; }

private:
    int m_descriptor = -1;
    std::string m_temporary;
    std::string m_target;
};

// Replaces the file at target with bytes (a FileReplacement from begin to
// commit). False on any failure, which leaves the old file as it was.
bool write_file_replacing(std::string_view target, std::string_view bytes);

// Replaces the file at target with a copy of the file at source, which stays
// as it is. False when source cannot be read or the copy not made; an old
// target then stays as it was.
bool copy_file_replacing(std::string_view source, std::string_view target);

// Whether name is a temporary file of an unfinished replacement: a target's
// name followed by ".tmp-" and six letters or digits.
bool is_temporary_file_name(std::string_view name);

// Removes from folder, and the folders below it, the temporary files
// (is_temporary_file_name) last changed before the moment given: the writes
// of a process that was killed halfway. Links are never followed, and only
// regular files go. Answers how many went.
std::size_t remove_stale_temporary_files(std::string_view folder, const timespec& before);

// When this process started, as the file system's clock tells time: every
// temporary file this process makes is newer.
timespec process_start_time();

} // namespace nelvo
