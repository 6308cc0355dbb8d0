#include "tools/make_demo_content/campaign_map.h"

namespace demo {

std::vector<SkinRow> campaign_skin_rows()
{
    return {
        {"menu/campaign/text_choose_level/font", {{"id", "menu/fonts/body"}}},
        {"menu/campaign/choosed_level/font", {{"id", "menu/fonts/body"}}},
        // The first answer's place and the step to each next one.
        {"menu/quest_dialog/answers", {{"position", "160,330"}, {"offset", "0,36"}}},
    };
}

} // namespace demo
