#pragma once
// Lists of integers in layout texts: "10; 20", "10,20".
#include <cstdint>
#include <string>
#include <vector>

namespace nelvo::brisko {

// Empties list, then reads a decimal integer (white space before it skipped)
// and appends it, then reads and drops one character that is not white
// space; again until a read fails. "10,20" and "10; 20" give 10 and 20; "10 20"
// gives 10 and 0, since the separator read takes the digit 2.
void parse_int_list(std::vector<std::int32_t>& list, const std::string& text);

} // namespace nelvo::brisko
