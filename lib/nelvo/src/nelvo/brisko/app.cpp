#include "nelvo/brisko/app.h"
#include "nelvo/brisko/sounds.h"

#include "nelvo/brisko/config_files.h"
#include "nelvo/brisko/config_value.h"
#include "nelvo/brisko/high_resolution_timer.h"
#include "nelvo/brisko/path_manager.h"
#include "nelvo/brisko/property_file.h"
#include "nelvo/brisko/property_managers.h"
#include "nelvo/brisko/property_window.h"
#include "nelvo/brisko/resource_manager.h"
#include "nelvo/brisko/screen_system.h"
#include "nelvo/brisko/visual_holders.h"
#include "nelvo/file_replacement.h"
#include "nelvo/log.h"
#include "nelvo/log_default_stream.h"
#include "nelvo/path.h"
#include "nelvo/product.h"
#include "nelvo/profiler.h"

#include "engine/widgets/Dialog.h"
#include "engine/widgets/WidgetManager.h"
#include "platform/thread_affinity.h"
#include "platform/time.h"
#include "platform/window.h"
#include "platform/window_tracking.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <list>
#include <vector>

namespace nelvo::brisko {

namespace {

ConfigValueReadOnly<float> g_step_seconds("app/@dt", 0.032f);
ConfigValueReadOnly<bool> g_use_visual_holders("app/@use_visual_property_holders", false);
ConfigValueReadOnly<bool> g_debug_keys("debug/@debug_keys", false);

constexpr float kDefaultStepSeconds = 0.032f;
// At most this many steps per tick: a stall is not made up for.
constexpr std::uint64_t kMaxStepsPerTick = 5;
// In the background for longer than this, each iteration sleeps.
constexpr std::uint64_t kBackgroundGraceMilliseconds = 5000;
constexpr std::uint32_t kBackgroundSleepMilliseconds = 10;

// The step length of "app/@dt" seconds: its whole milliseconds plus one. A
// value that is no length (negative, not a number, beyond counting) would
// make the step huge and stop the game: the default is used, with a warning.
std::uint64_t step_milliseconds(float seconds)
{
    const double milliseconds = double(seconds) * 1000.0;
    if (!std::isfinite(milliseconds) || milliseconds < 0.0 || milliseconds >= 1e15) {
        log_warning << "app/@dt: " << seconds << " is not a step length; " << kDefaultStepSeconds
                    << " is used" << std::endl;
        return std::uint64_t(double(kDefaultStepSeconds) * 1000.0) + 1;
    }
    return std::uint64_t(milliseconds) + 1;
}

// The executable's name without folder and extension; empty when its path
// cannot be read.
std::string program_base_name()
{
    PathBuf buffer;
    if (module_file_name(buffer) == 0)
        return {};
    return std::string(split_path(buffer.view()).stem);
}

// The program folder's file config/<name><suffix>.cfg.xml, or "_nelvo.cfg.xml"
// when the folder is unknown.
std::string program_config_path(const std::string& name, const char* suffix)
{
    const std::string folder = PathManager::process_path();
    return folder.empty() ? "_nelvo.cfg.xml" : folder + "config/" + name + suffix + ".cfg.xml";
}

// Files are saved to a temporary file beside them and renamed into place; a
// process killed halfway leaves its temporary file behind, and nothing but
// the next start ever removes it. The folders are every one the program
// writes its files in: the per-user ones, the settings store's and the
// program's configuration folder.
void remove_unfinished_saves(const std::vector<std::string>& folders)
{
    for (const std::string& folder : folders) {
        const std::size_t removed = remove_stale_temporary_files(folder, process_start_time());
        if (removed > 0)
            log_info << "Removed " << removed << " temporary file(s) of unfinished saves below '" << folder << "'"
                     << std::endl;
    }
}

struct QueuedWindowMessage {
    std::uint32_t message;
    std::uint32_t wparam;
    std::int32_t lparam;
};

bool is_queued_input(platform::UINT message)
{
    return (message >= platform::WM_MOUSEMOVE && message <= 522) ||
           (message >= platform::WM_KEYDOWN && message <= 264) || message == 160 || message >= 32768;
}

void track_pointer(platform::HWND window)
{
    platform::TRACKMOUSEEVENT request;
    request.dwFlags = platform::TME_HOVER | platform::TME_LEAVE;
    request.hwndTrack = window;
    request.dwHoverTime = platform::HOVER_DEFAULT;
    platform::TrackMouseEvent(&request);
}

} // namespace

class App_Impl_ {
public:
    explicit App_Impl_(App* owner) : m_owner(owner)
    {
        // The update clock and the display's timing assume one processor's
        // counter; the platform's clock needs no pin (it leaves the thread
        // free), and a refusal changes nothing else.
        platform::PinCurrentThreadToFirstProcessor();
        set_property_managers(&m_common_properties, &m_language_properties);
    }
    ~App_Impl_()
    {
        set_property_managers(nullptr, nullptr);
        if (visual_holders_manager() == &m_overlay)
            install_visual_holders_manager(nullptr);
    }

