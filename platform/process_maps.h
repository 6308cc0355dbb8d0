#pragma once
// Which loaded module holds an address, from the kernel's list of the
// process's mappings ("/proc/self/maps"). Safe inside a signal handler: the
// list is read with open/read into a fixed line buffer.
#include <cstddef>
#include <cstdint>

namespace platform {

struct ModuleLocation {
    // The mapped file's path, cut to the capacity; empty when none was found.
    char path[512] = {};
    // The 1-based index of the module's mapping that holds the address, among
    // the module's consecutive mappings, and the offset into that mapping.
    // Both 0 when no mapping holds the address.
    unsigned section = 0;
    uint64_t offset = 0;
};

// Fed the maps text in pieces of any size; finds the mapping of one address.
class MapsScanner {
public:
    explicit MapsScanner(uint64_t address) : m_address(address) {}

    void Feed(const char* data, size_t size);
    // Ends the text (a last line without a line feed counts) and says whether
    // a file mapping holds the address.
    bool Finish();
    const ModuleLocation& Location() const { return m_location; }

private:
    void LineEnded();

    uint64_t m_address;
    ModuleLocation m_location;
    char m_line[4096];
    size_t m_length = 0;
    bool m_overlong = false;
    bool m_found = false;
    // The path of the run of mappings the last line belonged to, and its length.
    char m_run_path[512] = {};
    unsigned m_run_count = 0;
};

// Looks the address up in a maps text (for tests and tools).
bool FindModuleInMaps(const char* text, size_t size, uint64_t address, ModuleLocation& out);

// Looks the address up in the calling process's own mappings.
bool FindModule(uint64_t address, ModuleLocation& out);

// The file-name part of a path (after the last '/').
const char* FileNamePart(const char* path);

} // namespace platform
