#include "base/text.h"
#include "mid/widget.h"
