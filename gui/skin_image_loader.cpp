/*
 * Passes image requests on to the main skin, which is looked up afresh on each call.
 */
#include "gui/skin_image_loader.h"

#include "nelvo/brisko/skin.h"

namespace nelvo::brannoc::gui {

std::shared_ptr<Vivra::Image> SkinImageLoader::image_file(const std::string& name, bool no_cache)
{
    nelvo::brisko::Skin* skin = nelvo::brisko::skin();
    return skin ? skin->image_file(name, no_cache) : nullptr;
}

} // namespace nelvo::brannoc::gui
