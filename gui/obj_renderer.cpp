#include "gui/obj_renderer.h"

namespace nelvo::brannoc::gui {

namespace {

// A shape whose picture is not ready: it covers nothing.
class UnreadyShape : public logic::Shape {
public:
    logic::Box bounding_box() const override { return {}; }
    logic::Box image_box() const override { return {}; }
    bool contains(const logic::Point&) const override { return false; }
    void reset_presentation() override {}
};

} // namespace

ObjRenderer::ObjRenderer(GameDesktop* desktop, std::weak_ptr<logic::Obj> obj)
    : BasicRenderer(desktop, 0), m_obj(std::move(obj)), m_shape(std::make_shared<UnreadyShape>())
{
}

} // namespace nelvo::brannoc::gui
