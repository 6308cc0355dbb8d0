#pragma once
// The tip light: stars that fly outward from a hinted object's outline,
// following the object's renderer. The object renderer starts one for each
// tip light it owes.
#include "logic/obj_drawing_params.h"

#include <memory>

namespace Vivra {
class MemoryImage;
}

namespace nelvo::brannoc::gui {

class BasicRenderer;
class GameDesktop;
class ObjRenderer;

// A tip effect over picture (the object's drawn image) with the object's
// drawing parameters, following renderer; empty when none is made, and then
// nothing is added to the desktop.
std::shared_ptr<BasicRenderer> make_tip_effect(GameDesktop* desktop, const std::shared_ptr<Vivra::MemoryImage>& picture,
                                               const logic::ObjDrawingParams& params,
                                               const std::weak_ptr<ObjRenderer>& renderer);

} // namespace nelvo::brannoc::gui
