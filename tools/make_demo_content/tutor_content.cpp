#include "tools/make_demo_content/tutor_content.h"

namespace demo {

std::vector<SkinRow> tutor_skin_rows()
{
    const std::string pointer = "menu/tutor/tooltip_with_pointer";
    return {
        // Every lesson may show several tooltips at once, each with its button.
        {"menu/tutor/tooltip/ok", {{"type", "small"}, {"text_path", "ok"}, {"multi_instances", "true"}}},
        {pointer, {{"position", "0,0"}, {"dimensions", "200,60"}}},
        // The frame's tail hangs below the box in its bottom-right corner
        // piece (art/tooltip_with_pointer.svg), its tip on the target: the
        // right and bottom borders hold the whole tail, so the stretched
        // strips never cut it. The bottom padding clears the tail's 20 rows
        // too, which keeps the button inside the box, also once the engine
        // mirrors the frame top to bottom.
        {pointer + "/border", {{"left", "8"}, {"top", "8"}, {"right", "40"}, {"bottom", "28"}}},
        {pointer + "/padding", {{"left", "12"}, {"top", "10"}, {"right", "12"}, {"bottom", "30"}}},
        {pointer + "/text", {{"color", "30,20,10"}}},
        {pointer + "/font", {{"id", "menu/fonts/body"}}},
        {"menu/empty_screen", {{"position", "0,0"}, {"dimensions", "800,600"}}},
    };
}

std::vector<PictureRow> tutor_picture_rows()
{
    return {{"Common", "menu/tutor/tooltip_with_pointer", "gui/controls/tutor_tooltip_with_pointer.png", 64, 68,
             0xF0F0C0, 0xB0B070, "", 0xFF, "tooltip_with_pointer"}};
}

std::vector<SoundRow> tutor_sound_rows()
{
    return {{"", "sound/game/lesson.wav", {659.25, 880.0, 1046.5}, 0.08}};
}

} // namespace demo
