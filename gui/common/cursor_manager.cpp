/*
 * Shows the mouse cursor either as a picture from the skin or, while disabled, through the
 * engine's own cursor. Enabling loads a picture and hot spot for each named kind into m_cursors
 * and selects the pointer; set_cursor then points m_current at one of these entries. draw paints
 * that entry at the mouse, unless an engine control has asked for a cursor of its own.
 */
#include "gui/common/cursor_manager.h"

#include "engine/app/VivraAppBase.h"
#include "engine/graphics/Graphics.h"
#include "engine/images/Image.h"
#include "nelvo/brisko/config_value.h"
#include "nelvo/brisko/skin.h"
#include "nelvo/log.h"

#include <cstdint>

namespace nelvo::brannoc {

nelvo::brisko::ConfigValueReadOnly<bool> g_debug_cursor_pos("debug/@cursor_pos", false);

namespace {

// Indexed by kind, so the order must match the kinds' numbers. Each name also serves as the
// picture's file name and the skin node.
const char* const kind_names[CursorManager::kind_count] = {
    "pointer", "candle", "match", "lock_open", "lock", "magnify", "attach",
    "turn_on", "turn_off", "ghost_inside", "ghost_outside", "hand", "dragging",
};

// The engine's numbers: the arrow, the hand, the dragging hand, no cursor.
constexpr int engine_arrow = 0;
constexpr int engine_hand = 1;
constexpr int engine_dragging = 2;
constexpr int engine_none = 11;

} // namespace

// A kind out of range gives an empty name, which load_all never stores, so entry finds nothing for
// it.
const char* CursorManager::kind_name(int kind)
{
    return kind >= 0 && kind < kind_count ? kind_names[kind] : "";
}

// Several kinds share one engine cursor, so kind_from_engine_cursor cannot undo this: lock becomes
// the hand and comes back as hand, ghost_outside comes back as pointer.
int CursorManager::engine_cursor_of(int kind)
{
    switch (kind) {
    case none:
        return engine_none;
    case pointer:
    case ghost_outside:
        return engine_arrow;
    case dragging:
        return engine_dragging;
    default:
        return engine_hand;
    }
}

int CursorManager::kind_from_engine_cursor(int engine_cursor)
{
    switch (engine_cursor) {
    case engine_hand:
        return hand;
    case engine_dragging:
        return dragging;
    case engine_none:
        return none;
    default:
        return pointer;
    }
}

void CursorManager::set_enabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    // Set before load_all, whose final set_cursor would otherwise go to the engine's cursor.
    // Disabling keeps the loaded pictures and only drops the selection.
    m_enabled = enabled;
    if (enabled)
        load_all();
    else
        m_current = nullptr;
}

void CursorManager::load_all()
{
    m_cursors.clear();
    // m_current points into an entry the map owned, so it must not outlive the clearing.
    m_current = nullptr;
    for (int kind = 0; kind < kind_count; ++kind)
        load_cursor(kind_names[kind]);
    set_cursor(pointer);
}

void CursorManager::load_cursor(const std::string& name)
{
    auto data = std::make_shared<CursorData>();
    // Stored before the picture is loaded, so a kind whose picture fails still has an entry, one
    // without an image.
    m_cursors[name] = data;
    nelvo::brisko::Skin* skin = nelvo::brisko::skin();
    if (!skin)
        return;
    const std::string file = "data/gui/cursors/" + name;
    data->image = skin->image_file(file, false);
    if (!data->image) {
        // The kind then shows nothing at the mouse: with the pointer's
        // picture gone the player sees no pointer at all.
        nelvo::log_warning << "The cursor picture '" << file << "' cannot be loaded; that cursor shows nothing"
                           << std::endl;
        return;
    }
    const std::string path = "menu/cursors/" + name;
    // Without an offset in the skin the hot spot is the middle of one cel: (16, 12) for a cel of
    // 32 by 24.
    if (skin->value_exist(path, "offset"))
        data->hot_spot = skin->offset(path);
    else
        data->hot_spot = {data->image->CelWidth() / 2, data->image->CelHeight() / 2};
}

const CursorManager::CursorData* CursorManager::entry(const std::string& name) const
{
    const auto found = m_cursors.find(name);
    return found == m_cursors.end() ? nullptr : found->second.get();
}

// While disabled, only the engine's cursor changes and m_kind keeps its old value. A kind without
// an entry selects none.
void CursorManager::set_cursor(int kind)
{
    if (!m_enabled) {
        set_engine_cursor(engine_cursor_of(kind));
        return;
    }
    if (const CursorData* data = entry(kind_name(kind))) {
        m_kind = kind;
        m_current = data;
    } else {
        m_kind = none;
        m_current = nullptr;
    }
}

// Looks the entry up by m_kind, not m_current, so it ignores a cursor an engine control asked for.
std::shared_ptr<Vivra::Image> CursorManager::current_image() const
{
    const CursorData* data = entry(kind_name(m_kind));
    return data ? data->image : nullptr;
}

math::Point2<int> CursorManager::current_hot_spot() const
{
    const CursorData* data = entry(kind_name(m_kind));
    return data ? data->hot_spot : math::Point2<int>{};
}

void CursorManager::draw(Vivra::Graphics* g)
{
    if (!m_enabled || !g)
        return;
    const CursorData* data = m_current;
    // An engine control that asked for its own cursor (a button's hand, a
    // dragged slider) is shown by that cursor's picture.
    if (const int n = engine_cursor(); n != 0) {
        // 0 is the engine's arrow and leaves the selected kind in place, as does an engine cursor
        // whose kind has no entry.
        if (const CursorData* engine = entry(kind_name(kind_from_engine_cursor(n))))
            data = engine;
    }
    if (data && data->image) {
        // The hot spot comes from the skin: the difference is taken wide, and
        // a picture that would start beyond the int range is not drawn.
        const long long x = static_cast<long long>(m_position.x) - data->hot_spot.x;
        const long long y = static_cast<long long>(m_position.y) - data->hot_spot.y;
        // Only the first cel is drawn, even when the picture has more.
        Vivra::Image* image = data->image.get();
        if (x >= INT32_MIN && x <= INT32_MAX && y >= INT32_MIN && y <= INT32_MAX)
            g->DrawImage(image, static_cast<int>(x), static_cast<int>(y), image->CelRect(0));
    }
    if (g_debug_cursor_pos.value()) {
        // Drawing through a copy keeps the black colour out of the caller's graphics.
        Vivra::Graphics cross(*g);
        cross.SetColor(Vivra::Color(0, 0, 0));
        cross.DrawLine(m_position.x - 5, m_position.y, m_position.x + 5, m_position.y);
        cross.DrawLine(m_position.x, m_position.y - 5, m_position.x, m_position.y + 5);
    }
}

// Without an application this reports 0, the arrow, so draw keeps to the selected kind.
int CursorManager::engine_cursor() const
{
    return Vivra::gVivraApp ? Vivra::gVivraApp->GetCursorKind() : 0;
}

void CursorManager::set_engine_cursor(int engine_cursor)
{
    if (Vivra::gVivraApp)
        Vivra::gVivraApp->SetCursorKind(engine_cursor);
}

} // namespace nelvo::brannoc
