#pragma once
// The renderer of one material object, which also answers the object's hit
// shape. Stand-in: it draws nothing and its shape covers nothing, until the
// object drawer and renderers are built in its place.
#include "gui/basic_renderer.h"
#include "logic/shape.h"

#include <memory>

namespace nelvo::brannoc::logic {
class MaterialObj;
}

namespace nelvo::brannoc::gui {

class ObjRenderer : public BasicRenderer {
public:
    ObjRenderer(GameDesktop* desktop, std::weak_ptr<logic::Obj> obj);

    bool is_finished() const override { return false; }
    void draw(Vivra::Graphics*) override {}
    void update(float) override {}
    std::weak_ptr<logic::Obj> obj() const override { return m_obj; }
    bool visible_when_paused() const override { return true; }

    const std::shared_ptr<logic::Shape>& shape() const { return m_shape; }
    // Builds the pictures of the object's presentations; the level-loading
    // worker calls it while the desktop is disabled. Nothing to build yet.
    virtual void create_image_cache() {}

private:
    std::weak_ptr<logic::Obj> m_obj;
    std::shared_ptr<logic::Shape> m_shape;
};

} // namespace nelvo::brannoc::gui
