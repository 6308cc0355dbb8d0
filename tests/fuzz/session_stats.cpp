// The session's statistics on arbitrary bytes: the input is read as the
// statistics file holds it (a version byte, the play-statistics record, then
// the records by name), with failures thrown and with them only flagged.
// Whatever was read is written; those bytes must read back and write again
// unchanged. No crash, no leak, no out-of-bounds access, no allocation
// beyond what the input holds.
#include "Core/profiles.h"
#include "Core/session.h"
#include "engine/util/Folders.h"
#include "fuzz_files.h"
#include "nelvo/io/membuf.h"
#include "nelvo/io/stream.h"
#include "support/levels_folder.h"

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using nelvo::brannoc::core::SingleSession;

SingleSession& session()
{
    static SingleSession* made = [] {
        const std::string& folder = fuzz_files::private_folder("session-stats-fuzz");
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
        Vivra::SetAppDataSubfolder("\\Varnholt\\Brannoc\\");
        static testing_support::LevelsFolder levels(testing_support::LevelsFolder::fixture());
        auto* profiles = new nelvo::brannoc::core::ProfilesList;
        profiles->open(folder + "/profiles.dat");
        return new SingleSession(profiles);
    }();
    return *made;
}

// Reads the bytes into the session; false when the stream threw.
bool read_stats(const char* data, std::size_t size, std::uint32_t mask)
{
    nelvo::io::MemBuf buffer;
    buffer.sputn(data, static_cast<std::streamsize>(size));
    nelvo::io::IStream in(&buffer, nullptr);
    in.set_exceptions(mask);
    try {
        session().load_stats(in);
    } catch (const nelvo::io::Failure&) {
        return false;
    }
    return true;
}

std::string written()
{
    nelvo::io::MemBuf buffer;
    {
        nelvo::io::OStream out(&buffer, nullptr);
        session().save_stats(out);
        if (out.state() & nelvo::io::Stream::fail)
            std::abort();
    }
    return buffer.str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    for (std::uint32_t mask : {std::uint32_t(nelvo::io::Stream::default_exceptions), 0u}) {
        read_stats(reinterpret_cast<const char*>(data), size, mask);
        const std::string bytes = written();
        if (!read_stats(bytes.data(), bytes.size(), nelvo::io::Stream::default_exceptions) || written() != bytes)
            std::abort();
    }
    return 0;
}
