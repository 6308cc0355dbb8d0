// The property window with the test library beside the test program: the
// calls it makes and their order, a load that happens once, and a probe run
// from a folder of its own that must not find the library anywhere else.
#include "nelvo/brisko/property_window.h"

#include "nelvo/brisko/property_file.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace property_window_test {

namespace {

using nelvo::brisko::PropertyWindow;

std::string pointer_text(const void* pointer)
{
    char text[32];
    std::snprintf(text, sizeof text, "%p", pointer);
    return text;
}

// The test library while it is loaded, with its record of calls. Holding the
// handle keeps the library (and its record) alive after the window unloads it.
class LoadedLibrary {
public:
    LoadedLibrary()
        : m_handle(dlopen(nelvo::brisko::property_window_library_path().c_str(), RTLD_NOW | RTLD_NOLOAD))
    {
    }
    ~LoadedLibrary()
    {
        if (m_handle) {
            reset();
            dlclose(m_handle);
        }
    }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    bool loaded() const { return m_handle != nullptr; }
    // The calls since the last reset, one a line.
    std::string take_calls()
    {
        std::string calls = entry<const char* (*)()>("property_wnd_test_calls")();
        reset();
        return calls;
    }
    void set_inited(unsigned char value) { entry<void (*)(unsigned char)>("property_wnd_test_set_inited")(value); }

private:
    void reset() { entry<void (*)()>("property_wnd_test_reset")(); }
    template <class Function>
    Function entry(const char* name)
    {
        return reinterpret_cast<Function>(dlsym(m_handle, name));
    }
    void* m_handle;
};

TEST(PropertyWindow, TheLibraryBesideTheProgramGetsTheManagersThenShowsAndHides)
{
    const std::string path = nelvo::brisko::property_window_library_path();
    ASSERT_TRUE(std::filesystem::exists(path));
    testing_support::TempDir dir;
    testing_support::LogCapture log(dir / "log.txt");
    nelvo::brisko::BriskoPropertyManager common;
    nelvo::brisko::BriskoPropertyManager language;
    auto window = std::make_unique<PropertyWindow>();
    window->set_common_manager(&common);
    window->set_language_manager(&language, "en");
    EXPECT_FALSE(LoadedLibrary().loaded());  // nothing before the first show

    window->show();
    LoadedLibrary library;
    ASSERT_TRUE(library.loaded());
    EXPECT_TRUE(window->is_shown());
    EXPECT_NE(log.text().find("Loaded " + path), std::string::npos) << log.text();
    EXPECT_EQ(library.take_calls(), "set_common_property_manager " + pointer_text(&common) + "\n" +
                                        "set_language_property_manager " + pointer_text(&language) + " 'en'\n" +
                                        "inited_property_wnd\n"
                                        "show_property_wnd\n");

    window->hide();
    EXPECT_FALSE(window->is_shown());
    window->load();  // loaded once: no second hand-over
    EXPECT_EQ(library.take_calls(), "inited_property_wnd\nhide_property_wnd\n");

    // Leaving, the window hands the library nulls before unloading it.
    window.reset();
    EXPECT_EQ(library.take_calls(), "set_common_property_manager " + pointer_text(nullptr) + "\n" +
                                        "set_language_property_manager " + pointer_text(nullptr) + " ''\n");
}

TEST(PropertyWindow, AWindowTheLibraryCannotUseIsNeitherShownNorHidden)
{
    PropertyWindow window;
    window.load();
    LoadedLibrary library;
    ASSERT_TRUE(library.loaded());
    library.take_calls();
    library.set_inited(0);
    window.show();
    EXPECT_FALSE(window.is_shown());
    window.hide();
    EXPECT_EQ(library.take_calls(), "inited_property_wnd\ninited_property_wnd\n");
}

// The probe, copied into a folder of its own, shows the window and says
// whether the library came into its process.
class PropertyWindowProbe : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* folder : {"program", "current", "search"})
            std::filesystem::create_directory(m_dir / folder);
        std::filesystem::copy_file(BRANNOC_PROPERTY_WINDOW_PROBE, m_dir / "program/probe");
    }
    void place_library(const std::string& folder)
    {
        std::filesystem::copy_file(nelvo::brisko::property_window_library_path(),
                                   m_dir / (folder + "/libproperty_wnd.so"));
    }
    // The probe's answer, run from current with search on LD_LIBRARY_PATH.
    std::string run()
    {
        const std::string command = "cd '" + m_dir / "current" + "' && LD_LIBRARY_PATH='" + m_dir / "search" +
                                    "' '" + m_dir / "program/probe" + "'";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe)
            return "cannot run the probe";
        std::string out;
        char buffer[256];
        while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, got);
        const int status = pclose(pipe);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
        return out;
    }
    testing_support::TempDir m_dir;
};

TEST_F(PropertyWindowProbe, TheLibraryIsTakenFromTheProgramsFolderOnly)
{
    EXPECT_EQ(run(), "not loaded\n");  // nowhere: nothing happens, nothing fails
    place_library("current");
    place_library("search");
    EXPECT_EQ(run(), "not loaded\n");
    place_library("program");
    EXPECT_EQ(run(), "loaded\n");
}

} // namespace

} // namespace property_window_test
