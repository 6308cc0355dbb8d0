#include "tools/make_demo_content/probes.h"
#include "tools/make_demo_content/campaign_map.h"

#include "tools/make_demo_content/output.h"
#include "tools/make_demo_content/play_modes_group.h"
#include "tools/make_demo_content/tables.h"

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace demo {

namespace {

struct Probe {
    std::string name;
    int32_t x = 0, y = 0, width = 800, height = 600;
    std::string file;  // below the content folder
};

// "x,y" as two integers.
void read_pair(const std::string& text, int32_t& a, int32_t& b)
{
    if (std::sscanf(text.c_str(), "%d,%d", &a, &b) != 2)
        throw std::runtime_error("probes: '" + text + "' is not two numbers");
}

const SkinRow* skin_row(const std::string& path)
{
    for (const SkinRow& row : main_skin_rows())
        if (row.path == path)
            return &row;
    return nullptr;
}

std::string attribute(const SkinRow& row, const std::string& name)
{
    for (const auto& [key, value] : row.attributes)
        if (key == name)
            return value;
    return {};
}

std::string file_of_resource(const std::string& id)
{
    for (const PictureRow& row : picture_rows())
        if (row.id == id)
            return "data/" + row.file;
    throw std::runtime_error("probes: no picture has the resource id '" + id + "'");
}

// A skin node drawn from the skin: a screen's background, a typed button's
// normal face, or a level button's normal picture.
Probe skin_probe(const std::string& path)
{
    const SkinRow* row = skin_row(path);
    if (!row)
        throw std::runtime_error("probes: the skin has no node '" + path + "'");
    Probe probe;
    probe.name = path;
    if (const std::string position = attribute(*row, "position"); !position.empty())
        read_pair(position, probe.x, probe.y);
    if (const std::string dimensions = attribute(*row, "dimensions"); !dimensions.empty())
        read_pair(dimensions, probe.width, probe.height);
    const std::string type = attribute(*row, "type");
    const std::string id = attribute(*row, "id");
    if (!type.empty()) {
        probe.file = file_of_resource("menu/buttons/" + type + "/normal");
        const SkinRow* type_row = skin_row("menu/buttons/" + type);
        if (!type_row)
            throw std::runtime_error("probes: no button type '" + type + "'");
        read_pair(attribute(*type_row, "dimensions"), probe.width, probe.height);
    } else if (!id.empty()) {
        probe.file = "data/gui/buttons/levels/" + id + "-normal.png";
    } else {
        probe.file = file_of_resource(path + "/background");
    }
    return probe;
}

// A picture drawn at a fixed place, at its own size.
Probe picture_probe(const std::string& name, int32_t x, int32_t y)
{
    for (const PictureRow& row : picture_rows())
        if ("data/" + row.file == name + ".png")
            return {name, x, y, row.width, row.height, "data/" + row.file};
    throw std::runtime_error("probes: no picture '" + name + "'");
}

std::string hex_colour(uint32_t argb)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", argb);
    return text;
}

} // namespace

std::string probe_line(const std::string& name, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t centre,
                       const std::string& file)
{
    return name + "\t" + std::to_string(x) + "\t" + std::to_string(y) + "\t" + std::to_string(width) + "\t" +
           std::to_string(height) + "\t" + hex_colour(centre) + (file.empty() ? "" : "\t" + file) + "\n";
}

void write_probes(Output& out, const std::map<std::string, uint32_t>& centres, const std::string& more)
{
    std::vector<Probe> probes;
    for (const std::string& path : probe_paths())
        probes.push_back(skin_probe(path));
    // The scripted run from the logo to the campaign map: the publisher's
    // logo, the new-player question, the comics' Next button, the first
    // chapter's map with its buttons, and the boxes of the questions (the quit
    // question, and the menu that asks whether to continue a saved game).
    probes.push_back(picture_probe("data/logo/publisher", 0, 0));
    for (const char* path : {"menu/new-player", "menu/comics/next", "menu/campaign/back", "menu/dialogs/question",
                             "menu/dialogs/menu"})
        probes.push_back(skin_probe(path));
    probes.push_back(picture_probe("data/gui/backgrounds/chapter0", 0, 0));
    for (const std::string& path : campaign_button_paths(0))
        probes.push_back(skin_probe(path));
    // The opening group's buttons, one level per play mode.
    for (const std::string& path : play_modes_button_paths())
        probes.push_back(skin_probe(path));
    // The mini-games' run: each game's background and the completion's box.
    for (const char* game : {"gears", "pipe", "puzzle", "wobbin"})
        probes.push_back(picture_probe(std::string("data/gui/backgrounds/minigames/") + game, 0, 0));
    probes.push_back(skin_probe("menu/dialogs/message"));

    std::string text = "# probe\tx\ty\twidth\theight\tcentre colour (AARRGGBB)\tpicture\n";
    for (const Probe& p : probes) {
        const auto centre = centres.find(p.file);
        if (centre == centres.end())
            throw std::runtime_error("probes: the picture '" + p.file + "' was not generated");
        text += probe_line(p.name, p.x, p.y, p.width, p.height, centre->second, p.file);
    }
    out.write("demo_probes.tsv", text + more);
}

} // namespace demo
