/*
 * Runs mkpak as a child process on folders made in a temporary directory, then checks its exit
 * code and the archive it wrote. One test compares the archive with bytes assembled by hand, one
 * reads it back through PakInterface and the Pak calls, and one covers links, names that cannot be
 * stored and a missing folder.
 */
#include "engine/pak/pak.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace mkpak_test {

namespace {

// Runs mkpak without a shell; answers its exit code.
int RunMkpak(const std::string& folder, const std::string& archive)
{
    pid_t child = fork();
    if (child == 0) {
        execl(BRANNOC_MKPAK, BRANNOC_MKPAK, folder.c_str(), archive.c_str(), static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit skips the exit handlers and stdio buffers copied
        // from the test process.
        _exit(127);
    }
    int status = 0;
    // The order matters: a failed fork leaves -1 in child, and waitpid(-1) would wait for any
    // child. Death by a signal also answers -1.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void SetTimeToEpoch(const std::string& path)
{
    // Access time, then modification time; fixed so that the stored stamp does not depend on when
    // the test runs.
    const struct timespec times[2] = {{0, 0}, {0, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(Mkpak, WritesTheExpectedBytes)
{
    testing_support::TempDir dir;
    WriteFile(dir / "in/a.txt", "hi");
    WriteFile(dir / "in/Sub/B.bin", std::string("\0\xff", 2));
    SetTimeToEpoch(dir / "in/a.txt");
    SetTimeToEpoch(dir / "in/Sub/B.bin");
    ASSERT_EQ(RunMkpak(dir / "in", dir / "out.pak"), 0);

    const std::string fileTime("\x00\x80\x3E\xD5\xDE\xB1\x9D\x01", 8);
    std::string plain = std::string("\xC0\x4A\xC0\xBA", 4) + std::string(4, '\0');
    // An entry is a zero byte, the name length, the name, a four-byte size with the low byte
    // first, and the stamp. The literal stops before the name because \x05 followed by an a would
    // be read as the one escape \x5a.
    plain += std::string("\x00\x05", 2) + "a.txt" + std::string("\x02\0\0\0", 4) + fileTime;
    plain += std::string("\x00\x09", 2) + "Sub\\B.bin" + std::string("\x02\0\0\0", 4) + fileTime;
    plain += std::string("\x80", 1) + std::string("\x68\x69\x00\xFF", 4);
    // Header 8, a.txt 2 + 5 + 4 + 8 = 19, Sub\B.bin 2 + 9 + 4 + 8 = 23, end byte 1 and data 4 make
    // 55.
    ASSERT_EQ(plain.size(), 55u);
    std::string expected = plain;
    for (char& c : expected)
        c = static_cast<char>(static_cast<unsigned char>(c) ^ Vivra::kPakScrambleByte);
    EXPECT_EQ(ReadFile(dir / "out.pak"), expected);
    // With a zero byte the XOR would change nothing, and a plain archive would pass the comparison
    // too.
    EXPECT_NE(Vivra::kPakScrambleByte, 0);
}

TEST(Mkpak, ArchivesReadBackByteIdenticalAndShadowLooseFiles)
{
    testing_support::TempDir dir;
    std::string big(1 << 20, '\0');
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>((i * 2654435761u) >> 13);
    const std::vector<std::pair<std::string, std::string>> files = {
        {"Readme.TXT", "Mixed case\r\nlines\n"},
        {"empty.dat", ""},
        {"images/Logo.png", "not really a png"},
        {"images/deep/Er/nested.bin", std::string("\0\1\2\r\n\xff", 6)},
        {"sounds/big.raw", big},
    };
    for (const auto& [name, bytes] : files)
        WriteFile(dir / ("content/" + name), bytes);
    // The archive inside the folder it packs is not packed into itself.
    ASSERT_EQ(RunMkpak(dir / "content", dir / "content/main.pak"), 0);
    // Only this second run finds main.pak already in the folder.
    ASSERT_EQ(RunMkpak(dir / "content", dir / "content/main.pak"), 0);

    // Loose files of the same names, to be shadowed.
    for (const auto& file : files)
        WriteFile(dir / file.first, "loose");
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    {
        PakInterface pak;
        ASSERT_TRUE(pak.AddArchive("content/main.pak"));
        EXPECT_EQ(pak.Entries().size(), files.size() + 1);
        for (const auto& [name, bytes] : files) {
            PakFile* file = Vivra::PakOpen(name.c_str(), "rb");
            ASSERT_NE(file, nullptr) << name;
            // An entry means the archive answered, not the loose file.
            EXPECT_NE(file->m_entry, nullptr) << name;
            std::string got(bytes.size(), '\0');
            EXPECT_EQ(Vivra::PakRead(got.data(), 1, got.size(), file), static_cast<int>(bytes.size())) << name;
            EXPECT_TRUE(got == bytes) << name;
            EXPECT_EQ(Vivra::PakTell(file), static_cast<int>(bytes.size()));
            EXPECT_EQ(Vivra::PakIsAtEnd(file), 1);
            if (bytes.size() > 4) {
                EXPECT_EQ(Vivra::PakSeek(file, -4, 2), 0);
                std::string tail(4, '\0');
                EXPECT_EQ(Vivra::PakRead(tail.data(), 4, 1, file), 1);
                EXPECT_EQ(tail, bytes.substr(bytes.size() - 4)) << name;
            }
            EXPECT_EQ(Vivra::PakClose(file), 0);
        }
        // Writing and appending reach the disk.
        for (const char* mode : {"wb", "a"}) {
            PakFile* file = Vivra::PakOpen("Readme.TXT", mode);
            ASSERT_NE(file, nullptr) << mode;
            EXPECT_EQ(file->m_entry, nullptr) << mode;
            EXPECT_EQ(Vivra::PakClose(file), 0);
        }
    }
    std::filesystem::current_path(previous);
    // "wb" emptied the loose file and "a" added nothing.
    EXPECT_EQ(ReadFile(dir / "Readme.TXT"), "");
}

TEST(Mkpak, SkipsLinksAndStopsOnNamesItCannotStore)
{
    testing_support::TempDir dir;
    WriteFile(dir / "in/real.txt", "real");
    std::filesystem::create_symlink(dir / "in/real.txt", dir / "in/link.txt");
    // The link leads back to the folder that holds in, so following it would enter in again and
    // again.
    std::filesystem::create_directory_symlink(dir.path(), dir / "in/loop");
    ASSERT_EQ(RunMkpak(dir / "in", dir / "links.pak"), 0);
    {
        PakInterface pak;
        ASSERT_TRUE(pak.AddArchive((dir / "links.pak").c_str()));
        // One more than the packed files, as in the count of the test above; a packed link.txt
        // would make it 3.
        EXPECT_EQ(pak.Entries().size(), 2u);
        EXPECT_EQ(pak.Entries().count("REAL.TXT"), 1u);
    }

    // 200 + 1 + 60 = 261 characters, more than the 255 a one-byte length can hold.
    WriteFile(dir / "long/" + std::string(200, 'd') + "/" + std::string(60, 'f'), "x");
    // A backslash separates folders in the archive, so this name would read as b inside a folder
    // a.
    WriteFile(dir / "backslash/a\\b", "x");
    WriteFile(dir / "keep.pak", "earlier");
    for (const char* folder : {"long", "backslash", "missing"}) {
        EXPECT_EQ(RunMkpak(dir / folder, dir / "keep.pak"), 1) << folder;
        EXPECT_EQ(ReadFile(dir / "keep.pak"), "earlier") << folder;
    }
    // Nothing left beside the archive.
    std::size_t files = 0;
    for (const auto& item : std::filesystem::directory_iterator(dir.path()))
        files += item.is_regular_file() ? 1 : 0;
    // These are links.pak and keep.pak; a temporary file left by a failed run would raise the
    // count.
    EXPECT_EQ(files, 2u);
}

} // namespace

} // namespace mkpak_test
