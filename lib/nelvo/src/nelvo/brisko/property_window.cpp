// The property window library: loaded once, from the program's folder only.
#include "nelvo/brisko/property_window.h"

#include "nelvo/log.h"
#include "nelvo/path.h"

#include <dlfcn.h>

namespace nelvo::brisko {

namespace {

Logger property_window_log("BriskoWrapper.PropertyWindow", level_info);

using SetCommonManager = void (*)(properties::PropertyManager*);
using SetLanguageManager = void (*)(properties::PropertyManager*, const char*);
using WindowCall = void (*)();
using InitedCall = unsigned char (*)();

template <class Function>
Function entry_point(void* library, const char* name)
{
    // dlsym gives null for a name the library does not export, so each pointer is tested before it
    // is called.
    return reinterpret_cast<Function>(dlsym(library, name));
}

} // namespace

std::string property_window_library_path()
{
    PathBuf executable;
    if (!module_file_name(executable))
        return std::string();
    const std::string program = executable.str();
    const std::size_t slash = program.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    // Keeps the slash: "/opt/game/run" gives "/opt/game/libproperty_wnd.so".
    return program.substr(0, slash + 1) + "libproperty_wnd.so";
}

// The function pointers point into the loaded library and are valid only until dlclose; they stay
// null when loading fails.
struct PropertyWindow::Impl {
    void* library = nullptr;
    SetCommonManager set_common = nullptr;
    SetLanguageManager set_language = nullptr;
    WindowCall show = nullptr;
    WindowCall hide = nullptr;
    InitedCall inited = nullptr;
    bool shown = false;
    bool load_attempted = false;
    properties::PropertyManager* common = nullptr;
    properties::PropertyManager* language = nullptr;
    std::string language_id;

    // Asks the library again on each call, so a window that becomes ready later is picked up
    // without reloading.
    bool usable(WindowCall call) const { return call && inited && inited() != 0; }
};

PropertyWindow::PropertyWindow() : m(std::make_unique<Impl>()) {}

PropertyWindow::~PropertyWindow()
{
    if (!m->library)
        return;
    // The setters are code inside the library, so they must run before dlclose. The language id is
    // passed as an empty string, not null.
    if (m->set_common)
        m->set_common(nullptr);
    if (m->set_language)
        m->set_language(nullptr, "");
    dlclose(m->library);
}

void PropertyWindow::set_common_manager(properties::PropertyManager* manager)
{
    // Only stored: load passes the managers on once, so both must be set before the first load,
    // show or hide. A later change does not reach the library.
    m->common = manager;
}

void PropertyWindow::set_language_manager(properties::PropertyManager* manager, const std::string& language_id)
{
    m->language = manager;
    m->language_id = language_id;
}

void PropertyWindow::load()
{
    if (m->load_attempted)
        return;
    // Set before the attempt, so a failure is final too: a missing library is looked for once, not
    // at every show or hide.
    m->load_attempted = true;
    // An absolute path: the loader then searches nowhere else.
    const std::string path = property_window_library_path();
    if (path.empty())
        return;
    // RTLD_NOW makes an unresolved symbol fail here instead of in the middle of a later call;
    // RTLD_LOCAL keeps the library's symbols from being used to resolve those of libraries loaded
    // afterwards.
    m->library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m->library)
        return;
    property_window_log << "Loaded " << path << std::endl;
    m->set_common = entry_point<SetCommonManager>(m->library, "set_common_property_manager");
    if (m->set_common)
        m->set_common(m->common);
    m->set_language = entry_point<SetLanguageManager>(m->library, "set_language_property_manager");
    if (m->set_language)
        m->set_language(m->language, m->language_id.c_str());
    m->show = entry_point<WindowCall>(m->library, "show_property_wnd");
    m->hide = entry_point<WindowCall>(m->library, "hide_property_wnd");
    m->inited = entry_point<InitedCall>(m->library, "inited_property_wnd");
}

void PropertyWindow::show()
{
    load();
    if (!m->usable(m->show))
        return;
    m->shown = true;
    m->show();
}

void PropertyWindow::hide()
{
    // A hide that comes first also loads the library.
    load();
    if (!m->usable(m->hide))
        return;
    m->shown = false;
    m->hide();
}

bool PropertyWindow::is_shown() const
{
    // Tells which of show and hide last got through to the library; the window itself is not
    // asked.
    return m->shown;
}

} // namespace nelvo::brisko
