#pragma once
// A short picture story told one panel (fragment) at a time: the panel's
// picture fades in large in the middle while its caption is typed out; on
// Next it shrinks into its place on the comics page and the next panel
// follows. A last Next on the complete page pops the screen and runs the
// completion callback.
//
//     auto comics = std::make_shared<ComicsScreen>(system, "data/gui/comics/start", "menu/comics/start",
//                                                  [this] { open_campaign(); });
//     session_controller()->push_screen(comics);
//
// The pictures are images folder + "/image0", "/image1", ... up to the first
// missing one; the panels come from the common skin at fragments skin path +
// "/fragment<i>" and the captions from the skin texts fragments skin path +
// "/@text<i>". A screen without panels (or with "debug/@skip_comics" set)
// closes itself as soon as it is pushed. Escape and Enter do nothing.
#include "gui/common/basic_screen.h"

#include "nelvo/brisko/image_text_push_button.h"
#include "nelvo/brisko/static_text.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Vivra {
class Image;
}

namespace nelvo::brannoc::gui {

class ComicsScreen : public BasicScreen {
public:
    using Callback = std::function<void()>;

    struct Rect {
        std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    };
    struct Fragment {
        std::shared_ptr<Vivra::Image> image;
        Rect rect; // the panel on the page
        std::u16string text;
    };

    enum State : std::int32_t { revealing = 0, moving = 1, page_complete = 2 };

    ComicsScreen(ScreenSystem* system, const std::string& images_folder, const std::string& fragments_skin_path,
                 Callback on_complete);
    ~ComicsScreen() override;

    // Starts fragment i (nothing when there is no such fragment).
    void show_fragment(std::uint32_t index);
    // The Next button: reveal → move, move → next fragment (or the complete
    // page), complete page → close.
    void on_next();

    const std::vector<Fragment>& fragments() const { return m_fragments; }
    std::uint32_t index() const { return m_index; }
    std::int32_t state() const { return m_state; }
    std::int32_t picture_alpha() const { return m_alpha; }
    float move_factor() const { return m_t; }
    // Where the current picture is drawn while it moves: from its centred
    // place S to its panel P, S + (P - S) * t. Only in the moving state.
    Rect moving_rect() const;
    nelvo::brisko::ImageTextPushButton& next_button() { return m_next; }
    nelvo::brisko::StaticText& caption() { return m_caption; }

protected:
    void on_calculate() override;
    void start_push_effect() override;
    void on_screen_control_draw(Vivra::Graphics* g) override;

private:
    void finish();
    // The centred picture of the revealing state: its rectangle at scale 1.
    Rect start_rect(const Vivra::Image& image) const;

    nelvo::brisko::ImageTextPushButton m_next;
    nelvo::brisko::StaticText m_caption;
    std::vector<Fragment> m_fragments;
    std::uint32_t m_index = 0;
    std::int32_t m_state = revealing;
    std::int32_t m_alpha = 0;
    float m_t = 0.0f;
    Callback m_on_complete;
};

} // namespace nelvo::brannoc::gui
