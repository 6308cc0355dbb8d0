// The crash reporter's work: the hand-over records, the stack names, the
// submit host setting, the upload form and the windows' rules.
#include "engine/crash/Reporter.h"
#include "platform/registry.h"
#include "support/env_guard.h"
#include "support/files.h"
#include "support/loopback_http_server.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <thread>

namespace reporter_test {

namespace {

using namespace Vivra::CrashHandler;
using testing_support::LoopbackHttpServer;

// Here the crash reporter is tested from the incoming bytes to the finished upload. Records
// written to a pipe are parsed into a ReporterInput, stack lines get their names, and the submit
// host is read from the settings. ReportFlow is then driven as its windows would drive it:
// SendReport leads from Error to Details, Continue to Progress, and repeated PollTransfer calls to
// Done or Failed. The tests that upload talk to a server on the loopback address, and the transfer
// must outlive the flow that uses it.
TEST(CrashReporter, ChannelRecordsRoundTripThroughAPipe)
{
    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    // A field record carries its name and value in one payload, parted by a zero byte: "level",
    // zero, "3". The length has to be passed along, as the text cannot be measured by its
    // terminator.
    const std::string field = std::string("level") + '\0' + "3";
    ASSERT_TRUE(WriteChannelRecord(fds[1], channel::kReport, "report\r\n", 8));
    ASSERT_TRUE(WriteChannelRecord(fds[1], channel::kApplication, "", 0));
    ASSERT_TRUE(WriteChannelRecord(fds[1], channel::kField, field.data(), field.size()));
    // A record of an unknown kind must be stepped over by its length, so the demo file and end
    // records after it are still read.
    ASSERT_TRUE(WriteChannelRecord(fds[1], 'z', "unknown", 7));
    ASSERT_TRUE(WriteChannelRecord(fds[1], channel::kDemoFile, "/d/demo.dmo", 11));
    ASSERT_TRUE(WriteChannelRecord(fds[1], channel::kEnd, "", 0));
    // The write end has to be closed before the loop below, or read would wait for more data
    // instead of returning 0. Writing everything first works because these few bytes fit in the
    // pipe's buffer.
    close(fds[1]);
    std::string bytes;
    char chunk[256];
    ssize_t got;
    while ((got = read(fds[0], chunk, sizeof chunk)) > 0)
        bytes.append(chunk, size_t(got));
    close(fds[0]);
    // A record starts with its kind and eight hexadecimal digits of length: 9 bytes, then 8 of
    // payload, makes 17.
    EXPECT_EQ("R00000008report\r\n", bytes.substr(0, 17));

    ReporterInput input;
    ASSERT_TRUE(ReadChannel(bytes, input));
    EXPECT_EQ("report\r\n", input.report);
    EXPECT_TRUE(input.application);
    EXPECT_EQ("3", input.fields.at("level"));
    EXPECT_EQ("/d/demo.dmo", input.demoFile);
    EXPECT_TRUE(input.complete);

    // Cut inside a record, a length past the end, a bad digit: what came
    // before stays.
    for (const std::string& broken : {bytes.substr(0, 20), std::string("R000000ffshort"), std::string("R0000000Xx")}) {
        // A new input for each broken text, so nothing carries over. The cut at 20 bytes falls
        // three bytes into the second record's header; "000000ff" promises 255 bytes where 5
        // follow.
        ReporterInput partial;
        EXPECT_FALSE(ReadChannel(broken, partial)) << broken;
        EXPECT_FALSE(partial.complete);
    }
}

TEST(CrashReporter, StackLinesGetTheirSymbolNames)
{
    // The same logical address form also appears in the heading, which must stay as it is; only
    // the lines of the stack block may be extended.
    const std::string report = "Exception: x\r\nModule: game\r\nLogical Address: 0001:00000010\r\n\r\n"
                               "00401000  00000000  0001:00000010 game\r\n"
                               "00402000  00000000  0001:00000020 game\r\n"
                               "00403000  00000000  0002:00000030 libc.so.6\r\n"
                               "\r\nRAX:0\r\n";
    // The first name is mangled and comes out as Vivra::Run(), the third is plain and is copied.
    // The second has an offset but no name, so its stack line gains nothing.
    const std::string symbols = "/g/game(_ZN5Vivra3RunEv+0x1a) [0x401000]\n"
                                "/g/game(+0x20) [0x402000]\n"
                                "/lib/libc.so.6(__libc_start_main+0x85) [0x403000]\n";
    EXPECT_EQ("Exception: x\r\nModule: game\r\nLogical Address: 0001:00000010\r\n\r\n"
              "00401000  00000000  0001:00000010 game Vivra::Run()+0x1a\r\n"
              "00402000  00000000  0001:00000020 game\r\n"
              "00403000  00000000  0002:00000030 libc.so.6 __libc_start_main+0x85\r\n"
              "\r\nRAX:0\r\n",
              AnnotateStack(report, symbols));
    // Fewer symbol lines than frames, or none: the rest stays.
    EXPECT_EQ(report, AnnotateStack(report, ""));
    // A report without a stack block comes back unchanged even though symbols are at hand.
    EXPECT_EQ("no stack", AnnotateStack("no stack", symbols));
}

TEST(CrashReporter, SubmitHostComesFromTheApplicationsKey)
{
    testing_support::TempDir dir;
    testing_support::EnvGuard env;
    // The variable must point to the temporary folder before the first read, so that neither the
    // reads nor the key written below depend on the user's own settings. The guard keeps the
    // change within this test.
    env.set("XDG_CONFIG_HOME", dir.path());
    // A missing key and an empty key name both give an empty host, not an error.
    EXPECT_EQ("", ReadSubmitHost("Company\\Game"));
    EXPECT_EQ("", ReadSubmitHost(""));
    platform::HKEY key = nullptr;
    ASSERT_EQ(platform::ERROR_SUCCESS, platform::RegCreateKeyEx(platform::HKEY_CURRENT_USER, "SOFTWARE\\Company\\Game", 0,
                                                                nullptr, 0, platform::KEY_WRITE, nullptr, &key,
                                                                nullptr));
    // An array rather than a pointer, so sizeof counts the terminating zero that REG_SZ data
    // includes. The host read back must not contain it.
    const char host[] = "reports.example.org:8443";
    ASSERT_EQ(platform::ERROR_SUCCESS, platform::RegSetValueEx(key, kSubmitHostValue, 0, platform::REG_SZ,
                                                               reinterpret_cast<const platform::BYTE*>(host),
                                                               sizeof host));
    platform::RegCloseKey(key);
    EXPECT_EQ("reports.example.org:8443", ReadSubmitHost("Company\\Game"));
}

// Polls the flow as the progress window's 20 ms timer does.
void poll_until_settled(ReportFlow& flow)
{
    // After 20 seconds the loop gives up and returns, so a stuck upload shows as a failed stage
    // check in the caller rather than a test that never ends.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (flow.CurrentStage() == ReportFlow::Stage::Progress && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        flow.PollTransfer();
    }
}

// The least a flow needs to act for an application. Without an argument the demo path is empty,
// which means no demo is offered.
ReporterInput application_input(const std::string& demo = std::string())
{
    ReporterInput input;
    input.application = true;
    input.title = "Exception at 0001:00000010";
    input.product = "Game";
    input.version = "1.0";
    input.demoFile = demo;
    return input;
}

TEST(CrashReporter, WindowRulesWithoutAHostOrApplication)
{
    Vivra::HTTPTransfer transfer;
    struct Case {
        const char* name;
        bool application;
        const char* host;
        bool canSend;
    };
    const Case cases[] = {
        {"no host", true, "", false},
        {"host with a path", true, "example.org/x", false},
        {"port out of range", true, "example.org:70000", false},
        {"header in the host", true, "example.org\r\nX: 1", false},
        {"usable host", true, "example.org:8443", true},
    };
    // One transfer serves all cases, as none of them gets as far as Continue and so nothing is
    // started on it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReporterInput input = application_input();
        input.application = c.application;
        ReportFlow flow(transfer, input, "report", c.host);
        EXPECT_EQ(c.canSend, flow.CanSend());
        // With an unusable host the call must leave the flow in Error; with a usable one it opens
        // Details. CanSend and SendReport therefore have to agree.
        flow.SendReport();
        EXPECT_EQ(c.canSend ? ReportFlow::Stage::Details : ReportFlow::Stage::Error, flow.CurrentStage());
    }
    // Without the application "Send Report" and "Continue" do nothing.
    ReporterInput alone;
    // The host is usable here, so the missing application is the only thing that can hold the
    // report back. CloseNow still ends the flow from Error.
    ReportFlow flow(transfer, alone, "report", "example.org");
    flow.SendReport();
    EXPECT_EQ(ReportFlow::Stage::Error, flow.CurrentStage());
    flow.CloseNow();
    EXPECT_EQ(ReportFlow::Stage::Done, flow.CurrentStage());
}

