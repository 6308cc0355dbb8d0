#include "top/view.h"
#include "options.h"
#include "base/text.h"
#include "generated_version.h"
