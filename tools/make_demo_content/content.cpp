#include "tools/make_demo_content/content.h"

#include "tools/make_demo_content/ambient_sounds.h"
#include "tools/make_demo_content/fairy_content.h"
#include "tools/make_demo_content/four_locks.h"
#include "tools/make_demo_content/output.h"
#include "tools/make_demo_content/pictures.h"
#include "tools/make_demo_content/ghost_content.h"
#include "tools/make_demo_content/interface_content.h"
#include "tools/make_demo_content/minigames.h"
#include "tools/make_demo_content/editor_content.h"
#include "tools/make_demo_content/probes.h"
#include "tools/make_demo_content/scene_view.h"
#include "tools/make_demo_content/sounds.h"
#include "tools/make_demo_content/svg_art.h"
#include "tools/make_demo_content/tables.h"
#include "tools/mkfont/font_strip.h"

#include "nelvo/codepage.h"

#include <map>
#include <stdexcept>

namespace demo {

namespace {

const char kXmlUtf8[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

std::string attributes_text(const std::vector<std::pair<std::string, std::string>>& attributes)
{
    std::string text;
    for (const auto& [name, value] : attributes)
        text += " " + name + "=\"" + xml_escape(value) + "\"";
    return text;
}

// Skin rows as nested elements: "menu/main/play" becomes <menu><main><play/>.
// Children are written in name order, so the file does not depend on the
// order of the table.
struct Node {
    std::string attributes;
    std::string text;
    std::map<std::string, Node> children;
};

Node& node_at(Node& root, const std::string& path)
{
    Node* node = &root;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        node = &node->children[path.substr(start, end - start)];
        start = end + 1;
    }
    return *node;
}

void write_node(std::string& out, const std::string& name, const Node& node, int depth)
{
    const std::string indent(size_t(depth) * 2, ' ');
    out += indent + "<" + name + node.attributes;
    if (node.children.empty() && node.text.empty()) {
        out += "/>\n";
        return;
    }
    out += ">" + xml_escape(node.text);
    if (!node.children.empty()) {
        out += "\n";
        for (const auto& [child, sub] : node.children)
            write_node(out, child, sub, depth + 1);
        out += indent;
    }
    out += "</" + name + ">\n";
}

std::string tree_file(const Node& root)
{
    std::string out = std::string(kUtf8Bom) + kXmlUtf8;
    for (const auto& [name, node] : root.children)
        write_node(out, name, node, 0);
    return out;
}

std::string skin_file(const std::vector<SkinRow>& rows)
{
    Node root;
    for (const SkinRow& row : rows)
        node_at(root, row.path).attributes += attributes_text(row.attributes);
    return tree_file(root);
}

std::string texts_file(const std::vector<TextRow>& rows)
{
    Node root;
    for (const TextRow& row : rows) {
        const std::size_t at = row.key.find("/@");
        if (at == std::string::npos)
            node_at(root, row.key).text = row.text;
        else
            node_at(root, row.key.substr(0, at)).attributes +=
                " " + row.key.substr(at + 2) + "=\"" + xml_escape(row.text) + "\"";
    }
    return tree_file(root);
}

// The main menu's title: the letters drawn on the otherwise clear
// "menu-title" picture, the same letters alone as the mask the star effect
// reads their outline from, the arch that shapes the star fountains and the
// star's animation strip.
void write_title_pictures(Output& out, const fontstrip::Strip& title_font)
{
    const std::string title = "BRANNOC";
    const int32_t x = (800 - fontstrip::text_width(title_font, nelvo::from_utf8(title)) * 3) / 2;
    Picture letters = blank(800, 160);
    Picture overlay = blank(800, 600);
    // Three times the face's size: each letter drawn in a 3 × 3 block.
    for (int32_t dy = 0; dy < 3; ++dy)
        for (int32_t dx = 0; dx < 3; ++dx) {
            Picture small = blank(800 / 3 + 1, 160 / 3 + 1);
            label(*small, title_font, title, 0, 4, 0xF0D890);
            for (int32_t y = 0; y < small->height; ++y)
                for (int32_t px = 0; px < small->width; ++px) {
                    const uint32_t pixel = small->bits[size_t(y) * size_t(small->width) + size_t(px)];
                    const int32_t tx = x + px * 3 + dx, ty = 40 + y * 3 + dy;
                    if ((pixel >> 24) == 0 || tx >= 800 || ty >= 160)
                        continue;
                    letters->bits[size_t(ty) * 800 + size_t(tx)] = pixel;
                    overlay->bits[size_t(ty) * 800 + size_t(tx)] = pixel;
                }
        }
    out.write_png("data/gui/backgrounds/menu-title.png", *overlay);
    out.write_png("data/gui/effects/mainmenu/title_letters_shape.png", *letters);

    Picture arch = blank(64, 32);
    for (int32_t column = 0; column < 64; ++column) {
        const int32_t d = column - 32;
        const int32_t height = 32 - d * d / 32;
        fill_rect(*arch, column, 32 - height, 1, height, 0xFFFFFFFF);
    }
    out.write_png("data/gui/effects/mainmenu/title_fair_top_shape.png", *arch);

    Picture star = blank(16, 64);
    for (int32_t cell = 0; cell < 4; ++cell)
        fill_circle(*star, 8, 16 * cell + 8, 6 - cell, 0xFFFFF0C0);
    out.write_png("data/gui/effects/mainmenu/title_star.png", *star);
}

} // namespace

void write_startup_files(Output& out)
{
    out.write("data/publisher.xml", std::string(kXmlUtf8) + "<path folder=\"demo\"/>\n");
    out.write("data/language_id.xml", std::string(kXmlUtf8) + "<language lang=\"en\"/>\n");
    // The application configuration holds what the program must not guess;
    // every other key gets its default written on the first save.
    out.write("config/config.cfg.xml",
              "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<root>\r\n"
              "  <data path=\"Data/\" music_playlist=\"Data/Music/playlist.txt\"/>\r\n"
              "  <loading_screen close_auto=\"true\" loading_tick=\"10\"/>\r\n</root>\r\n");
    // Layout property files without sets: the skin decides every value.
    const std::string empty_properties = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n";
    out.write("data/properties.xml", empty_properties);
    out.write("data/properties_en.xml", empty_properties);
    out.write("data/music/playlist.txt", "data/music/menu.ogg\n");
    out.write("data/music/campaign.txt", "data/music/campaign.ogg\n");

    // The window icon: a lantern on a dark round field.
    Picture icon = blank(32, 32);
    fill_circle(*icon, 15, 15, 15, 0xFF1A2A40);
    fill_rect(*icon, 12, 8, 8, 14, 0xFFF0C040);
    fill_rect(*icon, 10, 22, 12, 3, 0xFF806020);
    fill_rect(*icon, 14, 5, 4, 3, 0xFF806020);
    out.write_png("data/icon.png", *icon);
}

fontstrip::Options font_options(const FontRow& row)
{
    fontstrip::Options options;
    options.family = "DejaVu Sans";
    options.points = row.points;
    options.bold = row.bold;
    options.extra = fontstrip::cp1251_letters();
    options.shadow_dx = options.shadow_dy = row.shadow;
    return options;
}

void write_interface(Output& out)
{
    std::string resources_init, resources_common;
    auto declare = [&](const std::string& group, const std::string& element) {
        (group == "Init" ? resources_init : resources_common) += "    " + element + "\n";
    };

    // Fonts first: the pictures' labels are drawn with the body face.
    std::map<std::string, std::unique_ptr<fontstrip::Strip>> strips;
    for (const FontRow& row : font_rows()) {
        std::string error;
        auto strip = fontstrip::make_strip(font_options(row), &error);
        if (!strip)
            throw std::runtime_error("font " + row.file + ": " + error);
        const std::string stem = "data/fonts/" + row.file;
        out.write_png(stem + ".png", *strip->image);
        out.write(stem + ".txt", fontstrip::descriptor(*strip, row.file + ".png"));
        // The face's first id reads the descriptor; the others refer to it
        // and load as its copies, sharing its glyph data: a game start parses
        // each of the three descriptors once rather than once an id.
        for (std::size_t i = 0; i < row.ids.size(); ++i) {
            const std::string path = i == 0 ? "fonts/" + row.file + ".txt" : "!ref:" + row.ids.front();
            declare("Common", "<Font id=\"" + xml_escape(row.ids[i]) + "\" path=\"" + xml_escape(path) + "\"/>");
        }
        strips[row.file] = std::move(strip);
    }
    write_title_pictures(out, *strips.at("title-24"));
    write_scene_view_pictures(out);
    write_ghost_content(out);
    write_interface_pictures(out);
    write_ambient_sounds(out);
    write_fairy_content(out);

    std::map<std::string, uint32_t> centres;
    for (const PictureRow& row : picture_rows()) {
        Picture picture = row.art.empty() ? panel(row.width, row.height, row.top, row.bottom)
                                          : art_picture(row.art, row.width, row.height);
        if (!row.over.empty())
            draw_over(*picture, *art_picture(row.over, row.width, row.height), 0, 0);
        if (row.alpha != 0xFF)
            for (int32_t i = 0; i < picture->width * picture->height; ++i)
                picture->bits[size_t(i)] = (picture->bits[size_t(i)] & 0x00FFFFFFu) | uint32_t(row.alpha) << 24;
        out.write_png("data/" + row.file, *picture);
        centres["data/" + row.file] = centre_colour(*picture);
        // The panels and drawings are gradients: in a 16-bit texture, which
        // the 3D display gives an opaque picture unless it asks for 32 bits,
        // they fall into bands and their greys turn green.
        if (!row.id.empty())
            declare(row.group,
                    "<Image id=\"" + xml_escape(row.id) + "\" path=\"" + row.file + "\" a8r8g8b8=\"1\"/>");
    }

    for (size_t i = 0; i < sound_rows().size(); ++i) {
        const SoundRow& row = sound_rows()[i];
        const std::vector<float> samples = melody(row.notes, row.note_seconds, 0.5);
        const bool ogg = row.file.size() > 4 && row.file.compare(row.file.size() - 4, 4, ".ogg") == 0;
        out.write("data/" + row.file, ogg ? ogg_file(samples, int32_t(1000 + i)) : wav_file(samples));
        if (!row.group.empty()) {
            const std::string stem = row.file.substr(0, row.file.rfind('.'));
            declare(row.group, "<Sound id=\"" + xml_escape(stem) + "\" path=\"" + stem + "\"/>");
        }
    }

    // Every path begins with "data/", so the language variant of a file
    // ("data/en/...") is taken when one exists.
    const std::string defaults = "    <SetDefaults path=\"data\" idprefix=\"\"/>\n";
    out.write("data/resources.xml", std::string(kXmlUtf8) + "<ResourceManifest>\n  <Resources id=\"Init\">\n" +
                                        defaults + resources_init + "  </Resources>\n  <Resources id=\"Common\">\n" +
                                        defaults + resources_common + "  </Resources>\n</ResourceManifest>\n");

    out.write("data/skin_en.xml", skin_file(main_skin_rows()));
    out.write("data/common_skin.xml", skin_file(common_skin_rows()));
    out.write("data/en.xml", texts_file(text_rows()));

    write_probes(out, centres,
                 interface_probes() + four_locks_probes() + minigame_probes() + editor_probes() +
                     place_marker_probes());
}

} // namespace demo
