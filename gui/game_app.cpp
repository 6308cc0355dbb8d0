#include "gui/game_app.h"

#include "Core/objs_data_reader.h"
#include "Core/session.h"
#include "Core/settings.h"
#include "gui/config_keys.h"
#include "gui/common/cursor_manager.h"
#include "gui/data_folder.h"
#include "gui/scene/game_screen.h"
#include "gui/shell/logo_screen.h"
#include "gui/common/modal_screens.h"
#include "gui/screen_system.h"
#include "gui/common/skin_image_loader.h"
#include "gui/session_controller.h"
#include "gui/stats_file.h"
#include "gui/user_folder_check.h"
#include "nelvo/brisko/config.h"
#include "nelvo/codepage.h"
#include "nelvo/brisko/path_manager.h"
#include "nelvo/brisko/property_managers.h"
#include "nelvo/brisko/screen_system.h"
#include "nelvo/brisko/skin.h"
#include "nelvo/brisko/sounds.h"
#include "nelvo/entry.h"
#include "nelvo/folders.h"
#include "nelvo/log.h"
#include "nelvo/path.h"
#include "nelvo/product.h"
#include "nelvo/report.h"

#include "engine/display/DDInterface.h"
#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"
#include "engine/imagelib/ImageLib.h"
#include "engine/raster/TriangleFill.h"
#include "engine/util/Folders.h"
#include "platform/memory.h"
#include "platform/message_box.h"
#include "platform/sdl_video.h"
#include "platform/time.h"
#include "platform/window.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace nelvo::brannoc {

GameApp::GameApp()
{
    const std::string& publisher = publisher_folder();
    const std::string user_subfolder =
        std::string("\\") + company_name + "\\" + product_name + "\\" + publisher + "\\";
    Vivra::SetAppDataSubfolder(user_subfolder);
    m_user_folder_problem =
        gui::report_user_folder(Vivra::AppDataFolder(), nelvo::user_data_folder(user_subfolder));
    m_profiles.open(user_file_path("saves/profiles.dat"));
    companyName = company_name;
    productName = product_name;
    productVersion = product_version;
    windowTitle = std::u16string(productName.begin(), productName.end());
    registryKey = companyName + "\\" + productName;
    smoothUpdating = true;
    run3DTest = true;
    decideAccelerationAutomatically = true;
    nelvo::brisko::PathManager::set_postfix(companyName + "/" + productName + "/" + publisher);
    set_config_name("config");
    const char* smoke = std::getenv("BRANNOC_SMOKE");
    m_smoke_run = smoke && std::string(smoke) == "1";
    // Generous: the loading screen works in time slices per frame, and a busy
    // two-core test machine stretches its frames.
    m_smoke_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
}

GameApp::~GameApp()
{
    save_at_exit();
    delete m_screen_system;
    m_screen_system = nullptr;
    nelvo::brisko::destroy_skin();
    // The playlist and the profiles go with the members, then the wrapper.
}

void GameApp::Initialize()
{
    width = 800;
    height = 600;
    App::Initialize();
    // The log is off for players: a start that will keep none of their
    // progress says so on screen, before anyone plays for nothing.
    if (!m_user_folder_problem.empty() && !shutDown.load()) {
        platform::MessageBoxW(mainWindow, nelvo::from_utf8(m_user_folder_problem + ".").c_str(), u"Brannoc",
                              platform::MB_OK | platform::MB_ICONWARNING);
        if (m_screen_system)
            m_screen_system->save_notice().set_warned_at_start();
    }
    if (!IsAccelerationUsable())
        g_acceleration_3d.set_value(false);
    // The mode the player's options ask for is taken before the first frame;
    // it is no switch made during the session. Counted as one, it made the
    // engine ask at exit, after the window had closed where no one could
    // answer, whether to keep an acceleration the player never switched on.
    const bool switched_before = accelerationSwitched;
    ChangeDisplayMode(!g_full_screen.value(),
                      nelvo::brisko::user_config().get("screen/@acceleration_3d", false), false);
    accelerationSwitched = switched_before;
    set_data_folder(g_data_path.value());
    nelvo::log_info << "data folder: '" << data_folder() << "'" << std::endl;
    load_property_files();
    const std::string& language = language_id();
    nelvo::brisko::set_skin_file(data_path("skin_" + language + ".xml").c_str());
    nelvo::brisko::set_data_folder(data_folder());
    nelvo::brisko::set_skin_folder(language.c_str());
    nelvo::brisko::set_skin_texts_file(data_path(language + ".xml").c_str());
    nelvo::brisko::set_resources_file(data_path("resources.xml"));
    nelvo::brisko::set_screen_size(logic::screen_lx.value(), logic::screen_ly.value());
    nelvo::brisko::Skin& skin = nelvo::brisko::create_skin(resource_manager());
    skin.load_resources("Init");
    nelvo::brisko::set_common_skin_file(data_path("common_skin.xml").c_str());
    nelvo::brisko::create_common_skin(resource_manager());
    auto* controller = dynamic_cast<gui::SingleSessionController*>(m_screen_system->session_controller().get());
    if (controller) {
        controller->single_session().objs_data().set_image_loader(std::make_shared<gui::SkinImageLoader>());
        controller->single_session().objs_data().read_all(true);
    }
    m_screen_system->set_cursor(0);
    SetCustomCursorsEnabled(false);
    nelvo::brisko::set_sound_volume(g_sound_volume.value());
    nelvo::brisko::set_music_volume(g_music_volume.value());
    m_menu_playlist.set_fade_in(g_music_fadein_speed.value());
    m_menu_playlist.set_fade_out(g_music_fadeout_speed.value());
    set_menu_playlist(g_music_playlist.value(), false);
    init_triangle_fill_table();
}

