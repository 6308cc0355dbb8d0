/*
 * Turns constant tables of panel controls into skin rows, picture rows, font ids and one probe
 * line. The functions walk the same tables, so a control added to one gets the rows its kind
 * needs; a push button's caption is the part to add by hand, in editor_text_rows. Places in the
 * tables count from the panel's corner, and editor_probes adds the panel's own place to reach the
 * screen. Nothing is kept between calls, and their order does not matter.
 */
#include "tools/make_demo_content/editor_content.h"

#include "tools/make_demo_content/probes.h"

#include <cstdint>
#include <stdexcept>

namespace demo {

namespace {

// The front part of the controls' paths. Each child begins with a slash, so the two are joined as
// they stand: "/save" gives "menu/editor-interface/save".
const std::string kPanel = "menu/editor-interface";
// Docked at the right edge of the 800-pixel screen until F5 or F7 moves it.
const int32_t kPanelX = 580, kPanelY = 0;

struct Box {
    const char* child;
    int32_t x, y, w, h;
};

// Serves positions and sizes alike: 8 and 304 give "8,304".
std::string pair_text(int32_t a, int32_t b) { return std::to_string(a) + "," + std::to_string(b); }

// The edit boxes.
const Box kEdits[] = {
    {"/parent-id", 8, 4, 204, 18}, {"/coord_x", 8, 26, 60, 18},         {"/coord_y", 72, 26, 60, 18},
    {"/level", 136, 26, 40, 18},   {"/key-curr", 8, 134, 96, 18},       {"/lighting_image", 8, 486, 204, 18},
};
// The push buttons: child, text key below "menu/buttons/".
struct Button {
    const char* child;
    // The button's skin row holds this key and not the caption, so the key must also stand in
    // editor_text_rows, with "menu/buttons/" in front.
    const char* text;
    int32_t x, y;
};
const Button kButtons[] = {
    {"/obj_up", "editor_obj_up", 8, 48},        {"/obj_down", "editor_obj_down", 62, 48},
    {"/delete", "editor_delete", 116, 48},      {"/add-key", "editor_add_key", 108, 134},
    {"/del-key", "editor_del_key", 160, 134},   {"/save", "editor_save", 8, 508},
    {"/plane_inc", "editor_plane_inc", 60, 508}, {"/plane_dec", "editor_plane_dec", 112, 508},
    {"/reread-objs", "editor_reread_objs", 164, 508},
};
// One size for all push buttons, as they share one type and one set of faces. Neighbours in a row
// start at least 52 apart, which leaves 4 pixels between them; the last of the bottom row ends at
// 164 + 48 = 212, the right margin.
const int32_t kButtonWidth = 48, kButtonHeight = 18;
// The check buttons.
const Box kChecks[] = {
    {"/visible", 8, 70, 16, 16},        {"/obj_light_on", 30, 70, 16, 16}, {"/reflection_hor", 52, 70, 16, 16},
    {"/reflection_ver", 74, 70, 16, 16}, {"/colouring", 96, 70, 16, 16},
};
// The lists.
const Box kLists[] = {
    {"/keys-list", 8, 90, 150, 40},    {"/groups-list", 8, 156, 100, 60}, {"/group-list", 112, 156, 100, 60},
    // Full width, one above the other: their entries are file and level
    // names ("shadow_round", "search_differences_1").
    {"/shadows", 8, 220, 204, 40},     {"/levels", 8, 262, 204, 40},
};
// The sliders, a row each from y = 304 to the lighting image's edit box
// (486): the name, the bar, the value.
struct Slider {
    const char* child;
    const char* label;
};
// Eleven rows of 16 pixels from 304 end at 480. A twelfth would end at 496 and run into the edit
// box at 486, so the controls below would have to move first.
const Slider kSliders[] = {
    {"/brightness", "Bright"},       {"/contrast", "Contrast"},       {"/saturation", "Saturate"},
    {"/colors_shift", "Hue"},        {"/alpha", "Alpha"},             {"/angle", "Angle"},
    {"/scale", "Scale"},             {"/shadow_alpha", "Sh. alpha"},  {"/shadow_angle", "Sh. angle"},
    {"/shadow_scale", "Sh. scale"},  {"/brush_size", "Brush"},
};
const int32_t kSlideX = 68, kSlideWidth = 84;
// The value's box takes what the bar leaves up to the right margin at 212: it starts at 68 + 84 +
// 4 = 156 and is 56 wide. A wider bar makes it narrower.
const int32_t kSlideEditX = kSlideX + kSlideWidth + 4, kSlideEditWidth = 212 - kSlideEditX;
// Width of the track and the thumb, and both sides of the square arrows; the skin rows and the
// pictures take it from here, so they agree.
const int32_t kScrollWidth = 12;

// The order counts: editor_picture_rows takes the first four as unchecked and the last four as
// checked, by index.
const char* const kCheckStates[] = {"normal",         "active",         "selected",         "disabled",
                                    "checked-normal", "checked-active", "checked-selected", "checked-disabled"};
// The same index picks the text colour in editor_skin_rows and the face in editor_picture_rows, so
// the three lists must keep one order and one length.
const char* const kButtonStates[] = {"normal", "active", "selected", "disabled"};

// Appends three rows below the path and leaves the earlier ones alone. Edit boxes, lists and the
// sliders' value boxes all get their colours here, so they look alike.
void add_field_colours(std::vector<SkinRow>& rows, const std::string& path)
{
    rows.push_back({path + "/text", {{"color", "0,0,0"}}});
    rows.push_back({path + "/background", {{"color", "240,240,232"}}});
    rows.push_back({path + "/border", {{"color", "90,90,90"}}});
}

} // namespace

std::vector<SkinRow> editor_skin_rows()
{
    std::vector<SkinRow> rows;
    // The width is 800 - kPanelX, so the docked panel ends at the screen's edge; change the two
    // together.
    rows.push_back({kPanel, {{"position", pair_text(kPanelX, kPanelY)}, {"dimensions", "220,600"}}});
    // The push buttons' own rows carry no size: they name the type "editor", whose size, sounds
    // and text colours stand here once for all.
    rows.push_back({"menu/buttons/editor",
                    {{"dimensions", pair_text(kButtonWidth, kButtonHeight)},
                     {"sound_path", "data/sound/menu/button_%state%"}}});
    const char* const colours[] = {"0,0,0", "60,30,0", "120,60,0", "128,128,128"};
    for (int i = 0; i < 4; ++i)
        rows.push_back({std::string("menu/buttons/editor/") + kButtonStates[i], {{"color", colours[i]}}});

    for (const Box& box : kEdits) {
        rows.push_back({kPanel + box.child, {{"position", pair_text(box.x, box.y)}, {"dimensions", pair_text(box.w, box.h)}}});
        add_field_colours(rows, kPanel + box.child);
    }
    for (const Button& button : kButtons)
        rows.push_back({kPanel + button.child,
                        {{"position", pair_text(button.x, button.y)}, {"type", "editor"}, {"text_path", button.text}}});
    for (const Box& box : kChecks)
        rows.push_back({kPanel + box.child, {{"position", pair_text(box.x, box.y)}, {"dimensions", pair_text(box.w, box.h)}}});
    for (const Box& box : kLists) {
        const std::string path = kPanel + box.child;
        rows.push_back({path, {{"position", pair_text(box.x, box.y)}, {"dimensions", pair_text(box.w, box.h)}}});
        add_field_colours(rows, path);
        rows.push_back({path + "/hilite", {{"color", "200,200,255"}}});
        // Dark blue, hence the white text of the next row: the field's ordinary black would hardly
        // show on it.
        rows.push_back({path + "/select", {{"color", "60,90,140"}}});
        rows.push_back({path + "/select_text", {{"color", "255,255,255"}}});
        // Placed from the list's own corner, not the panel's: in "/keys-list", 150 wide, the bar
        // starts at x 138. It is as high as the list.
        rows.push_back({path + "/scrollbar",
                        {{"position", pair_text(box.w - kScrollWidth, 0)}, {"dimensions", pair_text(kScrollWidth, box.h)}}});
        rows.push_back({path + "/scrollbar/thumb", {{"dimensions", pair_text(kScrollWidth, 12)}}});
    }
    int32_t y = 304;
    for (const Slider& slider : kSliders) {
        const std::string path = kPanel + slider.child;
        // The label's place is its baseline, level with the bar's middle.
        rows.push_back({path + "/label", {{"position", pair_text(8, y + 12)}, {"text", slider.label},
                                          {"color", "255,255,255"}}});
        // One pixel down and 14 high, so that bars in neighbouring rows, 16 apart, keep 2 pixels
        // between them.
        rows.push_back({path + "/slidebar",
                        {{"position", pair_text(kSlideX, y + 1)}, {"dimensions", pair_text(kSlideWidth, 14)}}});
        rows.push_back({path + "/edit",
                        {{"position", pair_text(kSlideEditX, y)}, {"dimensions", pair_text(kSlideEditWidth, 16)}}});
        add_field_colours(rows, path + "/edit");
        y += 16;
    }
    // The overlay: the mode, plane and mask texts and the two colour lines,
    // the lines' places relative to the panel. A text's place is its
    // baseline: the first line's letters must clear the buttons' row above
    // (508 to 526), the last line's the colour lines below.
    rows.push_back({kPanel + "/mode_info", {{"position", "588,544"}}});
    // The 588 of these three texts is kPanelX + 8 written out, a place on the screen, so a new
    // kPanelX needs new numbers here.
    rows.push_back({kPanel + "/planes_info", {{"position", "588,558"}}});
    rows.push_back({kPanel + "/mask_source", {{"position", "588,572"}}});
    rows.push_back({kPanel + "/colors_lines", {{"dimensions", "204,6"}}});
    // With a height of 6 the lines cover 580 to 586 and 590 to 596, inside the panel's 600.
    rows.push_back({kPanel + "/colors_lines/line0", {{"position", "8,580"}}});
    rows.push_back({kPanel + "/colors_lines/line1", {{"position", "8,590"}}});
    return rows;
}

// Each of the nine push buttons has its entry. A caption has to fit a button 48 pixels wide.
std::vector<TextRow> editor_text_rows()
{
    return {
        {"menu/buttons/editor_obj_up", "Up"},       {"menu/buttons/editor_obj_down", "Down"},
        {"menu/buttons/editor_delete", "Delete"},   {"menu/buttons/editor_add_key", "Add"},
        {"menu/buttons/editor_del_key", "Del"},     {"menu/buttons/editor_save", "Save"},
        {"menu/buttons/editor_plane_inc", "Pl+"},   {"menu/buttons/editor_plane_dec", "Pl-"},
        {"menu/buttons/editor_reread_objs", "Read"},
    };
}

// Several rows may name one file, as the eleven slider tracks do. Such rows must agree in size and
// colours, since they describe the same picture.
std::vector<PictureRow> editor_picture_rows()
{
    std::vector<PictureRow> rows;
    // No channel is below 0x20, so taking off 0x202020 darkens each by 32 without borrowing from
    // the next: 0xD8D8D0 gives 0xB8B8B0.
    const uint32_t faces[] = {0xD8D8D0, 0xF0F0E0, 0xB0B0A0, 0x909090};
    for (int i = 0; i < 4; ++i)
        rows.push_back({"Common", std::string("menu/buttons/editor/") + kButtonStates[i],
                        std::string("gui/editor/button_") + kButtonStates[i] + ".png", kButtonWidth, kButtonHeight,
                        faces[i], faces[i] - 0x202020, ""});
    for (const Box& box : kChecks)
        for (int i = 0; i < 8; ++i) {
            // Grey while unchecked, green when checked. The file name holds the state but not the
            // control, so the check buttons must all stay the same size, now 16 × 16.
            const uint32_t face = i < 4 ? 0xC8C8C8u : 0x50A050u;
            rows.push_back({"Common", kPanel + box.child + "/" + kCheckStates[i],
                            std::string("gui/editor/check_") + kCheckStates[i] + ".png", box.w, box.h, face,
                            face - 0x202020u, ""});
        }
    for (const Slider& slider : kSliders) {
        const std::string path = kPanel + slider.child + "/slidebar";
        rows.push_back({"Common", path + "/track", "gui/editor/slider_track.png", kSlideWidth, 14, 0x606060, 0x404040,
                        ""});
        rows.push_back({"Common", path + "/thumb", "gui/editor/slider_thumb.png", 8, 14, 0xF0F0F0, 0xA0A0A0, ""});
    }
    for (const Box& box : kLists) {
        const std::string bar = kPanel + box.child + "/scrollbar";
        // The track is as high as its list, 40 or 60, so each list has a file of its own. Adding 1
        // to the child skips its slash, which would otherwise split the name into a folder and a
        // file: "/levels" gives "scroll_track_levels.png".
        rows.push_back({"Common", bar + "/background", "gui/editor/scroll_track_" + std::string(box.child + 1) + ".png",
                        kScrollWidth, box.h, 0x505050, 0x303030, ""});
        // Thumbs and arrows do not depend on the list's height, so all lists share these files.
        for (const char* state : {"normal", "active", "selected"}) {
            rows.push_back({"Common", bar + "/thumb_" + state, std::string("gui/editor/scroll_thumb_") + state + ".png",
                            kScrollWidth, 12, 0xB0B0B0, 0x707070, ""});
            for (const char* arrow : {"up", "down"})
                rows.push_back({"Common", bar + "/buttons/" + arrow + "/" + state,
                                std::string("gui/editor/scroll_") + arrow + "_" + state + ".png", kScrollWidth,
                                kScrollWidth, 0x909090, 0x606060, ""});
        }
    }
    return rows;
}

// One id serves all push buttons through their type, and the check buttons have none. That makes 1
// + 6 + 5 + 2 × 11 = 34 ids.
std::vector<std::string> editor_font_ids()
{
    std::vector<std::string> ids = {"menu/buttons/editor/font"};
    for (const Box& box : kEdits)
        ids.push_back(kPanel + box.child + "/font");
    for (const Box& box : kLists)
        ids.push_back(kPanel + box.child + "/font");
    for (const Slider& slider : kSliders) {
        ids.push_back(kPanel + slider.child + "/edit/font");
        ids.push_back(kPanel + slider.child + "/label/font");
    }
    return ids;
}

// Finds the button by name, so the probe follows it when the table changes. With the panel at
// 580,0 and the button at 8,508 the probe starts at 588,508.
std::string editor_probes()
{
    for (const Button& button : kButtons) {
        // Made a std::string first, because == on two char pointers compares addresses and not
        // text.
        if (std::string(button.child) == "/save")
            return probe_line(kPanel + button.child, kPanelX + button.x, kPanelY + button.y, kButtonWidth,
                              kButtonHeight, 0xFF000000);
    }
    // Reached once "/save" is renamed or removed: the exception makes that plain, where an empty
    // result could pass unnoticed.
    throw std::runtime_error("probes: the panel has no /save button");
}

} // namespace demo
