#pragma once
// The developer's property window: an optional library, libproperty_wnd.so,
// that shows its own window over the two layout property managers. The game
// never needs it; without it every call here does nothing.
//
//     nelvo::brisko::PropertyWindow window;
//     window.set_common_manager(common);
//     window.set_language_manager(language, "en");
//     window.show();  // loads the library on the first call
//
// The library is taken only from the program's own folder, by absolute path:
// never through the library search path, LD_LIBRARY_PATH or the current
// folder, so that no stray file of that name runs inside the game. Its entry
// points are C functions:
//
//     void set_common_property_manager(PropertyManager*);
//     void set_language_property_manager(PropertyManager*, const char* language_id);
//     void show_property_wnd();
//     void hide_property_wnd();
//     unsigned char inited_property_wnd();  // non-zero when the window can be used
#include <memory>
#include <string>

namespace nelvo::properties {
class PropertyManager;
}

namespace nelvo::brisko {

// The library's absolute path: "libproperty_wnd.so" in the running program's
// folder; empty when the program's file is unknown.
std::string property_window_library_path();

class PropertyWindow {
public:
    PropertyWindow();
    // Hands the library nulls (when it has the setters), then unloads it.
    ~PropertyWindow();
    PropertyWindow(const PropertyWindow&) = delete;
    PropertyWindow& operator=(const PropertyWindow&) = delete;

    // Stored; they reach the library when it is loaded.
    void set_common_manager(properties::PropertyManager* manager);
    void set_language_manager(properties::PropertyManager* manager, const std::string& language_id);

    // The first call loads the library and hands it the stored managers; a
    // missing library or entry point is no error. Later calls do nothing.
    void load();
    // load, then, when the library has the entry point and says its window
    // can be used, shows (hides) it.
    void show();
    void hide();
    bool is_shown() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

} // namespace nelvo::brisko
