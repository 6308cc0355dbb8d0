/*
 * Collects animation spots and turns them into textured triangles grouped by image, so that spots
 * sharing an image go out in one call. Adding a spot stores only its pointer; position, cell and
 * image are read when the vertices are built, so a spot may move or animate in between. Grouping
 * gives up the order across images: each spot of the first image is drawn before those of the
 * second, whatever order they were added in.
 */
#include "gui/shell/triangles_drawer.h"

#include "nelvo/brisko/animation_spot.h"
#include "nelvo/profiler.h"

#include "engine/graphics/Graphics.h"

#include <algorithm>

namespace nelvo::brannoc::gui {

void TrianglesDrawer::add_item(nelvo::brisko::AnimationSpot* spot)
{
    nelvo::ProfileScope scope("TrianglesDrawer::add_item", false, false);
    // The image is tested here because vertices reads its width and height through the pointer
    // without a test.
    if (spot && spot->image())
        m_items.push_back(spot);
}

std::vector<Vivra::TriVertex> TrianglesDrawer::vertices(Vivra::Image* image) const
{
    std::vector<Vivra::TriVertex> result;
    const float w = float(image->Width());
    const float h = float(image->Height());
    for (nelvo::brisko::AnimationSpot* item : m_items) {
        if (item->image() != image)
            continue;
        const nelvo::math::Vector2<float> at = item->position_f();
        const nelvo::math::Dimensions2<int> size = item->dimensions();
        const float x0 = at.x, y0 = at.y;
        const float x1 = x0 + float(size.width), y1 = y0 + float(size.height);
        // The cell is in pixels of the image and texture coordinates are fractions of it: columns
        // 64 to 128 of an image 256 wide give u from 0.25 to 0.5.
        const nelvo::math::Box cell = item->frame_rect();
        const float u_left = float(cell.left) / w, u_right = float(cell.right) / w;
        const float v_top = float(cell.top) / h, v_bottom = float(cell.bottom) / h;
        // Two triangles share the diagonal from top right to bottom left, so those two corners are
        // pushed twice.
        result.push_back({x0, y0, u_left, v_top, 0});
        result.push_back({x1, y0, u_right, v_top, 0});
        result.push_back({x0, y1, u_left, v_bottom, 0});
        result.push_back({x1, y0, u_right, v_top, 0});
        result.push_back({x0, y1, u_left, v_bottom, 0});
        result.push_back({x1, y1, u_right, v_bottom, 0});
    }
    return result;
}

void TrianglesDrawer::draw(Vivra::Graphics* g)
{
    nelvo::ProfileScope scope("TrianglesDrawer::draw", false, false);
    std::vector<Vivra::Image*> images;
    std::vector<std::vector<Vivra::TriVertex>> batches;
    {
        nelvo::ProfileScope create("TrianglesDrawer::draw: create_trianlges", false, false);
        for (nelvo::brisko::AnimationSpot* item : m_items)
            if (std::find(images.begin(), images.end(), item->image()) == images.end())
                images.push_back(item->image());
        for (Vivra::Image* image : images)
            batches.push_back(vertices(image));
    }
    nelvo::ProfileScope draw_scope("TrianglesDrawer::draw: Vivra::draw", false, false);
    // The call counts triangles, not vertices: 3 spots make 18 vertices, passed as 6.
    for (std::size_t i = 0; i < images.size(); ++i)
        g->DrawTexturedTriangles(images[i], batches[i].data(), int32_t(batches[i].size() / 3));
}

} // namespace nelvo::brannoc::gui
