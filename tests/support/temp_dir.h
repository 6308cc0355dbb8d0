/*
 * The constructor creates the folder and the destructor deletes its whole tree, so paths from
 * path() and operator/ are good only while the object lives.
 */
#pragma once
// A fresh folder for one test, under the build tree's test home, removed at the end.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace testing_support {

class TempDir {
public:
    TempDir()
    {
        std::string pattern = std::string(BRANNOC_TEST_HOME) + "/tmp-XXXXXX";
        std::filesystem::create_directories(BRANNOC_TEST_HOME);
        // mkdtemp overwrites the six X in pattern and returns a pointer into it, hence the copy
        // into m_path.
        char* made = mkdtemp(pattern.data());
        if (!made)
            std::abort();
        m_path = made;
    }
    ~TempDir()
    {
        std::error_code ignored;
        // Entries of a folder left read-only could not be deleted; this restores owner rights on
        // the top folder alone.
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(m_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

} // namespace testing_support
