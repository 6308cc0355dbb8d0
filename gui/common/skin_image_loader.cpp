#include "gui/common/skin_image_loader.h"

#include "nelvo/brisko/skin.h"

#include <mutex>

namespace nelvo::brannoc::gui {

std::shared_ptr<Vivra::Image> SkinImageLoader::image_file(const std::string& name, bool no_cache)
{
    nelvo::brisko::Skin* skin = nelvo::brisko::skin();
    if (!skin)
        return nullptr;
    // The skin guards its own map; this lock is held around the whole load,
    // decoding included, so the two threads' loads through the skin take
    // turns.
    std::lock_guard<std::mutex> lock(core::image_cache_mutex());
    return skin->image_file(name, no_cache);
}

} // namespace nelvo::brannoc::gui
