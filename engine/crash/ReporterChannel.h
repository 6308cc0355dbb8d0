#pragma once
// What the crashing process hands the crash reporter through its pipe:
// records of a tag byte, eight hex digits of length and the bytes. The
// writer runs inside the signal handler; the reader in the reporter.
#include <cstddef>
#include <map>
#include <string>

namespace Vivra {
namespace CrashHandler {

namespace channel {
constexpr char kReport = 'R';        // steps 2 to 7, as the handler wrote them
constexpr char kTitle = 'T';
constexpr char kFolder = 'O';        // where "crash.txt" lies
constexpr char kApplication = 'A';   // an application object exists
constexpr char kProduct = 'P';
constexpr char kVersion = 'V';
constexpr char kDescription = 'D';   // the text the application adds
constexpr char kRegistryKey = 'K';
constexpr char kField = 'F';         // name, a NUL byte, value
constexpr char kDemoFile = 'M';
constexpr char kEnd = 'E';           // the application's part is complete
} // namespace channel

// Writes one record. Async-signal-safe; false when the pipe is gone.
bool WriteChannelRecord(int fd, char tag, const char* data, size_t size);

// Everything the reporter learns about the crash.
struct ReporterInput {
    std::string report;
    std::string title;
    std::string folder;
    // backtrace_symbols_fd's lines, one per stack line of the report.
    std::string symbols;
    bool application = false;
    std::string product;
    std::string version;
    std::string description;
    std::string registryKey;
    std::map<std::string, std::string> fields;
    std::string demoFile;
    bool complete = false;
};

// Reads the records of bytes into input; unknown tags are skipped. False
// when the bytes end inside a record (what came before is kept).
bool ReadChannel(const std::string& bytes, ReporterInput& input);

} // namespace CrashHandler
} // namespace Vivra
