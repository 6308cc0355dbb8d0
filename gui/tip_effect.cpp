#include "gui/tip_effect.h"

#include "gui/basic_renderer.h"

namespace nelvo::brannoc::gui {

// No star effects yet: a tip light shows nothing.
std::shared_ptr<BasicRenderer> make_tip_effect(GameDesktop*, const std::shared_ptr<Vivra::MemoryImage>&,
                                               const logic::ObjDrawingParams&, const std::weak_ptr<ObjRenderer>&)
{
    return nullptr;
}

} // namespace nelvo::brannoc::gui
