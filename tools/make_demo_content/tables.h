#pragma once
// The demo content's tables: every skin node with its attributes, every
// text, every picture and sound with its resource group, every font. The
// writers (content.cpp) turn them into files; a new screen's content is
// added as rows here.
#include <cstdint>
#include <string>
#include <vector>

namespace demo {

// One element of a skin file: its path from the root ("menu/main/play") and
// its attributes, written as they stand ("x,y" numbers without blanks).
struct SkinRow {
    std::string path;
    std::vector<std::pair<std::string, std::string>> attributes;
};

// A text of "<lang>.xml": a key with "/@" is an attribute, any other key the
// element's own text.
struct TextRow {
    std::string key;
    std::string text;  // UTF-8
};

// A picture drawn as a panel (pictures.h) and declared as an image resource.
struct PictureRow {
    std::string group;  // "Init" or "Common"; empty: a file only, no resource
    std::string id;     // resource id, often a skin path
    std::string file;   // below "data/"
    int32_t width = 0;
    int32_t height = 0;
    uint32_t top = 0;    // gradient colours, 0xRRGGBB
    uint32_t bottom = 0;
    std::string label;
    uint8_t alpha = 0xFF;  // the opacity of every pixel
    // The drawing under art/ (without ".svg") the picture is rendered from,
    // rather than the gradient panel; empty for a panel.
    std::string art = {};
    // A drawing rendered over the picture (clear where it draws nothing);
    // empty for none.
    std::string over = {};
};

// A font made from DejaVu and declared under each of its ids.
struct FontRow {
    std::string file;  // stem below "data/fonts/"
    int points = 12;
    bool bold = false;
    int32_t shadow = 0;  // shadow offset in pixels, 0 for none
    std::vector<std::string> ids;
};

// A generated sound: a WAVE tone or Ogg music, declared as a sound resource
// when it has a group.
struct SoundRow {
    std::string group;
    std::string file;  // below "data/", with its extension
    std::vector<double> notes;
    double note_seconds = 0.1;
};

const std::vector<SkinRow>& main_skin_rows();
const std::vector<SkinRow>& common_skin_rows();
const std::vector<TextRow>& text_rows();
const std::vector<PictureRow>& picture_rows();
const std::vector<FontRow>& font_rows();
const std::vector<SoundRow>& sound_rows();

// The nodes whose normal picture the probe list names (the main menu's
// buttons and background, the dialogs' buttons).
const std::vector<std::string>& probe_paths();

} // namespace demo
