// libproperty_wnd.so for the tests: the five entry points of the property
// window library, each recording its call. Tests reach the record through the
// library's own handle (dlopen with RTLD_NOLOAD), so a record exists only
// while the library is loaded.
#include <cstdio>
#include <string>

// The managers arrive as pointers to the layout property managers; this
// library only records them.
namespace nelvo::properties {
class PropertyManager;
}
using nelvo::properties::PropertyManager;

namespace {

std::string calls;
unsigned char inited = 1;

void record(const std::string& line)
{
    calls += line;
    calls += '\n';
}

std::string pointer_text(const void* pointer)
{
    char text[32];
    std::snprintf(text, sizeof text, "%p", pointer);
    return text;
}

} // namespace

extern "C" {

void set_common_property_manager(PropertyManager* manager)
{
    record("set_common_property_manager " + pointer_text(manager));
}

void set_language_property_manager(PropertyManager* manager, const char* language_id)
{
    record("set_language_property_manager " + pointer_text(manager) + " '" + language_id + "'");
}

void show_property_wnd()
{
    record("show_property_wnd");
}

void hide_property_wnd()
{
    record("hide_property_wnd");
}

unsigned char inited_property_wnd()
{
    record("inited_property_wnd");
    return inited;
}

// The test's side: the calls so far, one a line; forgetting them; the answer
// of inited_property_wnd.
const char* property_wnd_test_calls()
{
    return calls.c_str();
}

void property_wnd_test_reset()
{
    calls.clear();
    inited = 1;
}

void property_wnd_test_set_inited(unsigned char value)
{
    inited = value;
}

} // extern "C"
