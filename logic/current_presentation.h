#pragma once
// The presentation an object description shows now, the one the object
// drawer loads its picture by.
#include "logic/obj_data.h"

#include <string>

namespace nelvo::brannoc::logic {

// Static and compound descriptions have one presentation; an animated one
// shows its current state's. A dynamic description has no current one of
// its own (its object knows its state): that throws "NOT IMPLEMENTED".
const std::string& current_presentation(const ObjData& description);

} // namespace nelvo::brannoc::logic
