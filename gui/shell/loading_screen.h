#pragma once
// The boot loading screen: loads the resource group "Common" a few
// milliseconds per frame ("loading_screen/@loading_tick", 10 by default,
// then a 5 ms sleep) while its progress image is revealed from the left.
// When all is loaded it closes by itself ("loading_screen/@close_auto") or
// shows its continue button and waits for the click; it then pops itself on
// the next frame, shows the system pointer again and calls its completion
// callback.
//
//     LoadingScreen* loading = controller.loading_screen("menu/loading", true);
//     loading->set_on_complete([this] { on_loading_complete(); });
//     system->push_screen(loading);
#include "gui/common/basic_screen.h"
#include "nelvo/brisko/image_buttons.h"
#include "nelvo/brisko/static_image.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace nelvo::brannoc::gui {

// The resource manager as the loading screen drives it.
class LoadingResources {
public:
    virtual ~LoadingResources() = default;
    virtual void start_group(const std::string& group) = 0;
    // False once the group is done.
    virtual bool load_next() = 0;
    virtual std::int32_t loaded_count() const = 0;
    virtual std::int32_t total_count() const = 0;
    // What failed last.
    virtual std::string error_text() const = 0;
};

class LoadingScreen : public BasicScreen {
public:
    // flag is not used.
    LoadingScreen(ScreenSystem* system, const std::string& skin_root, bool flag);
    static std::unique_ptr<LoadingScreen> create(ScreenSystem* system, const std::string& skin_root, bool flag);
    ~LoadingScreen() override;

    void set_on_complete(std::function<void()> callback) { m_on_complete = std::move(callback); }
    // The continue button's action: the screen closes on the next frame.
    void on_continue();

    bool is_complete() const { return m_complete; }
    const nelvo::brisko::StaticImage& progress() const { return m_progress; }
    const nelvo::brisko::ImagePushButton& continue_button() const { return m_continue; }

    // Loads from resources in place of the screen system's resource manager.
    void set_resources_for_testing(std::unique_ptr<LoadingResources> resources);

protected:
    void on_activated() override;
    void on_deactivated() override;
    void on_calculate() override;

private:
    // Loads for one time slice; false once the group is done.
    void load_slice();
    void on_all_loaded();

    std::function<void()> m_on_complete;
    bool m_done = false;
    nelvo::brisko::StaticImage m_progress;
    bool m_complete = false;
    nelvo::brisko::ImagePushButton m_continue;
    std::unique_ptr<LoadingResources> m_resources;
    // load_next answered false: the group is over whatever the counts say.
    bool m_group_over = false;
};

} // namespace nelvo::brannoc::gui
