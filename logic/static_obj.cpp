/*
 * Supplies the presentation and placements of a static object and its part of the save record.
 * placements_or_current never answers an empty list, because it falls back on the one current
 * placement.
 */
#include "logic/static_obj.h"

#include "logic/obj_data.h"
#include "nelvo/io/factory.h"
#include "nelvo/io/stream.h"

#include <cstdint>

namespace nelvo::brannoc::logic {

namespace {

nelvo::Factory<StaticObj> static_obj_factory;

} // namespace

std::vector<AnimationKey> placements_or_current(const MaterialObj& obj)
{
    if (!obj.placements().empty())
        return obj.placements();
    return {obj.placement()};
}

void StaticObj::write(nelvo::io::OStream& stream) const
{
    MaterialObj::write(stream);
    stream << std::uint8_t(0);
}

void StaticObj::read(nelvo::io::IStream& stream)
{
    MaterialObj::read(stream);
    std::uint8_t version = 0;
    stream >> version;
}

std::string StaticObj::current_presentation() const
{
    // A missing description and one of another kind both give null here.
    const auto* data = dynamic_cast<const StaticObjData*>(obj_data());
    return data ? data->presentation : std::string();
}

std::vector<AnimationKey> StaticObj::all_placements() const
{
    return placements_or_current(*this);
}

} // namespace nelvo::brannoc::logic