    static platform::LRESULT window_proc(platform::HWND window, platform::UINT message, platform::WPARAM wParam,
                                         platform::LPARAM lParam);
    void tick();
    void toggle_property_window();
    void toggle_overlay();
    bool overlay_showing() const { return m_overlay.is_shown(); }

    App* m_owner;
    ScreenSystem* m_screen_system = nullptr;
    ResourceManager* m_resource_manager = nullptr;   // the engine application owns it
    BriskoPropertyManager m_common_properties;
    BriskoPropertyManager m_language_properties;
    BriskoVisualHoldersManager m_overlay;
    PropertyWindow m_property_window;
    HighResolutionTimer m_activity_timer;
    HighResolutionTimer m_tick_timer;
    std::uint64_t m_update_step = 10;
    std::uint64_t m_accumulator = 0;
    std::uint64_t m_last_tick_time = 0;
    platform::WNDPROC m_old_window_proc = nullptr;
    std::string m_config_name = "config";
    std::string m_common_properties_file = "xml/properties.xml";
    std::string m_language_properties_file;
    std::list<QueuedWindowMessage> m_input_queue;

    std::string m_application_config_path;
    std::string m_local_user_config_path;
    std::string m_user_config_path;
    // The user configuration in memory came from its file (or its defaults)
    // at start: only then may it replace the player's file at exit.
    bool m_user_config_loaded = false;
};

platform::LRESULT App_Impl_::window_proc(platform::HWND window, platform::UINT message, platform::WPARAM wParam,
                                         platform::LPARAM lParam)
{
    auto* base = reinterpret_cast<Vivra::VivraAppBase*>(platform::GetWindowLongPtrW(window, platform::GWL_USERDATA));
    App* app = dynamic_cast<App*>(base);
    if (!app || !app->m_impl->m_old_window_proc)
        return platform::DefWindowProcW(window, message, wParam, lParam);
    App_Impl_& self = *app->m_impl;

    if (message == platform::WM_CLOSE && wParam == 0 && !app->on_close_request())
        return 0;
    const platform::LRESULT result =
        platform::CallWindowProcW(self.m_old_window_proc, window, message, wParam, lParam);

    switch (message) {
    case platform::WM_MOUSEMOVE:
    case platform::WM_MOUSELEAVE:
        track_pointer(window);
        break;
    case platform::WM_MOUSEHOVER:
        if (self.m_screen_system && !self.overlay_showing())
            self.m_screen_system->dispatch_input(message, std::uint32_t(wParam), std::int32_t(lParam));
        break;
    case platform::WM_KEYDOWN:
        if (wParam == platform::VK_F9)
            self.toggle_property_window();
        else if (wParam == platform::VK_H && platform::GetKeyState(int(platform::VK_CONTROL)) < 0 &&
                 visual_holders_manager())
            self.toggle_overlay();
        break;
    default:
        break;
    }

    // The overlay takes the pointer and the keys for itself while it shows:
    // the game gets none of them, not even later.
    if (self.m_screen_system && !self.overlay_showing() && is_queued_input(message))
        self.m_input_queue.push_back({message, std::uint32_t(wParam), std::int32_t(lParam)});
    return result;
}

void App_Impl_::toggle_property_window()
{
    // The library runs inside the game: only for a developer who switched
    // the keys on, and only from the program's own folder (PropertyWindow).
    if (!g_debug_keys.value())
        return;
    if (m_property_window.is_shown()) {
        m_property_window.hide();
        m_common_properties.save(m_common_properties.file_name());
        m_language_properties.save(m_language_properties.file_name());
        return;
    }
    m_property_window.set_common_manager(&m_common_properties);
    m_property_window.set_language_manager(&m_language_properties, skin_folder());
    m_property_window.show();
}

void App_Impl_::toggle_overlay()
{
    BriskoVisualHoldersManager* overlay = visual_holders_manager();
    if (overlay->is_shown())
        overlay->hide();
    else
        overlay->show();
}

void App_Impl_::tick()
{
    ProfileScope scope("App_Impl_::tick()", false, false);
    const std::uint64_t now = m_tick_timer.milliseconds();
    std::uint64_t delta = now - m_last_tick_time;
    if (m_accumulator + delta >= m_update_step) {
        delta = std::min(delta, kMaxStepsPerTick * m_update_step);
        m_accumulator += delta;
        m_last_tick_time = now;
    }
    while (m_accumulator >= m_update_step) {
        std::fesetenv(FE_DFL_ENV);
        m_accumulator -= m_update_step;
        // Taken whole first: a dispatch may post more, which wait for the
        // next step.
        std::list<QueuedWindowMessage> queued;
        queued.swap(m_input_queue);
        if (m_screen_system) {
            for (const QueuedWindowMessage& m : queued)
                m_screen_system->dispatch_input(m.message, m.wparam, m.lparam);
            m_screen_system->calculate();
        }
    }
    if (m_owner->need_exit())
        m_owner->Terminate();
}

// App --------------------------------------------------------------------------------------

App::App() : m_impl(std::make_unique<App_Impl_>(this))
{
    // Held until the engine's initialisation has settled which copy runs: a
    // copy that gives way must not replace the running one's log. A start
    // that ends short of that (an error) still leaves its records in the log.
    hold_default_log_file();
    delete resourceManager;
    resourceManager = m_impl->m_resource_manager = new ResourceManager(this);
}

App::~App()
{
    release_default_log_file(true);
    if (mainWindow && m_impl->m_old_window_proc)
        platform::SetWindowLongPtrW(mainWindow, platform::GWLP_WNDPROC,
                                    reinterpret_cast<std::intptr_t>(m_impl->m_old_window_proc));
    // The overlay's widget lives in the tree while it shows and is the
    // overlay's own: it leaves before the sweep, or it would be freed twice.
    if (m_impl->m_overlay.is_shown())
        m_impl->m_overlay.hide();
    if (widgetManager)
        destroy_widgets();
    if (m_impl->m_user_config_loaded)
        save_user_config_file(user_config_path());
    // The sounds still playing belong to the engine's sound manager, which
    // the engine application deletes after this: they go first, so that no
    // later application finds them in the list of playing sounds.
    stop_all_sounds();
    m_impl.reset();
}

void App::destroy_widgets()
{
    // The engine's open dialogs stay: the engine application detaches and
    // deletes those itself, and deleting them here too would free them twice.
    std::vector<Vivra::Widget*> sweep;
    for (Vivra::Widget* child : widgetManager->children) {
        const bool dialog = std::any_of(dialogTable.begin(), dialogTable.end(),
                                        [child](const auto& entry) { return entry.second == child; });
        if (!dialog)
            sweep.push_back(child);
    }
    for (Vivra::Widget* widget : sweep) {
        widgetManager->DetachChild(widget);
        widget->DetachAllChildren(true, true);
        delete widget;
    }
}

void App::CreateMainWindow()
{
    VivraAppBase::CreateMainWindow();
    if (!mainWindow)
        return;
    const auto current = reinterpret_cast<platform::WNDPROC>(
        platform::GetWindowLongPtrW(mainWindow, platform::GWLP_WNDPROC));
    if (current != &App_Impl_::window_proc) {
        m_impl->m_old_window_proc = current;
        platform::SetWindowLongPtrW(mainWindow, platform::GWLP_WNDPROC,
                                    reinterpret_cast<std::intptr_t>(&App_Impl_::window_proc));
    }
    track_pointer(mainWindow);
    if (!windowed)
        return;
    // Centred on the desktop; an unknown desktop size leaves it where it is.
    const int desktop_width = platform::GetSystemMetrics(platform::SM_CXSCREEN);
    const int desktop_height = platform::GetSystemMetrics(platform::SM_CYSCREEN);
    platform::RECT frame{};
    if (desktop_width <= 0 || desktop_height <= 0 || !platform::GetWindowRect(mainWindow, &frame))
        return;
    platform::RECT client{};
    platform::GetClientRect(mainWindow, &client);
    const int frame_width = frame.right - frame.left;
    const int frame_height = frame.bottom - frame.top;
    platform::MoveWindow(mainWindow, (desktop_width - frame_width) / 2, (desktop_height - frame_height) / 2,
                         client.right, client.bottom, false);
}

void App::Initialize()
{
    // Without a product name the per-user folders would be everybody's.
    const std::string products = product_folder_part(companyName, productName);
    const std::string config_home = xdg_config_home();
    const bool own_folders = !productName.empty() && !products.empty();
    load_config_files(application_config_path(), user_config_path(), local_user_config_path());
    m_impl->m_user_config_loaded = true;
    m_impl->m_update_step = step_milliseconds(g_step_seconds.value());
    developerKeysOn = g_debug_keys.value();
    SetDeveloperToolsAllowed(g_debug_keys.value());
    VivraAppBase::Initialize();
    release_default_log_file(true);
    if (shutDown.load())
        return;
    // Only once this copy is the one that runs: a second start gives way
    // inside the engine's initialisation, and until then the temporary files
    // it would take for unfinished ones may be the running copy's saves in
    // progress. Those this process makes are newer than it and stay.
    std::vector<std::string> save_folders = {
        own_folders ? user_data_folder(products) : std::string(), PathManager::product_path(),
        own_folders && !config_home.empty() ? config_home + "/" + products : std::string(),
        std::string(split_path(application_config_path()).folder)};
    for (std::string& folder : own_save_folders())
        save_folders.push_back(std::move(folder));
    remove_unfinished_saves(save_folders);
    m_impl->m_screen_system = create_screen_system();
    install_visual_holders_manager(g_use_visual_holders.value() ? &m_impl->m_overlay : nullptr);
    m_impl->m_common_properties.open(m_impl->m_common_properties_file);
    m_impl->m_language_properties.open(m_impl->m_language_properties_file);
}

void App::OnSecondInstance()
{
    if (singleInstance)
        release_default_log_file(false);
    VivraAppBase::OnSecondInstance();
}

void App::RunLoop() { VivraAppBase::RunLoop(); }

bool App::LoopIteration()
{
    VivraAppBase::LoopIteration();
    m_impl->tick();
    HighResolutionTimer& activity = m_impl->m_activity_timer;
    if (active) {
        activity.pause();
        return true;
    }
    if (activity.is_paused())
        activity.restart();
    if (activity.milliseconds() > kBackgroundGraceMilliseconds)
        platform::Sleep(kBackgroundSleepMilliseconds);
    return true;
}

bool App::on_close_request() { return true; }

std::vector<std::string> App::own_save_folders() const { return {}; }

void App::set_config_name(const std::string& name) { m_impl->m_config_name = name; }

void App::set_common_properties_file(const std::string& file) { m_impl->m_common_properties_file = file; }

void App::set_language_properties_file(const std::string& file) { m_impl->m_language_properties_file = file; }

ResourceManager* App::resource_manager() const { return m_impl->m_resource_manager; }

std::uint64_t App::step_time() const { return m_impl->m_update_step; }

const std::string& App::application_config_path()
{
    std::string& path = m_impl->m_application_config_path;
    if (path.empty())
        path = program_config_path(m_impl->m_config_name, "");
    return path;
}

const std::string& App::local_user_config_path()
{
    std::string& path = m_impl->m_local_user_config_path;
    if (path.empty())
        path = program_config_path(m_impl->m_config_name, "_user");
    return path;
}

bool App::save_user_config()
{
    if (!m_impl->m_user_config_loaded)
        return true;
    return save_user_config_file(user_config_path());
}

const std::string& App::user_config_path()
{
    std::string& path = m_impl->m_user_config_path;
    if (path.empty()) {
        std::string name = m_impl->m_config_name;
        if (name.empty())
            name = program_base_name();
        if (name.empty())
            name = "config";
        path = PathManager::user_path("config/" + name + "_user.cfg.xml");
    }
    return path;
}

// The engine forwarders -------------------------------------------------------------------

void switch_screen_mode(bool windowed, bool accelerated)
{
    if (Vivra::gVivraApp)
        Vivra::gVivraApp->ChangeDisplayMode(windowed, accelerated, false);
}

void set_custom_cursors(bool enabled)
{
    if (Vivra::gVivraApp)
        Vivra::gVivraApp->SetCustomCursorsEnabled(enabled);
}

bool is_3d_supported() { return Vivra::gVivraApp && Vivra::gVivraApp->IsAccelerationUsable(); }

bool is_3d_active() { return Vivra::gVivraApp && Vivra::gVivraApp->Is3DActive(); }

bool is_full_screen_forced() { return Vivra::gVivraApp && Vivra::gVivraApp->forceFullScreen; }

} // namespace nelvo::brisko
