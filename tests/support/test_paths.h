#pragma once
// Where a test program finds its fixtures, its private home and the helper
// programs it starts. Every test and fuzz source sees this header first (the
// build adds it with -include); the paths themselves live in one small source
// that the build generates for each program. Keeping the absolute paths out of
// the compile commands makes every other object the same in any checkout, so
// the compiler cache serves a fresh clone in another folder.

const char* brannoc_test_path_test_data();
const char* brannoc_test_path_test_home();
const char* brannoc_test_path_app_probe();
const char* brannoc_test_path_log_probe();
const char* brannoc_test_path_platform_probe();
const char* brannoc_test_path_mkpak();
const char* brannoc_test_path_mkfont();
const char* brannoc_test_path_audio_fixtures();
const char* brannoc_test_path_property_window_probe();
const char* brannoc_test_path_demo_content();
const char* brannoc_test_path_make_demo_content();
const char* brannoc_test_path_crash_reporter();
const char* brannoc_test_path_d3d_child_probe();
const char* brannoc_test_path_toolkit_skin();

#define BRANNOC_TEST_DATA brannoc_test_path_test_data()
#define BRANNOC_TEST_HOME brannoc_test_path_test_home()
#define BRANNOC_APP_PROBE brannoc_test_path_app_probe()
#define BRANNOC_LOG_PROBE brannoc_test_path_log_probe()
#define BRANNOC_PLATFORM_PROBE brannoc_test_path_platform_probe()
#define BRANNOC_MKPAK brannoc_test_path_mkpak()
#define BRANNOC_MKFONT brannoc_test_path_mkfont()
#define BRANNOC_AUDIO_FIXTURES brannoc_test_path_audio_fixtures()
#define BRANNOC_PROPERTY_WINDOW_PROBE brannoc_test_path_property_window_probe()
#define BRANNOC_DEMO_CONTENT brannoc_test_path_demo_content()
#define BRANNOC_MAKE_DEMO_CONTENT brannoc_test_path_make_demo_content()
#define BRANNOC_CRASH_REPORTER brannoc_test_path_crash_reporter()
#define BRANNOC_D3D_CHILD_PROBE brannoc_test_path_d3d_child_probe()
#define BRANNOC_TOOLKIT_SKIN brannoc_test_path_toolkit_skin()