std::vector<std::string> GameApp::own_save_folders() const { return {core::levels_folder()}; }

// The display the player's options ask for, as Initialize applies it: the
// main window is made for OpenGL from the start when it is the 3D one.
bool GameApp::AccelerationRequested() const
{
    return nelvo::brisko::user_config().get("screen/@acceleration_3d", false);
}

void GameApp::init_triangle_fill_table() { Vivra::InitTriangleFillTable(); }

void GameApp::load_property_files()
{
    const std::string language_file = data_path("properties_" + language_id() + ".xml");
    set_language_properties_file(language_file);
    if (auto* manager = nelvo::brisko::language_property_manager())
        manager->open(language_file);
    const std::string common_file = data_path("properties.xml");
    set_common_properties_file(common_file);
    if (auto* manager = nelvo::brisko::common_property_manager())
        manager->open(common_file);
}

void GameApp::OnFocusGained()
{
    App::OnFocusGained();
    if (m_screen_system)
        m_screen_system->set_app_active();
}

void GameApp::OnFocusLost()
{
    App::OnFocusLost();
    if (m_screen_system)
        m_screen_system->set_app_inactive();
}

void GameApp::PresentFrame(const Vivra::IntRect* rect)
{
    if (m_screen_system && display) {
        if (Vivra::MemoryImage* screen = display->GetScreenImage()) {
            Vivra::Graphics graphics(screen);
            m_screen_system->cursor_manager().draw(&graphics);
        }
    }
    App::PresentFrame(rect);
}

bool GameApp::LoopIteration()
{
    App::LoopIteration();
    if (m_smoke_run)
        check_smoke_run();
    m_menu_playlist.update();
    release_memory_at_menu();
    sleep(m_low_cpu ? 10 : 0);
    return true;
}

void GameApp::check_smoke_run()
{
    const auto& controller = m_screen_system ? m_screen_system->session_controller() : nullptr;
    const gui::BasicScreen* menu = controller ? controller->main_menu_slot() : nullptr;
    if (menu && m_screen_system->has_screen(menu)) {
        std::fputs("smoke: main menu reached\n", stderr);
        m_smoke_run = false;
        confirm_exit();
    } else if (std::chrono::steady_clock::now() >= m_smoke_deadline) {
        std::fputs("smoke: main menu not reached\n", stderr);
        m_smoke_run = false;
        m_exit_status = 2;
        confirm_exit();
    }
}

void GameApp::release_memory_at_menu()
{
    // What the screens before the menu freed (a level's pictures and
    // objects, the start's logos) would otherwise stay with the process: the
    // allocator keeps freed memory for its next requests. On the 3D display
    // the textures of pictures drawn since (the map's, the dialogs') go
    // first, but for those whose textures are their only copy: the menu's
    // own are built again at its next draw.
    const auto& controller = m_screen_system ? m_screen_system->session_controller() : nullptr;
    const gui::BasicScreen* menu = controller ? controller->main_menu_slot() : nullptr;
    const bool on_top = menu && m_screen_system->top_screen() == menu;
    if (on_top && !m_menu_on_top) {
        ReleaseRebuildableTextures();
        platform::ReleaseFreeMemory();
    }
    m_menu_on_top = on_top;
}

void GameApp::sleep(std::uint32_t milliseconds) { platform::Sleep(milliseconds); }

bool GameApp::need_exit()
{
    if (m_exit_confirmed)
        return true;
    if (!m_screen_system)
        return false;
    return m_screen_system->controller_started() && m_screen_system->empty() && m_screen_system->actions_empty();
}

