#pragma once
// The resource manager's fixture: a fresh folder holding the committed
// manifests of tests/data/resources/fixture and the pictures they name, made
// here, which becomes the working folder for one scope (manifest paths are
// relative, as the game's are).
#include "support/files.h"
#include "support/image_fixtures.h"
#include "support/temp_dir.h"

#include <unistd.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace testing_support {

// Makes folder the working folder until the end of the scope.
class ScopedWorkingFolder {
public:
    explicit ScopedWorkingFolder(const std::string& folder)
    {
        if (!getcwd(m_previous, sizeof m_previous) || chdir(folder.c_str()) != 0)
            throw std::runtime_error("cannot enter " + folder);
    }
    ~ScopedWorkingFolder()
    {
        if (chdir(m_previous) != 0)
            std::abort();
    }
    ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
    ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

private:
    char m_previous[PATH_MAX];
};

// The pictures of the fixture, 0xAARRGGBB row by row.
struct FixturePictures {
    // images/masked.tga and its alpha image: only the blue byte of the alpha
    // image counts.
    static std::vector<uint32_t> Masked() { return {0xFF112233, 0xFF445566, 0xFF778899, 0xFFAABBCC}; }
    static std::vector<uint32_t> MaskedAlpha() { return {0xFF7F7F00, 0xFF000040, 0xFFFFFF80, 0xFF0000FF}; }
    // images/strip.tga: 6 × 2, three cels of 2 × 2; its grid is one cel.
    static std::vector<uint32_t> Strip()
    {
        std::vector<uint32_t> pixels;
        for (uint32_t i = 0; i < 12; ++i)
            pixels.push_back(0xFF000000u | (i * 0x010203u));
        return pixels;
    }
    static std::vector<uint32_t> StripGrid() { return {0xFF000010, 0xFF000020, 0xFF000030, 0xFF000040}; }
};

class ResourceFolder {
public:
    ResourceFolder()
    {
        namespace fs = std::filesystem;
        fs::copy(std::string(BRANNOC_TEST_DATA) + "/resources/fixture", m_dir.path(), fs::copy_options::recursive);
        fs::create_directories(m_dir / "images");
        fs::create_directories(m_dir / "sounds");
        fs::create_directories(m_dir / "fonts");
        // Button_Up.png: opaque red, then opaque green.
        PngSpec button;
        button.width = 2;
        button.height = 1;
        button.rows = {std::string("\xFF\x00\x00\xFF\x00\xFF\x00\xFF", 8)};
        write_bytes(m_dir / "images/Button_Up.png", png_file(button));
        write_bytes(m_dir / "images/masked.tga", tga_file(2, 2, FixturePictures::Masked()));
        write_bytes(m_dir / "images/masked_a.tga", tga_file(2, 2, FixturePictures::MaskedAlpha()));
        write_bytes(m_dir / "images/strip.tga", tga_file(6, 2, FixturePictures::Strip()));
        write_bytes(m_dir / "images/strip_grid.tga", tga_file(2, 2, FixturePictures::StripGrid()));
        write_bytes(m_dir / "images/plain.tga", tga_file(2, 4, std::vector<uint32_t>(8, 0xFF0000FF)));
        write_bytes(m_dir / "images/late.tga", tga_file(1, 1, {0xFFFFFFFF}));
    }

    const std::string& path() const { return m_dir.path(); }
    std::string operator/(const std::string& name) const { return m_dir / name; }

private:
    TempDir m_dir;
};

} // namespace testing_support
