/*
 * Gives a level object its neutral defaults: clicks go unused and the hooks do nothing.
 */
#include "logic/obj.h"

#include "nelvo/io/stream.h"

#include <cstdint>

namespace nelvo::brannoc::logic {

void Obj::write(nelvo::io::OStream& stream) const
{
    stream << std::uint8_t(0);
}

void Obj::read(nelvo::io::IStream& stream)
{
    std::uint8_t version = 0;
    stream >> version;
    // The game pointer is not stored; attaching sets it again.
    m_game = nullptr;
}

bool Obj::on_click()
{
    return false;
}

void Obj::update(float)
{
}

void Obj::attached()
{
}

void Obj::detached()
{
}

void Obj::after_load()
{
}

} // namespace nelvo::brannoc::logic
