#include "tools/make_demo_content/campaign_map.h"

#include "tools/make_demo_content/svg_art.h"

#include <string>

namespace demo {

namespace {

// The comics of the levels (the opening's are the main menu's): each panel's
// place on the page and its caption.
struct ComicsPanel {
    const char* position;
    const char* caption;
};
struct Comics {
    const char* name;  // "data/gui/comics/<name>", skin "menu/comics/<name>"
    std::vector<ComicsPanel> panels;
};

const std::vector<Comics>& level_comics()
{
    static const std::vector<Comics> table = {
        {"keeper",
         {{"50,120", "At the end of the road stood the keeper's house."},
          {"410,120", "Its door was open, and someone was waiting."}}},
        {"chapter_end", {{"230,150", "The house is quiet again. The first chapter is over."}}},
        {"ending",
         {{"50,120", "The lights came back to the tower."},
          {"410,120", "And the keeper slept soundly at last. The end."}}},
    };
    return table;
}

// The branch level's button: both branches of the second chapter (one for
// each answer of the keeper's question) put their level there.
const char kBranchButton[] = "button_1_4";

} // namespace

std::vector<SkinRow> campaign_skin_rows()
{
    return {
        {"menu/campaign/text_choose_level/font", {{"id", "menu/fonts/body"}}},
        {"menu/campaign/choosed_level/font", {{"id", "menu/fonts/body"}}},
        // The first answer's place and the step to each next one.
        {"menu/quest_dialog/answers", {{"position", "160,330"}, {"offset", "0,36"}}},
        {"menu/campaign/level-button/chapter1/button4",
         {{"id", kBranchButton}, {"position", "380,160"}, {"dimensions", "64,64"}}},
        // The completion box of a level's mini-game: nothing is unlocked.
        {"menu/MiniGameComplete/text", {{"position", "20,70"}}},
    };
}

std::vector<SkinRow> campaign_common_skin_rows()
{
    std::vector<SkinRow> rows;
    for (const Comics& comics : level_comics())
        for (std::size_t i = 0; i < comics.panels.size(); ++i)
            rows.push_back({std::string("menu/comics/") + comics.name + "/fragment" + std::to_string(i),
                            {{"position", comics.panels[i].position}, {"dimensions", "340,220"}}});
    return rows;
}

std::vector<TextRow> campaign_text_rows()
{
    std::vector<TextRow> rows = {
        {std::string("menu/campaign/levels/") + kBranchButton, "Chapter 2, the keeper's tale"},
        {"menu/MiniGameComplete/@title", "Solved"},
        {"menu/MiniGameComplete/@text", "Well done! On to the next step."},
    };
    for (const Comics& comics : level_comics())
        for (std::size_t i = 0; i < comics.panels.size(); ++i)
            rows.push_back({std::string("menu/comics/") + comics.name + "/@text" + std::to_string(i),
                            comics.panels[i].caption});
    return rows;
}

std::vector<PictureRow> campaign_picture_rows()
{
    const std::string button = std::string("gui/buttons/levels/") + kBranchButton;
    std::vector<PictureRow> rows = {
        {"", "", button + "-normal.png", 64, 64, 0xC0A040, 0x604010, "", 0xFF, level_button_art(5, false)},
        {"", "", button + "-normal-active.png", 64, 64, 0xFFE080, 0xA06020, "", 0xFF, level_button_art(5, true)},
        {"", "", "gui/scenario/tower.png", 800, 600, 0x383048, 0x100C18, "", 0xFF, "scenario_tower"},
    };
    uint32_t colour = 0x486038;
    int panel = 0;
    for (const Comics& comics : level_comics())
        for (std::size_t i = 0; i < comics.panels.size(); ++i, colour += 0x0C0810)
            rows.push_back({"", "",
                            std::string("gui/comics/") + comics.name + "/image" + std::to_string(i) + ".png", 340,
                            220, colour, 0x201810, "", 0xFF, comics_art(panel++)});
    return rows;
}

} // namespace demo
