#include "Core/damaged_file.h"

#include "nelvo/file_replacement.h"

#include <cerrno>
#include <cstring>
#include <ostream>

namespace nelvo::brannoc::core {

std::string damaged_file_name(const std::string& path)
{
    return path + ".damaged";
}

bool keep_damaged_file(const std::string& path, const std::string& reason, nelvo::Logger& log)
{
    const std::string copy = damaged_file_name(path);
    if (nelvo::copy_file_replacing(path, copy)) {
        log << "'" << path << "' could not be read whole (" << reason << "); it is kept as '" << copy
            << "', and what was read before the damage is used" << std::endl;
        return true;
    }
    const int error = errno;
    log << "'" << path << "' could not be read whole (" << reason << ") nor copied to '" << copy
        << "': " << std::strerror(error) << std::endl;
    return false;
}

} // namespace nelvo::brannoc::core