TEST(CrashReporterThreads, ContinuePostsTheFormWithTheCommentAndTheDemoOnlyWhenTicked)
{
    testing_support::TempDir dir;
    // Ten bytes with a zero in the middle: 4, 1 and 5. Both the size shown and the bytes posted
    // must count past the zero.
    testing_support::write_bytes(dir / "crashed.dmo", std::string("DEMO\0bytes", 10));
    for (bool tick : {false, true}) {
        SCOPED_TRACE(tick);
        // A new server for each pass, so the request it received belongs to this value of the tick
        // alone.
        LoopbackHttpServer server({{"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"}, 0, false});
        Vivra::HTTPTransfer transfer;
        const std::string host = "127.0.0.1:" + std::to_string(server.Port());
        ReportFlow flow(transfer, application_input(dir / "crashed.dmo"), "the report", host, "http");
        EXPECT_EQ(10, flow.DemoSize());
        flow.SendReport();
        // The escapes are UTF-8 bytes. They must arrive in the form unchanged, without being
        // escaped or converted.
        flow.Continue("it froze, then \xD0\xB2\xD1\x81\xD1\x91", tick);
        EXPECT_EQ(ReportFlow::Stage::Progress, flow.CurrentStage());
        poll_until_settled(flow);
        EXPECT_EQ(ReportFlow::Stage::Done, flow.CurrentStage());
        const std::string request = server.Received();
        EXPECT_EQ(0u, request.find("POST /vantor_error.php HTTP/1.1\r\n")) << request;
        EXPECT_NE(std::string::npos, request.find("\r\nHost: " + host + "\r\n"));
        EXPECT_NE(std::string::npos,
                  request.find("name=\"usertext\"\r\n\r\nit froze, then \xD0\xB2\xD1\x81\xD1\x91\r\n"));
        EXPECT_NE(std::string::npos, request.find("name=\"errortext\"\r\n\r\nthe report\r\n"));
        EXPECT_NE(std::string::npos, request.find("name=\"errortitle\"\r\n\r\nException at 0001:00000010\r\n"));
        // The array keeps the zero byte inside the demo, and sizeof less one drops only the
        // literal's own terminator. Searching for it as a C string would stop at "DEMO" and miss a
        // truncated upload.
        static const char demoPart[] =
            "filename=\"brisko.dmo\"\r\nContent-Type: application/octet-stream\r\n\r\nDEMO\0bytes\r\n";
        // Comparing with the tick checks both directions: the demo is sent when ticked and absent
        // when not.
        EXPECT_EQ(tick, request.find(std::string(demoPart, sizeof demoPart - 1)) != std::string::npos);
    }
}

