#pragma once
// An image loader for tests: pictures made in memory, served by path, with a
// cache that honours no_cache and a count of the loads (cache misses) per
// path. Safe to call from two threads, like the game's loader: its cache is
// guarded by the shared picture-cache lock, held only around look-ups and
// inserts.
#include "Core/image_file_loader.h"
#include "engine/images/MemoryImage.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace testing_support {

// A w × h memory picture whose pixel (x, y) is pixel(x, y), its pixels made
// before anybody shares it.
inline std::shared_ptr<Vivra::MemoryImage> make_image(
    int w, int h, const std::function<std::uint32_t(int x, int y)>& pixel)
{
    auto image = std::make_shared<Vivra::MemoryImage>();
    image->Allocate(w, h);
    std::uint32_t* pixels = image->Pixels();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[x + y * w] = pixel(x, y);
    image->NotifyBitsChanged();
    return image;
}

class TestImageLoader : public nelvo::brannoc::core::ImageFileLoader {
public:
    using Maker = std::function<std::shared_ptr<Vivra::Image>()>;

    // Serves path with what make builds at each load.
    void add(const std::string& path, Maker make)
    {
        std::lock_guard<std::mutex> lock(nelvo::brannoc::core::image_cache_mutex());
        m_files[path] = std::move(make);
    }
    // Serves every path that add does not name with what make builds for it.
    void serve_any(std::function<std::shared_ptr<Vivra::Image>(const std::string& path)> make)
    {
        m_any = std::move(make);
    }

    std::shared_ptr<Vivra::Image> image_file(const std::string& path, bool no_cache) override
    {
        Maker make;
        {
            std::lock_guard<std::mutex> lock(nelvo::brannoc::core::image_cache_mutex());
            const auto cached = m_cache.find(path);
            if (cached != m_cache.end())
                return cached->second;
            ++m_loads[path];
            const auto file = m_files.find(path);
            if (file != m_files.end())
                make = file->second;
        }
        // "Decoding" runs without the lock.
        std::shared_ptr<Vivra::Image> image = make ? make() : m_any ? m_any(path) : nullptr;
        if (!image || no_cache)
            return image;
        std::lock_guard<std::mutex> lock(nelvo::brannoc::core::image_cache_mutex());
        return m_cache.emplace(path, std::move(image)).first->second;
    }

    int loads(const std::string& path) const
    {
        std::lock_guard<std::mutex> lock(nelvo::brannoc::core::image_cache_mutex());
        const auto found = m_loads.find(path);
        return found == m_loads.end() ? 0 : found->second;
    }
    int total_loads() const
    {
        std::lock_guard<std::mutex> lock(nelvo::brannoc::core::image_cache_mutex());
        int total = 0;
        for (const auto& entry : m_loads)
            total += entry.second;
        return total;
    }
    bool cached(const std::string& path) const
    {
        std::lock_guard<std::mutex> lock(nelvo::brannoc::core::image_cache_mutex());
        return m_cache.count(path) != 0;
    }

private:
    std::map<std::string, Maker> m_files;
    std::function<std::shared_ptr<Vivra::Image>(const std::string& path)> m_any;
    std::map<std::string, std::shared_ptr<Vivra::Image>> m_cache;
    std::map<std::string, int> m_loads;
};

} // namespace testing_support
