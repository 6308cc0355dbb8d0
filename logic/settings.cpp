#include "logic/settings.h"

namespace nelvo::brannoc::logic {

nelvo::brisko::ConfigValueReadOnly<int> screen_lx("screen/@lx", 800);
nelvo::brisko::ConfigValueReadOnly<int> screen_ly("screen/@ly", 600);

} // namespace nelvo::brannoc::logic
