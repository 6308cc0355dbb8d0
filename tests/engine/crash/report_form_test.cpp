// The report form: its bytes, its boundary and the fields it refuses.
#include "engine/crash/ReportForm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace report_form_test {

namespace {

using namespace Vivra::CrashHandler;

// These tests pin the bytes of the crash report upload. A sample form with fixed texts is built
// first, and each test changes only the parts it is about before handing the form to the body,
// request or boundary code. The boundary is passed in as an argument, so whole bodies can be
// compared byte for byte. The last test stands apart from the form and checks which host texts are
// accepted.
ReportForm sample_form()
{
    ReportForm form;
    form.product = "Brannoc";
    form.version = "1.0";
    form.userText = "it broke";
    form.errorTitle = "Exception at 0002:0000101A";
    form.errorText = "report";
    return form;
}

TEST(ReportForm, BytesForFixedInputs)
{
    ReportForm form = sample_form();
    // Extra fields come before the fixed ones in the body, so this one must lead even though it is
    // set last.
    form.fields["extra"] = "v";
    form.attachDemo = true;
    // The explicit length keeps the zero byte. A plain literal would end at "D", and the test
    // would no longer show that binary data passes through whole.
    form.demoBytes = std::string("D\0M", 3);
    const std::string b = "B";
    const std::string body =
        "--B\r\nContent-Disposition: form-data; name=\"extra\"\r\n\r\nv\r\n"
        "--B\r\nContent-Disposition: form-data; name=\"prod\"\r\n\r\nBrannoc\r\n"
        "--B\r\nContent-Disposition: form-data; name=\"version\"\r\n\r\n1.0\r\n"
        "--B\r\nContent-Disposition: form-data; name=\"usertext\"\r\n\r\nit broke\r\n"
        "--B\r\nContent-Disposition: form-data; name=\"errortitle\"\r\n\r\nException at 0002:0000101A\r\n"
        "--B\r\nContent-Disposition: form-data; name=\"errortext\"\r\n\r\nreport\r\n"
        "--B\r\nContent-Disposition: form-data; name=\"demofile\"; filename=\"brisko.dmo\"\r\n"
        "Content-Type: application/octet-stream\r\n\r\n" +
        std::string("D\0M", 3) +
        "\r\n"
        "--B--\r\n";
    EXPECT_EQ(body, BuildFormBody(form, b));
    EXPECT_EQ("POST /vantor_error.php HTTP/1.1\r\n"
              "Content-Type: multipart/form-data; boundary=B\r\n"
              "User-Agent: Mozilla/4.0 (compatible; brisko)\r\n"
              "Host: reports.example.org\r\n"
              "Content-Length: " +
                  std::to_string(body.size()) +
                  "\r\n"
                  "Connection: close\r\n"
                  "\r\n" +
                  body,
              BuildReportRequest(form, "reports.example.org", b));
}

TEST(ReportForm, DemoGoesOnlyWhenTickedAndUnsafeNamesAreDropped)
{
    ReportForm form = sample_form();
    // The bytes are present but attachDemo is left as it was, so the flag alone decides whether
    // the demo part is written.
    form.demoBytes = "keystrokes";
    // A quote or a line break in a name could end the quoted name or the header line early, so
    // such a field is left out with its value.
    form.fields["a\"b"] = "injected";
    form.fields["line\r\nX"] = "injected";
    form.fields["ok"] = "kept";
    const std::string body = BuildFormBody(form, "B");
    EXPECT_EQ(std::string::npos, body.find("demofile"));
    EXPECT_EQ(std::string::npos, body.find("injected"));
    EXPECT_NE(std::string::npos, body.find("name=\"ok\"\r\n\r\nkept"));
}

TEST(ReportForm, BoundariesDifferAndAvoidTheParts)
{
    const std::string first = MakeBoundary();
    const std::string second = MakeBoundary();
    EXPECT_NE(first, second);
    // 27 dashes and 32 hexadecimal digits make 59 characters.
    ASSERT_EQ(59u, first.size());
    EXPECT_EQ(std::string(27, '-'), first.substr(0, 27));
    EXPECT_EQ(std::string::npos, first.find_first_not_of("0123456789abcdef", 27));

    ReportForm form = sample_form();
    // The first offer occurs in the user text and must be refused; the second does not and is
    // taken. The list holds only two, so a third request would read past its end.
    std::vector<std::string> offers = {"--it broke", "-clean-"};
    form.userText = "text --it broke";
    size_t next = 0;
    EXPECT_EQ("-clean-", ChooseBoundary(form, [&] { return offers[next++]; }));
}

TEST(ReportForm, SubmitHostRule)
{
    // Ports run from 1 to 65535, so the lists hold 1 and 65535 as good and 0 and 65536 as bad.
    for (const char* good : {"reports.example.org", "127.0.0.1:8443", "host-1:1", "h:65535"})
        EXPECT_TRUE(IsValidSubmitHost(good)) << good;
    for (const char* bad : {"", "h:0", "h:65536", "h\r\nX-Evil: 1", "h/path", "user@h", "h h", "h:port"})
        EXPECT_FALSE(IsValidSubmitHost(bad)) << bad;
}

} // namespace

} // namespace report_form_test
