#pragma once
// The skin values the campaign map and the quest screens read beyond the
// shared tables: the map's text fonts and the quest dialog's answer rows.
#include "tools/make_demo_content/tables.h"

#include <vector>

namespace demo {

std::vector<SkinRow> campaign_skin_rows();

} // namespace demo
