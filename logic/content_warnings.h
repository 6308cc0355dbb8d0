#pragma once
// Warnings about content the game reads and passes over without failing: a
// level without its places, a campaign without levels, a picture that is
// not there. The game goes on as it always did; the warning tells the
// content maker which file and what the game made of it.
#include <string>

namespace nelvo::brannoc::logic {

// Writes the text to the warning log the first time it is seen in this run:
// a level opened again, or a picture asked for every frame, says it once.
// Distinct texts are remembered up to a bound; past it every one is written.
void warn_content_once(const std::string& text);

// Forgets the texts written, so that a test sees its own warnings again.
void forget_content_warnings_for_testing();

} // namespace nelvo::brannoc::logic
