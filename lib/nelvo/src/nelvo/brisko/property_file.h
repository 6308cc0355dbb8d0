#pragma once
// The layout property file: every set an element named after its path, every
// property an attribute, CR LF line ends and a "windows-1251" declaration,
// values written byte for byte in that code page.
//
//     <?xml version="1.0" encoding="windows-1251"?>
//
//     <menu>
//       <buttons>
//         <ok
//           position="10; 20"
//         />
//       </buttons>
//     </menu>
//
// A component "item.3" is written "item." and read back numbered by its place
// among the elements of that name. Files are written only in the per-user
// folder (PathManager::user_path) and replaced atomically; the previous file
// is kept as file + ".bak". A file shipped with the content is only read.
#include "nelvo/properties/property_manager.h"

#include <string>

namespace nelvo::brisko {

class BriskoPropertyManager : public properties::PropertyManager {
public:
    BriskoPropertyManager() = default;
    // Flushes.
    ~BriskoPropertyManager() override;

    // Reads the per-user copy of file when there is one, else file itself;
    // a file that cannot be read loads nothing, one broken halfway what
    // came before the break. A per-user copy that cannot be read whole is
    // copied to its name + ".damaged" (logged).
    void load(const std::string& file) override;
    // Replaces the per-user copy of file; failures leave the old file and
    // are logged as warnings. A damaged copy that could not be copied aside
    // is not written over.
    void save(const std::string& file) override;

    // Where save writes file: user_path of its part below the program's
    // folder, or of its last component when it lies elsewhere; empty while
    // there is no per-user product folder.
    static std::string user_file(const std::string& file);

    // Tests: make every save fail after the new bytes are written and before
    // the rename.
    static void fail_before_rename_for_testing(bool fail);

private:
    // The damaged per-user copy that could not be copied aside yet.
    std::string m_unkept_damage;
};

// The whole file text of a manager's sets. A set whose name has a component
// that would not read back as that element (empty, holding spaces, quotes or
// markup, or beginning with '!' or '?') is left out, with a warning.
std::string format_property_file(const properties::PropertyManager::Sets& sets);

} // namespace nelvo::brisko
