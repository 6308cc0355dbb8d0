#pragma once
// The seven named entities the engine understands in XML text and elsewhere.
#include <string>
#include <string_view>

namespace Vivra {

// Copies text, replacing each "&name;" by its character: lt '<', amp '&',
// gt '>', quot '"', apos '\'', nbsp ' ' and cr (a line feed). An unknown
// name gives '&' alone (the name and ';' are dropped); a '&' with no ';'
// anywhere after it is copied as it is. No numeric references.
std::u16string DecodeXmlEntities(std::u16string_view text);

} // namespace Vivra
