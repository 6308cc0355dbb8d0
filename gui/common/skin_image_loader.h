#pragma once
// The image loader of the picture caches: the main skin's file loader. The
// object descriptions load through it too, and the level-loading worker
// loads while the main thread may, so the skin's cache is used under the
// shared picture-cache lock. Without a main skin every answer is empty.
#include "Core/image_file_loader.h"

namespace nelvo::brannoc::gui {

class SkinImageLoader : public core::ImageFileLoader {
public:
    std::shared_ptr<Vivra::Image> image_file(const std::string& name, bool no_cache) override;
};

} // namespace nelvo::brannoc::gui
