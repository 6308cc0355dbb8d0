/*
 * Ties a slide bar and an edit box to one number within a range. The thumb holds the value as a
 * fraction; moving it rewrites the text, and typing a number moves the thumb, after which the
 * owner's callback runs.
 */
#include "gui/editor/slidebar_with_edit.h"

#include "nelvo/codepage.h"

#include <locale>
#include <sstream>

namespace nelvo::brannoc::gui {

SlidebarWithEdit::SlidebarWithEdit(Vivra::WidgetContainer* parent, const std::string& skin_path)
    : m_slidebar(parent, skin_path + "/slidebar"), m_edit(parent, skin_path + "/edit")
{
    set_range(0.0f, 1.0f);
    set_value(0.0f);
    // The slide bar reports whole percent; the value is read from the thumb.
    m_slidebar.set_on_change([this](std::int32_t) { on_slider_changed(); });
    m_edit.set_on_change([this] { on_edit_changed(); });
}

void SlidebarWithEdit::set_range(float min, float max)
{
    // The thumb keeps its fraction, so value() changes with the range: halfway is 0.5 in 0 to 1
    // but 5 in 0 to 10.
    m_min = min;
    m_max = max;
}

float SlidebarWithEdit::value() const
{
    return static_cast<float>(double(m_min) + m_slidebar.fraction() * (double(m_max) - double(m_min)));
}

void SlidebarWithEdit::set_value(float v)
{
    show_number(v);
    move_thumb_to(v);
}

void SlidebarWithEdit::set_shown(bool shown)
{
    m_slidebar.SetShown(shown);
    m_edit.SetShown(shown);
}

void SlidebarWithEdit::on_slider_changed()
{
    show_number((double(m_max) - double(m_min)) * m_slidebar.fraction() + double(m_min));
    if (m_on_change)
        m_on_change();
}

void SlidebarWithEdit::on_edit_changed()
{
    std::istringstream in(nelvo::narrow(m_edit.text()));
    in.imbue(std::locale::classic());
    float typed = 0.0f;
    // Text that does not start with a number, such as a lone minus while typing, leaves the thumb
    // alone and reports nothing.
    if (!(in >> typed))
        return;
    move_thumb_to(typed);
    if (m_on_change)
        m_on_change();
}

void SlidebarWithEdit::show_number(double v)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << v;
    m_edit.set_text(nelvo::widen(out.str()));
}

void SlidebarWithEdit::move_thumb_to(double v)
{
    // An empty range would divide by zero, so the thumb is put in the middle instead.
    const double span = double(m_max) - double(m_min);
    // The slide bar clamps the fraction to its ends.
    m_slidebar.SetFraction(span == 0.0 ? 0.5 : (v - double(m_min)) / span);
}

} // namespace nelvo::brannoc::gui
