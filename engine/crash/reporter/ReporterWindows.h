#pragma once
// The crash reporter's windows: "Fatal Error!" with the report, "Error
// Details" for a comment, "Submitting Report" while the upload runs. They
// drive the flow until it is done; the report is on the clipboard meanwhile.
#include "engine/crash/Reporter.h"

#include <string>

namespace Vivra {
namespace CrashHandler {

// Answers the reporter's exit code.
int RunReporterWindows(ReportFlow& flow, const std::string& clipboardReport);

} // namespace CrashHandler
} // namespace Vivra
