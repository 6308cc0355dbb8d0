/*
 * Writes and reads the session's statistics as one leading byte followed by whatever the session
 * streams. Both sides set the same stream flags before opening and handle the leading byte
 * themselves, so the two must change together. Saving lets exceptions out to the caller, while
 * loading turns standard exceptions into a damaged-file report.
 */
#include "gui/stats_file.h"

#include "Core/damaged_file.h"
#include "Core/session.h"
#include "nelvo/file.h"
#include "nelvo/folders.h"
#include "nelvo/io/fstream.h"
#include "nelvo/log.h"

#include <cstdint>
#include <exception>

namespace nelvo::brannoc {

void save_stats_file(const std::string& path, const std::function<void(nelvo::io::OStream&)>& save)
{
    nelvo::io::OFStream out;
    out.set_flags(stats_stream_flags);
    out.open_with_dirs(path.c_str(), nelvo::mode_out | nelvo::mode_truncate, nelvo::io::Stream::default_exceptions);
    if (out.good()) {
        const std::uint8_t zero = 0;
        out.write_raw(&zero, 1);
    } else if (!out.rdbuf()) {
        out.set_failure();
    }
    save(out);
    // Closed here and not left to the destructor, so that a failure in this last step can reach
    // the caller.
    out.close();
}

void load_stats_file(const std::string& path, core::SingleSession& session, core::DamagedFileGuard* damage)
{
    if (!nelvo::file_exists(path))
        return;
    try {
        nelvo::io::IFStream in;
        in.set_flags(stats_stream_flags);
        in.open(path.c_str(), nelvo::mode_in, nelvo::io::Stream::default_exceptions);
        std::uint8_t ignored = 0;
        // The value is not checked; the read only moves the stream on to the session's part.
        in.read(&ignored, 1);
        session.load_stats(in);
    } catch (const std::exception& error) {
        // The session keeps what was read, and the file is written again at
        // exit.
        core::DamagedFileGuard own;
        (damage ? *damage : own).keep(path, error.what(), nelvo::log_error);
    }
}

} // namespace nelvo::brannoc
