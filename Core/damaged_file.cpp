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

bool keep_damaged_file(const std::string& path, const std::string& reason, nelvo::Logger& log,
                       const char* outcome)
{
    const std::string copy = damaged_file_name(path);
    if (nelvo::copy_file_replacing(path, copy)) {
        log << "'" << path << "' could not be read whole (" << reason << "); it is kept as '" << copy << "', and "
            << outcome << std::endl;
        return true;
    }
    const int error = errno;
    log << "'" << path << "' could not be read whole (" << reason << ") nor copied to '" << copy
        << "': " << std::strerror(error) << std::endl;
    return false;
}

void DamagedFileGuard::keep(const std::string& path, const std::string& reason, nelvo::Logger& log)
{
    m_reason = reason;
    m_unkept = !keep_damaged_file(path, reason, log);
}

bool DamagedFileGuard::may_write_over(const std::string& path, nelvo::Logger& log)
{
    if (!m_unkept)
        return true;
    m_unkept = !keep_damaged_file(path, m_reason, log);
    if (m_unkept)
        log << "'" << path << "' is not written over while it cannot be kept aside" << std::endl;
    return !m_unkept;
}

} // namespace nelvo::brannoc::core