TEST(CrashReporterThreads, AFailedUploadOffersRetryAndCancel)
{
    int port = 0;
    {
        // The server is started only to obtain a port, then stopped, so connecting to that port
        // fails quickly and without leaving the machine.
        LoopbackHttpServer gone({{}, 0, false, true});
        port = gone.Port();
        gone.Stop();
    }
    Vivra::HTTPTransfer transfer;
    ReportFlow flow(transfer, application_input(), "report", "127.0.0.1:" + std::to_string(port), "http");
    flow.SendReport();
    // 9000 characters are more than a comment may have, so the flow keeps only the first
    // kMaxUserText of them.
    flow.Continue(std::string(9000, 'x'), true);
    // No demo file: its box was never offered, so ticking it sends none.
    EXPECT_EQ(kMaxUserText, flow.UserText().size());
    poll_until_settled(flow);
    ASSERT_EQ(ReportFlow::Stage::Failed, flow.CurrentStage());
    // The failed transfer is already back to idle, which lets Retry start again on the same
    // object.
    EXPECT_EQ(Vivra::HTTPTransfer::kIdle, transfer.Status());
    flow.Retry();
    EXPECT_EQ(ReportFlow::Stage::Progress, flow.CurrentStage());
    poll_until_settled(flow);
    ASSERT_EQ(ReportFlow::Stage::Failed, flow.CurrentStage());
    // Cancel gives up on the report and leaves Failed for Done; Retry leads back to Progress
    // instead.
    flow.Cancel();
    EXPECT_EQ(ReportFlow::Stage::Done, flow.CurrentStage());
}

