#pragma once
// A level's companion (".dat", its places) written by the game's own writer,
// over the level as the game reads it.
#include "logic/place.h"

#include <cstdint>
#include <list>
#include <string>

namespace nelvo::brannoc::core {
class ObjsDataReader;
}

namespace demo {

class Output;

// The side of every object's picture, in pixels.
constexpr int32_t kObjectSide = 40;

// A place whose object is drawn at its picture's own size with its top-left
// at (x, y). A place's quad is what the game stretches a static object's
// picture over; left at the game's default (128 pixels square) it would
// draw each object over three times its size, spilling over the things it
// stands on and past the scene's edges.
nelvo::brannoc::logic::Place object_place(int32_t x, int32_t y, int32_t level);

// Points the descriptions' folders at the written content and reads every
// description into reader.
void read_written_descriptions(Output& out, nelvo::brannoc::core::ObjsDataReader& reader);

// Writes file + ".dat" (file below the output's folder, without ".xml")
// holding places.
void write_level_companion(Output& out, const std::string& file,
                           const std::list<nelvo::brannoc::logic::Place>& places,
                           nelvo::brannoc::core::ObjsDataReader& reader);

} // namespace demo
