// The pak archive reader over arbitrary bytes: the directory is checked
// before anything is entered, and every entry it enters reads whole within
// the archive's bytes through every read operation.
#include "engine/pak/pak.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Exactly the input's bytes, so that a read past them is caught.
    std::vector<unsigned char> bytes(data, data + size);
    PakInterface pak;
    const bool added = pak.AddArchiveBytes("fuzz.pak", bytes.data(), bytes.size());
    if (!added && pak.Entries().size() > 1)
        std::abort();
    std::vector<unsigned char> buffer;
    for (const auto& [name, entry] : pak.Entries()) {
        if (entry.m_offset < 0 || entry.m_size < 0 ||
            static_cast<std::size_t>(entry.m_offset) + static_cast<std::size_t>(entry.m_size) > size)
            std::abort();
        // A directory name that is not in lookup form (say "A/B") is entered
        // as it stands and no lookup reaches it; read it all the same.
        PakFile* file = new PakFile;
        file->m_entry = const_cast<PakEntry*>(&entry);
        if (PakInterface::NormaliseName(name.c_str()) == name) {
            delete file;
            file = pak.OpenEntry(name.c_str(), "rb");
            if (!file || file->m_entry != &entry)
                std::abort();
        }
        buffer.assign(static_cast<std::size_t>(entry.m_size) + 1, 0);
        if (pak.ReadEntry(buffer.data(), 1, buffer.size(), file) != entry.m_size || !pak.IsAtEnd(file))
            std::abort();
        pak.SeekEntry(file, 0, 0);
        while (pak.ReadByte(file) >= 0) {
        }
        pak.SeekEntry(file, 1, 0);
        // The character 0xFFFF can be data: the end is IsAtEnd's to tell.
        while (!pak.IsAtEnd(file))
            pak.ReadWideChar(file);
        if (pak.ReadWideChar(file) != 0xFFFF || pak.CloseEntry(file) != 0)
            std::abort();
    }
    return 0;
}
