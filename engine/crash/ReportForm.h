#pragma once
// The crash report's upload: a multipart form posted to the report server.
// Field names and the boundary are checked so that no text can end a part
// early or add a field, and the host cannot add a header.
#include <functional>
#include <map>
#include <string>

namespace Vivra {
namespace CrashHandler {

struct ReportForm {
    // The application's extra fields, sent first in name order.
    std::map<std::string, std::string> fields;
    std::string product;
    std::string version;
    std::string userText;
    std::string errorTitle;
    std::string errorText;
    // The demo file's bytes, sent only when the user ticked its box.
    bool attachDemo = false;
    std::string demoBytes;
};

// 27 hyphens and 32 hex digits of 16 random bytes.
std::string MakeBoundary();

// A boundary that no part's text holds: made again while one does.
std::string ChooseBoundary(const ReportForm& form, const std::function<std::string()>& make = MakeBoundary);

// Field names with a quote, CR, LF or another control character, which would
// break out of their header, are not sent (and are logged).
bool IsSafeFieldName(const std::string& name);

// Whether the setting names a host ("host" or "host:port") that may go into
// a URL and a "Host:" header.
bool IsValidSubmitHost(const std::string& host);

std::string BuildFormBody(const ReportForm& form, const std::string& boundary);

// The whole POST request for the host.
std::string BuildReportRequest(const ReportForm& form, const std::string& host, const std::string& boundary);

} // namespace CrashHandler
} // namespace Vivra
