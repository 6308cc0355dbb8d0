#pragma once
#include <string>
#include "base/inner/detail.h"
