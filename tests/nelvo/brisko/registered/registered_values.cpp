/*
 * Defines the settings that the header declares extern, each built from a "section/@name" key and
 * a value of its own type; key, value and type must stay in step with the header's declarations
 * and notes.
 */
#include "registered_values.h"

namespace registered {

nelvo::brisko::ConfigValueReadOnly<std::string> language("test_game/@language", "en");
nelvo::brisko::ConfigValueReadOnly<int> width("test_screen/@lx", 800);
nelvo::brisko::ConfigValueReadOnly<bool> fullscreen("test_screen/@fullscreen", false);
nelvo::brisko::ConfigValueReadOnly<float> gamma("test_screen/@gamma", 0.1f);
nelvo::brisko::ConfigValueReadOnly<unsigned int> channels("test_sound/@channels", 8u);
nelvo::brisko::UserConfigValueReadOnly<int> volume("test_sound/@volume", 70);
nelvo::brisko::UserConfigValueReadOnly<bool> muted("test_sound/@muted", false);
nelvo::brisko::UserConfigValue<bool> tutorial_shown("test_tutorial/@shown", false);

} // namespace registered
