#pragma once
// The image loader of the menu's own picture caches: the main skin's file
// loader, uncached there (the cache that asks keeps the picture). Without a
// main skin every answer is empty.
#include "Core/image_file_loader.h"

namespace nelvo::brannoc::gui {

class SkinImageLoader : public core::ImageFileLoader {
public:
    std::shared_ptr<Vivra::Image> image_file(const std::string& name, bool no_cache) override;
};

} // namespace nelvo::brannoc::gui
