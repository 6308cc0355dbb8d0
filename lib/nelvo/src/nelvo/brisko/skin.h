#pragma once
// The skin: the toolkit's layout and text database, and the module settings
// the game sets before it creates the skins.
//
//     nelvo::brisko::set_skin_texts_file("data/en.xml");
//     ...
//     holder.load_texts(nelvo::brisko::skin_texts_file(), "menu/dialogs", holder);
#include <string>

namespace nelvo::brisko {

// The skin's texts file: an XML file of the visible texts, read by the main
// skin and by the quest texts. Empty until set. A null pointer sets it empty.
void set_skin_texts_file(const char* file);
const std::string& skin_texts_file();

} // namespace nelvo::brisko
