#pragma once
// The statistics file "saves/stats.dat" of the per-user folder: the
// session's game statistics between runs, as a raw stream (flags 13: no
// stream header, no length prefixes):
//
//     byte 0            0, the application's
//     byte 1 ...        the session's statistics (SingleSession::save_stats)
//
// It is written in one step: the new file replaces the old one only when
// everything went out, so a failure leaves the previous statistics.
#include <functional>
#include <string>

namespace nelvo::io {
class OStream;
}

namespace nelvo::brannoc {

namespace core {
class DamagedFileGuard;
class SingleSession;
}

// The flags of the file's stream.
inline constexpr unsigned stats_stream_flags = 13;

// Writes the leading byte and what save writes into path (folders made as
// needed), replacing the file at the end. Every failure is thrown; the old
// file then stays as it was and no temporary file is left.
void save_stats_file(const std::string& path, const std::function<void(nelvo::io::OStream&)>& save);

// Reads path into session when it exists. A damaged file is read as far as
// it goes and copied as it was to "<path>.damaged", with one line on the
// log, through damage when given (the writer asks it before writing over the
// file); a missing one changes nothing.
void load_stats_file(const std::string& path, core::SingleSession& session,
                     core::DamagedFileGuard* damage = nullptr);

} // namespace nelvo::brannoc
