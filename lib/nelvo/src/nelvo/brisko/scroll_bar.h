#pragma once
// The toolkit's skinned vertical scroll bar: the engine's scroll bar drawn
// from skin images (a background, a thumb with normal, hovered and pressed
// looks, and two arrow buttons with three looks each). A list box makes one
// when its items stop fitting; the bar attaches itself to the list's right
// edge as the list's child and scrolls it.
//
// Skin, for the bar's path P: "dimensions" at P; optionally "dimensions" at
// P + "/thumb", whose height fixes the thumb's length. Image resources:
// P + "/background", "/thumb_normal", "/thumb_active", "/thumb_selected", and
// for each arrow P + "/buttons/up" or "/buttons/down" + "/normal", "/active",
// "/selected".
#include "engine/widgets/ButtonListener.h"
#include "engine/widgets/ScrollListener.h"
#include "engine/widgets/ScrollbarWidget.h"
#include "engine/widgets/ScrollbuttonWidget.h"

#include <memory>
#include <string>

namespace Vivra {
class Image;
class ListWidget;
} // namespace Vivra

namespace nelvo::brisko {

class ScrollBar : public Vivra::ScrollbarWidget {
public:
    // The bar's scroll listener: hands every new position to its list.
    class SBListener : public Vivra::ScrollListener {
    public:
        Vivra::ListWidget* target = nullptr;
        void OnScrolled(std::int32_t id, double position) override;
    };

    // Throws the skin's error when an image is missing.
    explicit ScrollBar(const std::string& skin_path);
    // Detaches from its list first.
    ~ScrollBar() override;

    // Stands at the right edge of list (leaving any list it stood on), takes
    // the list's line count and page, and becomes its scroll bar and child.
    virtual void AttachToList(Vivra::ListWidget* list);
    Vivra::ListWidget* list() const { return m_list; }

    void Paint(Vivra::Graphics* g) override;
    void PaintBevelBox(Vivra::Graphics* g, std::int32_t x, std::int32_t y, std::int32_t w,
                       std::int32_t h) override;
    std::int32_t GetThumbLength() override;
    void Tick() override;
    void OnPointerMove(std::int32_t x, std::int32_t y) override;
    void OnPointerReleaseAt(std::int32_t x, std::int32_t y) override;
    void OnPointerLeave() override;

private:
    void detach_from_list();
    // The hovered thumb over the thumb, else the normal one.
    void show_hover_at(std::int32_t x, std::int32_t y);
    void show(Vivra::Image* image);

    Vivra::ListWidget* m_list = nullptr;
    Vivra::Image* m_thumb_normal = nullptr;
    Vivra::Image* m_thumb_hovered = nullptr;
    Vivra::Image* m_thumb_pressed = nullptr;
    Vivra::Image* m_thumb = nullptr;
    std::int32_t m_thumb_length = -1;
    Vivra::Image* m_background = nullptr;
    std::shared_ptr<SBListener> m_forwarder;
};

// An arrow button of the bar: direction 1 up, 2 down. A press steps the
// bar's list by one line; holding it does not repeat.
class ScrollBarButton : public Vivra::ScrollbuttonWidget {
public:
    class BL : public Vivra::ButtonListener {
    public:
        explicit BL(ScrollBarButton* button) : m_button(button) {}
        void OnButtonPressed(std::int32_t id) override;

    private:
        ScrollBarButton* m_button;
    };

    // Attaches itself to bar; throws the skin's error when an image is
    // missing.
    ScrollBarButton(ScrollBar* bar, std::int32_t direction, const std::string& skin_path);

    void Paint(Vivra::Graphics* g) override;
    void OnPointerEnter() override;
    void OnPointerLeave() override;
    void OnPointerPressButton(std::int32_t x, std::int32_t y, std::int32_t button,
                              std::int32_t click_count) override;
    void OnPointerReleaseAt(std::int32_t x, std::int32_t y) override;

private:
    void show(Vivra::Image* image);

    ScrollBar* m_bar;
    Vivra::Image* m_normal;
    Vivra::Image* m_hovered;
    Vivra::Image* m_pressed;
    Vivra::Image* m_current;
    std::int32_t m_direction;
    BL m_listener;
};

} // namespace nelvo::brisko
