#pragma once
#include "mid/widget.h"
#include "side/panel.h"
#include "top/main/options.h"
#include "tests/helper.h"