nelvo::brisko::ScreenSystem* GameApp::create_screen_system()
{
    // The session reads the campaign as it is made.
    set_data_folder(g_data_path.value());
    check_content_present();
    auto* system = new gui::ScreenSystem(widgetManager, resource_manager(), &m_profiles, this);
    delete m_screen_system;
    m_screen_system = system;
    read_stats_file();
    return m_screen_system;
}

bool GameApp::on_close_request()
{
    if (!m_screen_system)
        return true;
    const std::shared_ptr<gui::SessionControllerBase>& controller = m_screen_system->session_controller();
    nelvo::screens::Screen* top = m_screen_system->top_screen();
    // Until the boot loading has made the main menu, the data the question
    // needs (its fonts) may not be loaded: over the logo and the loading
    // screen, and over the empty stack before, between and after them while
    // the next push waits, the window closes at once.
    if (!controller || !controller->main_menu_slot() ||
        (top && (top == controller->loading_slot() || top == gui::logo_screen())))
        return true;
    // The question already asked, shown or only queued, is not asked again:
    // a second one would delete the first while its push is still queued.
    const gui::BasicScreen* asked = controller->confirm_close_slot();
    if (asked && !asked->finished())
        return false;
    gui::ConfirmCloseGameScreen* question = controller->confirm_close_game_screen();
    question->set_on_button([this] {
        if (settle_editor_work())
            confirm_exit();
    });
    // Over a level's or a lock's completion box, ending the program first
    // does what its Continue does; else the level or the lock the player saw
    // done would wait to be played again.
    if (auto* done = dynamic_cast<gui::LevelCompleteScreen*>(top)) {
        question->set_on_button([this, done] {
            if (!settle_editor_work())
                return;
            if (m_screen_system->has_screen(done))
                done->finish();
            confirm_exit();
        });
    }
    if (auto* game = dynamic_cast<gui::GameScreen*>(top)) {
        gui::GameDesktop* desktop = game->desktop();
        desktop->pause_game();
        question->set_on_close([desktop] { desktop->resume_game(); });
    }
    m_screen_system->push_modal_screen(question);
    return false;
}

bool GameApp::settle_editor_work()
{
    if (!m_screen_system || !m_screen_system->session_controller())
        return true;
    for (const auto& screen : m_screen_system->session_controller()->kept_screens()) {
        auto* game = dynamic_cast<gui::GameScreen*>(screen.get());
        gui::GameDesktop* desktop = game ? game->desktop() : nullptr;
        if (desktop && !desktop->settle_editor_work_before_exit())
            return false;
    }
    return true;
}

std::string GameApp::stats_file_path() const { return user_file_path("saves/stats.dat"); }

std::string GameApp::user_file_path(const std::string& relative)
{
    // Without the per-user folder a relative name would land in the program
    // folder, the working folder: such records are not kept at all.
    const std::string folder = Vivra::AppDataFolder();
    return folder.empty() ? std::string() : folder + relative;
}

namespace {

core::SingleSession* current_session(gui::ScreenSystem* system)
{
    auto* controller =
        system ? dynamic_cast<gui::SingleSessionController*>(system->session_controller().get()) : nullptr;
    return controller ? &controller->single_session() : nullptr;
}

} // namespace

bool GameApp::write_stats_file(std::string* failure)
{
    if (!current_session(m_screen_system))
        return true;
    const std::string path = stats_file_path();
    if (path.empty())
        return true;
    if (!m_stats_damage.may_write_over(path, nelvo::log_error))
        return true;
    // Runs from the destructor: nothing may leave it, and the profiles and
    // the configuration are saved after it whatever happens here.
    std::string reason;
    try {
        core::SingleSession* session = current_session(m_screen_system);
        save_stats_file(path, [this, session](nelvo::io::OStream& stream) {
            if (m_stats_writer)
                m_stats_writer(stream);
            else
                session->save_stats(stream);
        });
        return true;
    } catch (const std::exception& error) {
        reason = error.what();
    } catch (...) {
        reason = "unknown error";
    }
    nelvo::log_error << "'" << path << "': the statistics were not saved: " << reason << std::endl;
    if (failure)
        *failure = reason;
    return false;
}

void GameApp::save_at_exit()
{
    // Saved here, while the window is there to ask from: the profiles' own
    // destructor could only log a failure, and the progress of the whole run
    // would be gone at the next start without a word. The settings go with
    // them (the wrapper writes them once more as it goes, for any change
    // made after this).
    // At the end of the desktop session a box would hold the logout until
    // the session kills the program: the failure is only logged then.
    gui::SaveNotice* notice = m_screen_system && !sessionEnded ? &m_screen_system->save_notice() : nullptr;
    bool stats_saved = false;
    bool profiles_saved = false;
    bool settings_saved = false;
    while (true) {
        std::string failure;
        if (!stats_saved)
            stats_saved = write_stats_file(&failure);
        if (!profiles_saved) {
            try {
                m_profiles.close();
                profiles_saved = true;
            } catch (const std::exception& error) {
                nelvo::log_error << "The players' progress was not saved at exit: " << error.what() << std::endl;
                failure = error.what();
            } catch (...) {
                nelvo::log_error << "The players' progress was not saved at exit." << std::endl;
                failure = "unknown error";
            }
        }
        const bool progress_failed = !failure.empty();
        if (!settings_saved) {
            settings_saved = save_user_config();
            if (!settings_saved && failure.empty())
                failure = "'" + user_config_path() + "' could not be written";
        }
        if (stats_saved && profiles_saved && settings_saved)
            return;
        if (!notice || !notice->retry_at_exit(progress_failed ? "Your progress" : "Your settings", failure))
            return;
    }
}

