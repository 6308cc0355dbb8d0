#pragma once
// Draws many animation spots with one textured-triangle call per image: each
// spot's current cell becomes two triangles. The title's stars are drawn so,
// instead of one blit per star.
#include "engine/images/Image.h"

#include <vector>

namespace Vivra {
class Graphics;
}
namespace nelvo::brisko {
class AnimationSpot;
}

namespace nelvo::brannoc::gui {

class TrianglesDrawer {
public:
    // A spot without an image is skipped. Not owned; it must live until draw.
    void add_item(nelvo::brisko::AnimationSpot* spot);
    // One call per image, in the order the images first came.
    void draw(Vivra::Graphics* g);

    // The six vertices of each item of image, in item order.
    std::vector<Vivra::TriVertex> vertices(Vivra::Image* image) const;

private:
    std::vector<nelvo::brisko::AnimationSpot*> m_items;
};

} // namespace nelvo::brannoc::gui
