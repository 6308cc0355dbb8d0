#pragma once
#include "../text.h"
#include "mid/widget.h"
