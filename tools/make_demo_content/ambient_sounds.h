#pragma once
// The ambient sounds of two demo levels: for each, the list
// "data/sound/game/amb/<level>.xml" with one loop and one sound that comes
// back at random intervals, and the two sounds beside it.
namespace demo {

class Output;

void write_ambient_sounds(Output& out);

} // namespace demo
