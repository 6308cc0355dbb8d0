#include "nelvo/brisko/mini_game.h"

namespace nelvo::brisko {

class MiniGameBase_Impl_ {
public:
    explicit MiniGameBase_Impl_(MiniGameBase* owner) : m_owner(owner) {}

    MiniGameBase* m_owner;
    // Summed in double: a float sum of frame steps drifts within an hour
    // and stops growing after about six days.
    double m_time = 0.0;
    std::int32_t m_pause_count = 0;
    std::int32_t m_cursor_request = 0;
};

MiniGameBase::MiniGameBase() : m_impl(std::make_unique<MiniGameBase_Impl_>(this)) {}

MiniGameBase::~MiniGameBase() = default;

void MiniGameBase::pause() { ++m_impl->m_pause_count; }

void MiniGameBase::resume() { --m_impl->m_pause_count; }

bool MiniGameBase::is_paused() const { return m_impl->m_pause_count > 0; }

float MiniGameBase::time() const { return static_cast<float>(m_impl->m_time); }

void MiniGameBase::set_cursor(std::int32_t code) { m_impl->m_cursor_request = code; }

std::int32_t MiniGameBase::cursor_request() const { return m_impl->m_cursor_request; }

void MiniGameBase::step(float dt)
{
    if (is_paused())
        return;
    m_impl->m_time += dt;
    m_impl->m_cursor_request = 0;
    on_update(dt);
}

} // namespace nelvo::brisko
