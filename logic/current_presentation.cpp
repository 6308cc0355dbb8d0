/*
 * Finds, by the description's kind, the presentation its object shows, and returns it by
 * reference, so the description must outlive the result.
 */
#include "logic/current_presentation.h"

#include "nelvo/report.h"

namespace nelvo::brannoc::logic {

const std::string& current_presentation(const ObjData& description)
{
    switch (description.kind) {
    case ObjData::kind_static:
        // The cast is unchecked: kind must match the description's real type.
        return static_cast<const StaticObjData&>(description).presentation;
    case ObjData::kind_compound:
        return static_cast<const CompoundObjData&>(description).presentation;
    case ObjData::kind_animated:
        return description.main_presentation();
    default:
        nelvo::throw_exception("NOT IMPLEMENTED");
    }
}

} // namespace nelvo::brannoc::logic
