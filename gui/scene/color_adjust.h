#pragma once
// The colour-adjusted copy of an object or shadow picture: brightness,
// contrast, saturation, a rotation of the colour channels (or a recolouring
// toward one colour), an alpha factor and mirroring, as a level places it.
#include "engine/images/MemoryImage.h"
#include "logic/obj_drawing_params.h"
#include "logic/presentation_data.h"

#include <memory>

namespace nelvo::brannoc::gui {

// A rectangle of destination pixels; empty unless right > left and
// bottom > top.
using PixelRegion = nelvo::brannoc::logic::PresentationData::Bounds;

// Fills out with src adjusted by params. An empty out becomes a copy of src;
// an existing one is rewritten only inside region (the whole image when the
// region is empty), so that a partial change is redone without touching the
// rest. The region is cut to out's rectangle. An out whose size is not src's
// cannot be adjusted in place and is replaced by a fresh copy of src, adjusted
// whole. Gives out the change notice.
void adjust_image_colors(std::shared_ptr<Vivra::MemoryImage>& out, const PixelRegion& region,
                         Vivra::MemoryImage& src, const nelvo::brannoc::logic::ObjDrawingParams& params);

} // namespace nelvo::brannoc::gui
