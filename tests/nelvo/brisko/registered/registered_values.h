#pragma once
// Typed settings of a test library: one of each kind, in sections of their own.
#include "nelvo/brisko/config_value.h"

namespace registered {

extern nelvo::brisko::ConfigValueReadOnly<std::string> language;       // "test_game/@language" "en"
extern nelvo::brisko::ConfigValueReadOnly<int> width;                  // "test_screen/@lx" 800
extern nelvo::brisko::ConfigValueReadOnly<bool> fullscreen;            // "test_screen/@fullscreen" false
extern nelvo::brisko::ConfigValueReadOnly<float> gamma;                // "test_screen/@gamma" 0.1
extern nelvo::brisko::ConfigValueReadOnly<unsigned int> channels;      // "test_sound/@channels" 8
extern nelvo::brisko::UserConfigValueReadOnly<int> volume;             // "test_sound/@volume" 70
extern nelvo::brisko::UserConfigValueReadOnly<bool> muted;             // "test_sound/@muted" false
extern nelvo::brisko::UserConfigValue<bool> tutorial_shown;            // "test_tutorial/@shown" false

} // namespace registered
