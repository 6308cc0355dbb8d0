/*
 * Ties the dialog's controls to the options model in both directions. The constructor wires each
 * control to a handler; on_enabled copies the live values into the boxes and sliders, and an on_
 * handler for a box or slider writes its one value back and calls apply(). No pending copy of the
 * settings is kept here, so OK has nothing left to commit. The captions of the sliders and boxes
 * are drawn by hand in on_screen_control_draw, from skin nodes below the dialog's own node.
 */
#include "gui/shell/options_screen.h"

#include "gui/shell/credits_screen.h"
#include "gui/common/node_names.h"
#include "gui/session_controller.h"
#include "nelvo/brisko/app.h"
#include "nelvo/brisko/skin.h"
#include "nelvo/brisko/sounds.h"

#include "engine/font/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/widgets/Widget.h"

namespace nelvo::brannoc::gui {

namespace {

std::string options_node(const char* suffix)
{
    return std::string(node_options) + suffix;
}

} // namespace

OptionsScreen::OptionsScreen(ScreenSystem* system)
    : BasicModalScreen(system, node_options), m_ok(control(), options_node("/ok")),
      m_cancel(control(), options_node("/cancel")), m_credits(control(), options_node("/credits")),
      m_music(control()->widget(), options_node("/music")), m_sound(control()->widget(), options_node("/sound")),
      m_full_screen(control(), options_node("/full-screen")), m_acceleration(control(), options_node("/acceleration")),
      m_custom_cursors(control(), options_node("/custom-cursors")), m_wave(this)
{
    m_ok.set_action([this] { on_button(ButtonId::ok); });
    m_cancel.set_action([this] { on_button(ButtonId::cancel); });
    m_credits.set_action([this] { on_credits(); });
    m_full_screen.set_on_change([this](bool on) { on_full_screen(on); });
    m_acceleration.set_on_change([this](bool on) { on_acceleration(on); });
    m_custom_cursors.set_on_change([this](bool on) { on_custom_cursors(on); });
    m_music.set_on_change([this](std::int32_t percent) { on_music_volume(percent); });
    m_sound.set_on_change([this](std::int32_t percent) { on_sound_volume(percent); });
    // Escape still reports ButtonId::cancel through on_escape, so an owner has to handle that id
    // although the button is hidden.
    m_cancel.hide();
}

std::unique_ptr<OptionsScreen> OptionsScreen::create(ScreenSystem* system)
{
    return std::make_unique<OptionsScreen>(system);
}

OptionsScreen::~OptionsScreen() = default;

void OptionsScreen::on_enabled()
{
    BasicModalScreen::on_enabled();
    GameOptions& live = options();
    if (nelvo::brisko::is_full_screen_forced()) {
        // The box would offer a window the screen cannot hold; the engine
        // refuses it, so the box says what the player gets.
        m_full_screen.set_checked(true);
        m_full_screen.disable();
    } else {
        m_full_screen.set_checked(live.full_screen());
    }
    // Without 3D support the box is cleared and locked whatever live.acceleration() says, so a
    // stored "on" is not shown as if it were in force.
    if (!nelvo::brisko::is_3d_supported()) {
        m_acceleration.set_checked(false);
        m_acceleration.disable();
    } else {
        m_acceleration.set_checked(live.acceleration());
    }
    m_custom_cursors.set_checked(live.custom_cursors());
    m_music.set_value(live.music_volume());
    m_sound.set_value(live.sound_volume());
}

void OptionsScreen::on_full_screen(bool on)
{
    // The setter comes first: apply() takes no argument and can act only on what the model already
    // holds. The other handlers keep the same order.
    options().set_full_screen(on);
    options().apply();
}

void OptionsScreen::on_acceleration(bool on)
{
    options().set_acceleration(on);
    options().apply();
}

void OptionsScreen::on_custom_cursors(bool on)
{
    options().set_custom_cursors(on);
    options().apply();
}

void OptionsScreen::on_music_volume(std::int32_t percent)
{
    options().set_music_volume(percent);
    options().apply();
}

void OptionsScreen::on_sound_volume(std::int32_t percent)
{
    options().set_sound_volume(percent);
    // A drag can report many values in a row, and each would start the sample again. The volume
    // itself is applied in either case, also when no skin is loaded.
    if (!m_sound.dragging)
        if (const nelvo::brisko::Skin* skin = nelvo::brisko::skin())
            nelvo::brisko::play_sound(skin->string_value(options_node("/measuring-sound"), "path"), false);
    options().apply();
}

void OptionsScreen::on_credits()
{
    if (SessionControllerBase* controller = session_controller())
        controller->push_screen(std::make_shared<CreditsScreen>(screen_system()));
}

void OptionsScreen::on_screen_control_draw(Vivra::Graphics* g)
{
    BasicModalScreen::on_screen_control_draw(g);
    const nelvo::brisko::Skin* skin = nelvo::brisko::skin();
    // Leaves before the colour and font are touched, so this path has nothing to restore.
    if (!skin)
        return;
    const Vivra::Color saved = g->GetColor();
    Vivra::Font* const saved_font = g->GetFont();
    g->SetFont(skin->find_font(options_node("/volumes_titles/font")));
    // The text comes from the slider's own node, its place and colour from the title node below:
    // "/sound" gives the words, "/sound/title" the position.
    for (const char* volume : {"/sound", "/music"}) {
        const std::string title = options_node(volume) + "/title";
        const math::Point2<int> p = skin->position(title);
        g->SetColor(skin->color(title));
        g->DrawString(skin->text(options_node(volume)), p.x, p.y);
    }
    Vivra::Font* boxes_font = skin->find_font(options_node("/check_boxes_titles/font"));
    g->SetFont(boxes_font);
    g->SetColor(skin->color(options_node("/check_boxes_titles")));
    const int x = skin->int_value(options_node("/check_boxes_titles"), "x");
    const int font_height = boxes_font ? boxes_font->Height() : 0;
    // These keys name the titles and may differ from the nodes the boxes were built from:
    // "/acceleration_3d" here, "/acceleration" in the constructor.
    const std::pair<const char*, const nelvo::brisko::ImageCheckButton*> titles[] = {
        {"/full-screen", &m_full_screen}, {"/acceleration_3d", &m_acceleration}, {"/custom_cursors", &m_custom_cursors}};
    // All titles share x, while y follows the box: a box at y 200 and a font 18 high put the title
    // at 218. Without a font the height counts as 0.
    for (const auto& [key, box] : titles)
        g->DrawString(skin->text(options_node(key)), x, box->position().y + font_height);
    g->SetFont(saved_font);
    g->SetColor(saved);
}

} // namespace nelvo::brannoc::gui
