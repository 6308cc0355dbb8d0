#include "tools/make_demo_content/tutor_content.h"

namespace demo {

std::vector<SkinRow> tutor_skin_rows()
{
    const std::string pointer = "menu/tutor/tooltip_with_pointer";
    return {
        // Every lesson may show several tooltips at once, each with its button.
        {"menu/tutor/tooltip/ok", {{"type", "small"}, {"text_path", "ok"}, {"multi_instances", "true"}}},
        {pointer, {{"position", "0,0"}, {"dimensions", "200,60"}}},
        {pointer + "/border", {{"left", "8"}, {"top", "8"}, {"right", "8"}, {"bottom", "8"}}},
        {pointer + "/padding", {{"left", "12"}, {"top", "10"}, {"right", "12"}, {"bottom", "10"}}},
        {pointer + "/text", {{"color", "30,20,10"}}},
        {pointer + "/font", {{"id", "menu/fonts/body"}}},
        {"menu/empty_screen", {{"position", "0,0"}, {"dimensions", "800,600"}}},
    };
}

std::vector<PictureRow> tutor_picture_rows()
{
    return {{"Common", "menu/tutor/tooltip_with_pointer", "gui/controls/tutor_tooltip_with_pointer.png", 64, 64,
             0xF0F0C0, 0xB0B070, ""}};
}

std::vector<SoundRow> tutor_sound_rows()
{
    return {{"", "sound/game/lesson.wav", {659.25, 880.0, 1046.5}, 0.08}};
}

} // namespace demo
