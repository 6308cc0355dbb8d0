/*
 * Copies a damaged save file aside when the damage is reported and holds the outcome in m_unkept,
 * which later decides whether a save may replace the file.
 */
#include "Core/damaged_file.h"

#include "nelvo/brisko/damaged_copy.h"

#include <ostream>

namespace nelvo::brannoc::core {

namespace {

bool keep_damaged_file(const std::string& path, const std::string& reason, nelvo::Logger& log)
{
    return nelvo::brisko::keep_damaged_copy(path, log, reason, "", "what was read before the damage is used");
}

} // namespace

void DamagedFileGuard::keep(const std::string& path, const std::string& reason, nelvo::Logger& log)
{
    m_reason = reason;
    m_unkept = !keep_damaged_file(path, reason, log);
}

bool DamagedFileGuard::may_write_over(const std::string& path, nelvo::Logger& log)
{
    // Either no damage was reported or the copy exists by now, so nothing needs another try.
    if (!m_unkept)
        return true;
    m_unkept = !keep_damaged_file(path, m_reason, log);
    if (m_unkept)
        log << "'" << path << "' is not written over while it cannot be kept aside" << std::endl;
    return !m_unkept;
}

} // namespace nelvo::brannoc::core
