#include "logic/mission.h"

#include "logic/Game.h"
#include "logic/settings.h"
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
    if (!(stream.state() & nelvo::io::Stream::fail))
        m_state = static_cast<std::int32_t>(state);
}

void Mission::update()
{
    if (!auto_mission_complete.value() || !m_game)
        return;
    // Independent of completion: a complete mission still fails when the
    // last foul is spent.
    if (m_game->fouls() == 0)
        m_state = state_failed;
}

} // namespace nelvo::brannoc::logic
