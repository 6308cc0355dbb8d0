#pragma once
// Decoding of the named character entities of XML text. The XML reader and
// the text utilities share this one table.
#include <cstddef>
#include <string>
#include <string_view>

namespace Vivra {

// Copies text, replacing each "&name;" by its character: lt, amp, gt, quot,
// apos, nbsp (a plain space) and cr (a line feed). An unknown name gives '&'
// alone; a '&' with no ';' after it is copied as it is. Numeric references
// are not decoded.
std::u16string DecodeXmlEntities(std::u16string_view text);

// The same decoding over the `length` units at `text`, written over them (the
// result is never longer); answers the decoded length.
std::size_t DecodeXmlEntitiesInPlace(char16_t* text, std::size_t length);

} // namespace Vivra
