#pragma once
// The game's data folder and the two small files that name the build's
// publisher and language. The data folder is fixed once at start from the
// configuration ("data/@path") and every content name is taken below it:
//
//     nelvo::brannoc::set_data_folder("Data/");   // kept as "data/"
//     nelvo::brannoc::data_path("skin_en.xml");    // "data/skin_en.xml"
#include <string>
#include <string_view>

namespace nelvo::brannoc {

// In place: '\' becomes '/', ASCII letters are lowered (other bytes stay, so
// UTF-8 names are kept), a final '/' is added and "x/.." pairs are resolved
// from the left, never into a drive root. A text starting with '.' is first
// put behind the current folder. An empty text stays empty; one that resolves
// to nothing becomes ".".
void normalize_folder(std::string& folder);
// The same with current_folder standing for the current folder.
void normalize_folder(std::string& folder, std::string_view current_folder);

const std::string& data_folder();
// Stores folder normalised.
void set_data_folder(const std::string& folder);
// The data folder followed by name.
std::string data_path(const std::string& name);

// The value at key of the XML file, when the file loads, holds the key and
// the value is one path component; otherwise the empty text, with a warning
// naming the file and the value when the value was refused.
std::string read_name_file(const std::string& file, const std::string& key);

// "path/@folder" of "Data/publisher.xml" and "language/@lang" of
// "Data/language_id.xml" in the program's folder. A found value is kept for
// the run; a missing one is looked for again on the next call.
const std::string& publisher_folder();
const std::string& language_id();
// Forgets the kept values (tests).
void reset_name_files_for_testing();

} // namespace nelvo::brannoc
