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

} // namespace nelvo
