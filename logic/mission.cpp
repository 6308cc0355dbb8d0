#include "logic/mission.h"

#include "logic/Game.h"
#include "logic/settings.h"
#include "logic/tasks_list.h"
#include "nelvo/io/factory.h"
#include "nelvo/io/stream.h"

namespace nelvo::brannoc::logic {

namespace {

nelvo::Factory<Mission> mission_factory;

} // namespace

void Mission::write(nelvo::io::OStream& stream) const
{
    stream << std::uint8_t(0);
    stream.write_u32(static_cast<std::uint32_t>(m_state));
}

void Mission::read(nelvo::io::IStream& stream)
{
    std::uint8_t version = 0;
    stream >> version;
    m_game = nullptr;
    std::uint32_t state = 0;
    stream.read_u32(state);
    if (!stream.failed())
        m_state = static_cast<std::int32_t>(state);
}

void Mission::update()
{
    if (!auto_mission_complete.value() || !m_game)
        return;
    // Every task found and the necessary action, if any, done. A game that
    // has no tasks list yet has nothing to complete.
    if (const auto& list = m_game->tasks_list()) {
        if (list->remaining_count() == 0 && list->necessary_action().empty())
            m_state = state_complete;
    }
    // Independent of completion: a complete mission still fails when the
    // last foul is spent.
    if (m_game->fouls() == 0)
        m_state = state_failed;
}

} // namespace nelvo::brannoc::logic
