/*
 * Builds the multipart POST request that carries a crash report. The caller fills a ReportForm,
 * has ChooseBoundary find a separator that occurs in none of its contents, and passes both to
 * BuildReportRequest, which wraps the result of BuildFormBody in HTTP headers. The form must not
 * change between choosing the boundary and building the body.
 */
#include "engine/crash/ReportForm.h"

#include "platform/browser.h"
#include "platform/debug.h"

#include <random>

namespace Vivra {
namespace CrashHandler {

namespace {

// The value goes in raw and the name unescaped, so this relies on the boundary check and on
// IsSafeFieldName having been made before.
void add_part(std::string& body, const std::string& boundary, const std::string& name, const std::string& value)
{
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n" + "\r\n" + value +
            "\r\n";
}

bool holds(const std::string& text, const std::string& boundary)
{
    return text.find(boundary) != std::string::npos;
}

} // namespace

std::string MakeBoundary()
{
    static const char digits[] = "0123456789abcdef";
    std::random_device source;
    std::string boundary(27, '-');
    for (int i = 0; i < 16; ++i) {
        // One byte gives two digits, high half first: 0x3F becomes "3f".
        unsigned byte = source() & 0xFF;
        boundary += digits[byte >> 4];
        boundary += digits[byte & 0xF];
    }
    return boundary;
}

std::string ChooseBoundary(const ReportForm& form, const std::function<std::string()>& make)
{
    // Ends only when make returns a text found in no part, so a make that keeps returning the same
    // clashing text would loop forever. The demo's bytes count only if they are to be sent.
    for (;;) {
        std::string boundary = make();
        bool clash = holds(form.product, boundary) || holds(form.version, boundary) ||
                     holds(form.userText, boundary) || holds(form.errorTitle, boundary) ||
                     holds(form.errorText, boundary) || (form.attachDemo && holds(form.demoBytes, boundary));
        for (const auto& field : form.fields)
            clash = clash || holds(field.first, boundary) || holds(field.second, boundary);
        if (!clash)
            return boundary;
    }
}

bool IsSafeFieldName(const std::string& name)
{
    for (char c : name) {
        // Where char is signed, bytes from 0x80 up would be negative and fail the test below,
        // which would reject UTF-8 names.
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || u < 0x20 || u == 0x7F)
            return false;
    }
    return true;
}

bool IsValidSubmitHost(const std::string& host)
{
    // A slash would start the URL's path and an "@" would turn the text before it into user
    // information; the remaining checks are left to the platform's URL test. The scheme here
    // serves that test only.
    return !host.empty() && host.find('/') == std::string::npos && host.find('@') == std::string::npos &&
           platform::IsLaunchableUrl("https://" + host + "/");
}

std::string BuildFormBody(const ReportForm& form, const std::string& boundary)
{
    std::string body;
    for (const auto& field : form.fields) {
        if (!IsSafeFieldName(field.first)) {
            platform::OutputDebugStringA("Crash report: a field with an unsafe name was left out\n");
            continue;
        }
        add_part(body, boundary, field.first, field.second);
    }
    add_part(body, boundary, "prod", form.product);
    add_part(body, boundary, "version", form.version);
    add_part(body, boundary, "usertext", form.userText);
    add_part(body, boundary, "errortitle", form.errorTitle);
    add_part(body, boundary, "errortext", form.errorText);
    if (form.attachDemo) {
        body += "--" + boundary +
                "\r\nContent-Disposition: form-data; name=\"demofile\"; filename=\"brisko.dmo\"\r\n"
                "Content-Type: application/octet-stream\r\n\r\n" +
                form.demoBytes + "\r\n";
    }
    // The closing delimiter differs from the others by its two trailing hyphens.
    body += "--" + boundary + "--\r\n";
    return body;
}

std::string BuildReportRequest(const ReportForm& form, const std::string& host, const std::string& boundary)
{
    // Built first because Content-Length needs its size in bytes. The boundary in the header lacks
    // the two hyphens that precede it in the body.
    const std::string body = BuildFormBody(form, boundary);
    return "POST /vantor_error.php HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=" + boundary +
           "\r\nUser-Agent: Mozilla/4.0 (compatible; brisko)\r\n" + "Host: " + host + "\r\n" +
           "Content-Length: " + std::to_string(body.size()) + "\r\n" + "Connection: close\r\n" + "\r\n" + body;
}

} // namespace CrashHandler
} // namespace Vivra
