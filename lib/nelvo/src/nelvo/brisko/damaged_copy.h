#pragma once
// A file the program could not read whole is still the player's own: the
// program goes on with what it read and will write the file again, so the
// file as it was is first copied aside where the player (or support) can
// still get at it.
#include "nelvo/log.h"

#include <string>

namespace nelvo::brisko {

// Copies the file at path to path + ".damaged", replacing an older copy, and
// logs one line on log, begun by what (a kind of file, or nothing): "'<path>'
// could not be read whole (<reason>); it is kept as '<copy>'", followed by ",
// and " outcome when one is given; or, when no copy can be made, "'<path>'
// could not be read whole (<reason>) nor copied to '<copy>' (<why>); it is not
// written over". An empty reason leaves out its brackets. Answers whether the
// copy was made; the caller does not write over a file that was not kept.
bool keep_damaged_copy(const std::string& path, Logger& log, const std::string& reason = {}, const char* what = "",
                       const char* outcome = nullptr);

} // namespace nelvo::brisko