void GameApp::read_stats_file()
{
    if (core::SingleSession* session = current_session(m_screen_system))
        load_stats_file(stats_file_path(), *session, &m_stats_damage);
}

void GameApp::stop_music() { m_menu_playlist.stop(); }

void GameApp::apply_custom_cursors()
{
    if (!m_screen_system)
        return;
    CursorManager& cursors = m_screen_system->cursor_manager();
    cursors.load_all();
    cursors.set_enabled(true);
    SetCustomCursorsEnabled(g_custom_cursors.value());
}

void GameApp::confirm_exit()
{
    m_exit_confirmed = true;
    if (!m_screen_system || !m_screen_system->session_controller())
        return;
    for (const auto& screen : m_screen_system->session_controller()->kept_screens())
        if (auto* loading = dynamic_cast<gui::LevelLoadingScreen*>(screen.get()))
            loading->terminate_loading_thread();
}

void GameApp::set_menu_playlist(const std::string& file, bool random)
{
    // Data names the file with Windows spellings ("Data/Music/..."); the
    // playlist keeps the name the file system found.
    const std::string found = nelvo::resolve_path(file);
    bool started = false;
    if (m_menu_playlist.list_file() != found) {
        m_menu_playlist.stop();
        started = m_menu_playlist.load(found);
    }
    const std::int32_t mode = random ? 1 : 0;
    if (m_menu_playlist.mode() != mode)
        m_menu_playlist.set_mode(mode);
    if (started)
        m_menu_playlist.play();
}

void set_window_icon(GameApp& app)
{
    const std::string file = nelvo::resolve_path("Data/icon.png");
    std::unique_ptr<ImageLib::Image> icon;
    try {
        icon.reset(ImageLib::ReadPngImage(file));
    } catch (const std::exception& error) {
        nelvo::log_warning << "'" << file << "': " << error.what() << std::endl;
    }
    if (!icon || !platform::SetWindowIcon(app.mainWindow, icon->width, icon->height, icon->bits.get()))
        nelvo::log_warning << "'" << file << "': the window keeps its default icon" << std::endl;
}

void GameApp::check_content_present()
{
    // The program copied away from its folder would otherwise end on the
    // first file it misses, named only by what it was for.
    if (nelvo::file_exists(nelvo::resolve_path(data_folder())) || nelvo::file_exists("main.pak"))
        return;
    nelvo::PathBuf current;
    const std::string here = nelvo::current_dir(current) ? std::string(current.view()) + "/" : std::string();
    const std::string message = "The game's content was not found: neither the folder '" + here + data_folder() +
                                "' nor the archive '" + here +
                                "main.pak' is there. Start the game from the folder it was installed in, or "
                                "through a link to it";
    nelvo::throw_runtime_error(NELVO_HERE, message.c_str());
}

int run_game(const std::function<std::unique_ptr<GameApp>()>& make_app)
{
    // Without a display nothing the game does could be seen or answered; it
    // says so and ends before it takes the single-instance lock or touches
    // a file.
    const std::string no_display = platform::MissingDisplayReason();
    if (!no_display.empty()) {
        std::fprintf(stderr, "Brannoc cannot start: %s\n", no_display.c_str());
        return 1;
    }
    return nelvo::run_entry([&make_app] {
        std::unique_ptr<GameApp> app;
        try {
            app = make_app();
            app->Initialize();
            set_window_icon(*app);
            app->CreateMainWindow();
            std::u16string title = u"menu/window_name";
            if (nelvo::brisko::Skin* skin = nelvo::brisko::skin())
                title = skin->text("menu/window_name");
            platform::SetWindowTextW(app->mainWindow, title);
            app->Run();
        } catch (const std::exception& error) {
            // The report first, while the window still stands; then the
            // application goes, saving the profiles on the way.
            nelvo::report_error(error, 0, nullptr, nullptr);
            app.reset();
            return -1;
        }
        const int status = app->exit_status();
        app.reset();
        return status;
    });
}

} // namespace nelvo::brannoc
