#include "engine/crash/reporter/ReporterWindows.h"

#include "platform/message_box.h"

namespace Vivra {
namespace CrashHandler {

int RunReporterWindows(ReportFlow& flow, const std::string& clipboardReport)
{
    if (flow.ApplicationPresent())
        platform::SetClipboardText(clipboardReport);
    platform::MessageBoxA(nullptr, flow.Report().c_str(), "Fatal Error!", platform::MB_OK);
    flow.CloseNow();
    return 0;
}

} // namespace CrashHandler
} // namespace Vivra
