#pragma once
// The game's picture loader for the object descriptions and the image
// caches: the main skin's image_file. The level-loading worker loads through
// it while the main thread may too, so the skin's cache is used under the
// shared picture-cache lock.
#include "Core/image_file_loader.h"

namespace nelvo::brannoc::gui {

class SkinImageLoader : public core::ImageFileLoader {
public:
    // Empty without a skin, or when the file does not load.
    std::shared_ptr<Vivra::Image> image_file(const std::string& name, bool no_cache) override;
};

} // namespace nelvo::brannoc::gui
