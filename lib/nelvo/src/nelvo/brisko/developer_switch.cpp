/*
 * Defines the single switch object that its readers share.
 */
#include "nelvo/brisko/developer_switch.h"

namespace nelvo::brisko {

ConfigValueReadOnly<bool> cheating("debug/@cheating", false);

} // namespace nelvo::brisko
