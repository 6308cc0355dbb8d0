#pragma once
// The widget a control owns: the control's data in the engine's widget tree,
// forwarding painting and pointer calls to the owning control. For the
// toolkit's own units; controls use Control's interface.
#include "nelvo/brisko/control.h"
#include "nelvo/brisko/visual_holders.h"

#include "engine/images/MemoryImage.h"
#include "engine/widgets/Widget.h"

#include <memory>
#include <string>

namespace nelvo::brisko {

class Control_Impl_ : public Vivra::Widget {
public:
    explicit Control_Impl_(Control* owner) : owner(owner) {}
    ~Control_Impl_() override;

    void Paint(Vivra::Graphics* g) override;
    void OnPointerEnter() override;
    void OnPointerLeave() override;
    void OnPointerMove(std::int32_t x, std::int32_t y) override;
    void OnPointerPressButton(std::int32_t x, std::int32_t y, std::int32_t button, std::int32_t clicks) override;
    void OnPointerReleaseButton(std::int32_t x, std::int32_t y, std::int32_t button, std::int32_t clicks) override;

    Control* owner;
    std::string name;
    Control* parent_control = nullptr;
    std::shared_ptr<Control> tooltip;
    std::unique_ptr<Vivra::MemoryImage> input_mask;
    std::unique_ptr<ControlPropertyHolder> property_holder;
    bool multi_instances = false;
};

} // namespace nelvo::brisko
