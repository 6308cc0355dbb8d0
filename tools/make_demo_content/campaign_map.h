#pragma once
// The campaign map's and the story's content beyond the shared tables: the
// map's text fonts, the quest dialog's answer rows, the story chapters'
// level buttons (place, title and picture), the comics of the levels (the keeper's, the first chapter's end,
// the ending), the branch's scenario picture and the mini-game completion
// texts of the level actions.
#include "tools/make_demo_content/tables.h"

#include <string>
#include <vector>

namespace demo {

std::vector<SkinRow> campaign_skin_rows();
// The skin nodes of the chapter's level buttons of this table (the play
// modes' and the dark room's are not among them).
std::vector<std::string> campaign_button_paths(int chapter);
std::vector<SkinRow> campaign_common_skin_rows();
std::vector<TextRow> campaign_text_rows();
std::vector<PictureRow> campaign_picture_rows();

} // namespace demo
