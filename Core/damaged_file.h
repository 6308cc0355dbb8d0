#pragma once
// What becomes of a save file that could not be read whole: the game goes on
// with what was read, and will write the file again, so the file as it was
// is first copied aside where the player (or support) can still get at it.
// A file that cannot be copied aside is not written over.
//
//     catch (const std::exception& error) {
//         m_damage.keep(path, error.what(), profiles_log_error);
//     }
//     ...
//     if (!m_damage.may_write_over(path, profiles_log_error))
//         return;  // the damaged file stays as it is
#include "nelvo/log.h"

#include <string>

namespace nelvo::brannoc::core {

// One save file between its load and its saves.
class DamagedFileGuard {
public:
    // After a load that did not take the whole file: copies it aside
    // (nelvo::brisko::keep_damaged_copy) with the reason.
    void keep(const std::string& path, const std::string& reason, nelvo::Logger& log);
    // Before a save: whether the file may be written over. Only a damaged
    // file whose copy could not be made may not; the copy is tried again
    // here, and a refusal is logged.
    bool may_write_over(const std::string& path, nelvo::Logger& log);

private:
    bool m_unkept = false;
    std::string m_reason;
};

} // namespace nelvo::brannoc::core
