#pragma once
// The program's command line as one text, the way the engine splits it: the
// program path in double quotes, then each argument after one space, an
// argument that holds a space wrapped in double quotes.
#include <string>
#include <vector>

namespace platform {

// The command line of this process, rebuilt from /proc/self/cmdline (or the
// text a test set).
std::string GetCommandLine();

// Joins arguments (the program path first) into one command line.
std::string BuildCommandLine(const std::vector<std::string>& arguments);

// Makes GetCommandLine answer text; null goes back to the process's own.
void SetCommandLineForTesting(const std::string* text);

} // namespace platform
