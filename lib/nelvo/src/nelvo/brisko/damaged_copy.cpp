/*
 * Copies the file aside under its own path plus ".damaged" and logs one line for either outcome,
 * so the return value alone tells the caller whether writing over it is allowed.
 */
#include "nelvo/brisko/damaged_copy.h"

#include "nelvo/file_replacement.h"

#include <cerrno>
#include <cstring>
#include <ostream>

namespace nelvo::brisko {

bool keep_damaged_copy(const std::string& path, Logger& log, const std::string& reason, const char* what,
                       const char* outcome)
{
    const std::string copy = path + ".damaged";
    const std::string why = reason.empty() ? std::string() : " (" + reason + ")";
    if (!copy_file_replacing(path, copy)) {
        // Read before the log line is built, since the string and stream work may change errno.
        const int error = errno;
        log << what << "'" << path << "' could not be read whole" << why << " nor copied to '" << copy << "' ("
            << std::strerror(error) << "); it is not written over" << std::endl;
        return false;
    }
    log << what << "'" << path << "' could not be read whole" << why << "; it is kept as '" << copy << "'"
        << (outcome ? std::string(", and ") + outcome : std::string()) << std::endl;
    return true;
}

} // namespace nelvo::brisko
