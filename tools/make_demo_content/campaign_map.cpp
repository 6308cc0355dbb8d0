#include "tools/make_demo_content/campaign_map.h"

#include "tools/make_demo_content/svg_art.h"

#include <string>
#include <utility>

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

// The map's level buttons of the story's chapters (the play modes' and the
// dark room's have their own tables): each button starts one level, so its
// title and picture tell that level's place or what is played there. The
// node is the button's number under its chapter in the skin; the map looks
// the numbers up in order from 0, so they run without a gap. The two
// branch levels of the second chapter share a place on the map, as only
// one of them is ever open.
struct MapButton {
    int chapter;
    int node;
    const char* id;  // the campaign's level_button_id and the pictures' stem
    int x, y;
    const char* title;
    const char* picture;  // level_button_art's name
};
const MapButton kMapButtons[] = {
    {0, 0, "button_0_0", 160, 260, "The keeper's house", "house"},
    {0, 1, "button_0_1", 380, 320, "The garden and the pipes", "tree"},
    // Its dialog waits for the group's other two levels, and the map does
    // nothing on a click until then: the title says what it waits for.
    {0, 2, "button_0_2", 600, 260, "Lights out in the cellar, after the house and the garden", "candle"},
    // After the five play modes' buttons.
    // Alone in its group: on the keeper's house's spot, clear of the map's
    // middle, which the scripted runs check the background at.
    {0, 8, "button_four_locks", 160, 260, "The four locks", "chest"},
    {1, 0, "button_1_0", 160, 260, "Over the bridge", "bridge"},
    {1, 1, "button_1_1", 380, 320, "Differences and the gears", "gear"},
    {1, 2, "button_1_2", 600, 260, "The puzzle and the chain game", "puzzle"},
    // After the dark room's button.
    {1, 4, "button_1_4", 380, 160, "The keeper's tale", "book"},
    {1, 5, "button_tower", 380, 160, "The tower", "tower"},
};

} // namespace

std::vector<SkinRow> campaign_skin_rows()
{
    std::vector<SkinRow> rows = {
        {"menu/campaign/text_choose_level/font", {{"id", "menu/fonts/body"}}},
        {"menu/campaign/choosed_level/font", {{"id", "menu/fonts/body"}}},
        // The first answer's place and the step to each next one.
        {"menu/quest_dialog/answers", {{"position", "160,330"}, {"offset", "0,36"}}},
        // The completion box of a level's mini-game: nothing is unlocked.
        // Its line is centred across the box, below the title, as in every
        // other box.
        {"menu/MiniGameComplete/text", {{"position", "0,70"}}},
    };
    for (const MapButton& button : kMapButtons)
        rows.push_back({"menu/campaign/level-button/chapter" + std::to_string(button.chapter) + "/button" +
                            std::to_string(button.node),
                        {{"id", button.id},
                         {"position", std::to_string(button.x) + "," + std::to_string(button.y)},
                         {"dimensions", "64,64"}}});
    return rows;
}

std::vector<std::string> campaign_button_paths(int chapter)
{
    std::vector<std::string> paths;
    for (const MapButton& button : kMapButtons)
        if (button.chapter == chapter)
            paths.push_back("menu/campaign/level-button/chapter" + std::to_string(chapter) + "/button" +
                            std::to_string(button.node));
    return paths;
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
        {"menu/MiniGameComplete/@title", "Solved"},
        {"menu/MiniGameComplete/@text", "Well done! On to the next step."},
    };
    for (const Comics& comics : level_comics())
        for (std::size_t i = 0; i < comics.panels.size(); ++i)
            rows.push_back({std::string("menu/comics/") + comics.name + "/@text" + std::to_string(i),
                            comics.panels[i].caption});
    for (const MapButton& button : kMapButtons)
        rows.push_back({std::string("menu/campaign/levels/") + button.id, button.title});
    return rows;
}

std::vector<PictureRow> campaign_picture_rows()
{
    std::vector<PictureRow> rows = {
        {"", "", "gui/scenario/tower.png", 800, 600, 0x383048, 0x100C18, "", 0xFF, "scenario_tower"},
    };
    for (const MapButton& button : kMapButtons)
        for (PictureRow& row : level_button_pictures(button.id, button.picture))
            rows.push_back(std::move(row));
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
