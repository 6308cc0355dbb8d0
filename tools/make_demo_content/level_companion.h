#pragma once
// A level's companion (".dat", its places) written by the game's own writer,
// over the level as the game reads it.
#include "logic/place.h"

#include <list>
#include <string>

namespace nelvo::brannoc::core {
class ObjsDataReader;
}

namespace demo {

class Output;

// Points the descriptions' folders at the written content and reads every
// description into reader.
void read_written_descriptions(Output& out, nelvo::brannoc::core::ObjsDataReader& reader);

// Writes file + ".dat" (file below the output's folder, without ".xml")
// holding places.
void write_level_companion(Output& out, const std::string& file,
                           const std::list<nelvo::brannoc::logic::Place>& places,
                           nelvo::brannoc::core::ObjsDataReader& reader);

} // namespace demo
