#pragma once
// A 3D device stand-in for image tests: it records what images ask of it and
// gives back a fixed picture when its textures count as current.
#include "engine/images/ImageServices.h"
#include "engine/images/MemoryImage.h"

#include <algorithm>
#include <vector>

namespace images_test {

class FakeTextures : public Vivra::TextureHook {
public:
    bool current = true;
    std::vector<uint32_t> content;  // what a read-back yields
    std::vector<const Vivra::MemoryImage*> removed;
    int readBacks = 0;

    // A texture record for an image; the fake never looks inside it.
    static Vivra::TextureData* Token()
    {
        static char token;
        return reinterpret_cast<Vivra::TextureData*>(&token);
    }

    bool ReadBackTextures(const Vivra::MemoryImage& image, uint32_t* into) override
    {
        ++readBacks;
        if (!image.acceleratedData || !current)
            return false;
        std::copy_n(content.begin(), std::min(content.size(), image.PixelCount()), into);
        return true;
    }
    bool TexturesCurrent(const Vivra::MemoryImage& image) override { return image.acceleratedData && current; }
    void RemoveImageData(Vivra::MemoryImage& image) override
    {
        removed.push_back(&image);
        image.acceleratedData = nullptr;
    }
};

} // namespace images_test
