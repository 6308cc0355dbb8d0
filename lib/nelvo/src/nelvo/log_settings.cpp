#include "nelvo/log_settings.h"

namespace nelvo {

// The settings file's reader comes with its parser; until then no file opens
// any level, and logging stays as the program set it.
void read_log_settings() {}

} // namespace nelvo