TEST(CrashReporterThreads, ProgressTextCyclesAndAbortEndsTheUpload)
{
    // The server is given no response to send, so the upload is still waiting when it is aborted
    // below.
    LoopbackHttpServer silent({{}, 0, true, false});
    Vivra::HTTPTransfer transfer;
    ReportFlow flow(transfer, application_input(), "report", "127.0.0.1:" + std::to_string(silent.Port()), "http");
    flow.SendReport();
    flow.Continue("", false);
    EXPECT_EQ("Please Wait", flow.ProgressText());
    for (int i = 0; i < 3; ++i)
        flow.SecondTick();
    EXPECT_EQ("Please Wait . . .", flow.ProgressText());
    // Three ticks gave three dots. Seven more make ten in all, a whole number of cycles, so the
    // text is bare again.
    for (int i = 0; i < 7; ++i)
        flow.SecondTick();
    EXPECT_EQ("Please Wait", flow.ProgressText());
    // The stage is polled afterwards because the abort is settled by PollTransfer. An upload ended
    // by the user goes to Done, not to Failed, so no retry is offered.
    flow.AbortUpload();
    poll_until_settled(flow);
    EXPECT_EQ(ReportFlow::Stage::Done, flow.CurrentStage());
    EXPECT_EQ(Vivra::HTTPTransfer::kUserAbort, transfer.Status());
}

TEST(CrashReporter, LargeDemosAreNotOffered)
{
    testing_support::TempDir dir;
    // A missing file, a folder and an empty path all give -1, the same answer as a demo that is
    // too large.
    EXPECT_EQ(-1, OfferableDemoSize(dir / "missing.dmo"));
    EXPECT_EQ(-1, OfferableDemoSize(dir.path()));
    EXPECT_EQ(-1, OfferableDemoSize(""));
    testing_support::write_bytes(dir / "big.dmo", "");
    // Growing an empty file with truncate gives it the size without writing the data. The cast
    // comes before the addition so the sum is made in off_t. One byte over the limit is refused;
    // exactly the limit is accepted.
    ASSERT_EQ(0, truncate((dir / "big.dmo").c_str(), off_t(kMaxDemoBytes) + 1));
    EXPECT_EQ(-1, OfferableDemoSize(dir / "big.dmo"));
    ASSERT_EQ(0, truncate((dir / "big.dmo").c_str(), off_t(kMaxDemoBytes)));
    EXPECT_EQ(int64_t(kMaxDemoBytes), OfferableDemoSize(dir / "big.dmo"));
}

} // namespace

} // namespace reporter_test
