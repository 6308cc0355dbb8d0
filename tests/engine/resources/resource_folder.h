#pragma once
// The resource manager's fixture: a fresh folder holding the committed
// manifests of tests/data/resources/fixture and the pictures they name, made
// here, which becomes the working folder for one scope (manifest paths are
// relative, as the game's are).
#include "engine/resources/ResourceManager.h"
#include "engine/sound/DSoundManager.h"
#include "engine/util/Folders.h"
#include "support/files.h"
#include "support/image_fixtures.h"
#include "support/sound_fixtures.h"
#include "support/temp_dir.h"
#include "support/working_folder.h"


#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace testing_support {

// A resource manager that keeps the ids of the resources it loaded, in
// order, and lets tests reach its font map.
class CountingManager : public Vivra::ResourceManager {
public:
    using ResourceManager::ResourceManager;
    void OnResourceLoaded(BaseRes* res) override
    {
        loaded.push_back(res->id);
        ResourceManager::OnResourceLoaded(res);
    }
    ResMap& FontMap() { return m_fontMap; }
    std::vector<std::string> loaded;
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

// The sound manager over the DirectSound stand-in and a mixer without a
// device, its cache folder a fresh one; it records the volumes and pans it
// is given.
class RecordingSounds : public Vivra::DSoundManager {
public:
    RecordingSounds() : DSoundManager(SoundBed::Window(), false) {}
    bool SetSlotVolume(int32_t soundId, double volume) override
    {
        volumes.emplace_back(soundId, volume);
        return DSoundManager::SetSlotVolume(soundId, volume);
    }
    bool SetSlotPan(int32_t soundId, int32_t pan) override
    {
        pans.emplace_back(soundId, pan);
        return DSoundManager::SetSlotPan(soundId, pan);
    }
    std::vector<std::pair<int32_t, double>> volumes;
    std::vector<std::pair<int32_t, int32_t>> pans;
};

// What a sound manager needs around it; it must outlive the manager.
class SoundSurroundings {
public:
    SoundSurroundings() : m_previousWritable(Vivra::WritableFolder()) { Vivra::SetWritableFolder(m_cache.path()); }
    ~SoundSurroundings() { Vivra::SetWritableFolder(m_previousWritable); }
    SoundSurroundings(const SoundSurroundings&) = delete;
    SoundSurroundings& operator=(const SoundSurroundings&) = delete;

private:
    platform::audio::Mixer m_mixer;
    platform::audio::ScopedMixer m_useMixer{m_mixer};
    platform::ScopedDSoundReset m_resetDSound;
    TempDir m_cache;
    std::string m_previousWritable;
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
        // Sounds are named without their extension.
        write_bytes(m_dir / "sounds/click.wav", WaveFile(FmtChunk(1, 1, 44100, 16) + Chunk("data", Pcm16({1000, -1000}))));
        write_bytes(m_dir / "sounds/plain.wav", WaveFile(FmtChunk(1, 1, 22050, 16) + Chunk("data", Pcm16({5, 6, 7}))));
        // Glyph strips: strip_widths.txt cuts 'A' (3) and 'B' (2) from the
        // first, title.txt 'A' and 'B' (3 each) from the second.
        write_bytes(m_dir / "fonts/strip_font.tga", tga_file(5, 4, std::vector<uint32_t>(20, 0xFFFFFFFF)));
        write_bytes(m_dir / "fonts/title.tga", tga_file(6, 4, std::vector<uint32_t>(24, 0xFFFFFFFF)));
    }

    const std::string& path() const { return m_dir.path(); }
    std::string operator/(const std::string& name) const { return m_dir / name; }

private:
    TempDir m_dir;
};

} // namespace testing_support
