#include "tools/make_demo_content/play_modes_group.h"

#include "tools/make_demo_content/svg_art.h"

#include <utility>

namespace demo {

namespace {

struct ModeLevel {
    const char* id;       // the level button's id
    const char* file;     // the level below "data/logic/levels/"
    const char* name;     // shown on the map under the pointer
    const char* picture;  // on the button: what the mode asks for
};

// The second level has three tasks of one find each, so that a level left
// after two finds still has one to resume with.
const ModeLevel kLevels[] = {
    {"modes_by_image", "by_image_2", "Search by image", "picture"},
    {"modes_by_title", "by_title_2", "Search by title", "list"},
    {"modes_pairs", "search_pairs_2", "Search for pairs", "pair"},
    {"modes_differences", "search_differences_2", "Search for differences", "halves"},
    {"modes_by_keys", "by_keys_2", "Search by keys", "key"},
};

// The first chapter's other buttons take the node numbers before these.
constexpr int kFirstNode = 3;

std::string node(std::size_t n)
{
    return "menu/campaign/level-button/chapter0/button" + std::to_string(kFirstNode + int(n));
}

} // namespace

std::string play_modes_group_xml(int group)
{
    const std::string g = "group" + std::to_string(group);
    std::string xml = "    <" + g + " num_tips=\"3\" num_fouls=\"5\">\n";
    for (std::size_t i = 0; i < std::size(kLevels); ++i) {
        const std::string level = "level" + std::to_string(i);
        xml += "      <" + level + " level_button_id=\"" + kLevels[i].id + "\">\n" +
               "        <action0 type=\"game\" fname=\"" + kLevels[i].file + "\"/>\n" + "      </" + level + ">\n";
    }
    return xml + "    </" + g + ">\n";
}

std::vector<SkinRow> play_modes_skin_rows()
{
    std::vector<SkinRow> rows;
    for (std::size_t i = 0; i < std::size(kLevels); ++i)
        rows.push_back({node(i),
                        {{"id", kLevels[i].id},
                         {"position", std::to_string(96 + 136 * int(i)) + "," + std::to_string(i % 2 ? 300 : 220)},
                         {"dimensions", "64,64"}}});
    return rows;
}

std::vector<TextRow> play_modes_text_rows()
{
    std::vector<TextRow> rows;
    for (const ModeLevel& level : kLevels)
        rows.push_back({std::string("menu/campaign/levels/") + level.id, level.name});
    return rows;
}

std::vector<PictureRow> play_modes_picture_rows()
{
    std::vector<PictureRow> rows;
    for (const ModeLevel& level : kLevels)
        for (PictureRow& row : level_button_pictures(level.id, level.picture))
            rows.push_back(std::move(row));
    return rows;
}

std::vector<std::string> play_modes_button_paths()
{
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < std::size(kLevels); ++i)
        paths.push_back(node(i));
    return paths;
}

} // namespace demo
