// Message boxes through a recording sink and headless, the clipboard's code
// page, the quit-message hook and debug output.
#include "platform/debug.h"
#include "platform/message_box.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace message_box_test {

namespace {

using namespace platform;

// Sends stderr to a file for the life of the object.
class StderrCapture {
public:
    // The path comes from m_dir, so the file lies in a folder that belongs to this object alone,
    // and descriptor 2 points at that file once the constructor ends.
    StderrCapture() : m_path(m_dir / "stderr.txt")
    {
        // Whatever stdio still holds goes to the old stderr first, not into the capture.
        std::fflush(stderr);
        // The duplicate keeps the old stderr reachable after dup2 has overwritten descriptor 2.
        m_saved = dup(2);
        int fd = open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 2);
        close(fd);
    }
    ~StderrCapture() { restore(); }
    // Ends the capture before reading, so the file is complete. A second call returns the same
    // text, and later output goes to the old stderr.
    std::string text()
    {
        restore();
        std::ifstream in(m_path);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }

private:
    // Runs from text() and again from the destructor. A negative m_saved marks the work as done,
    // so the second run leaves descriptor 2 alone.
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        dup2(m_saved, 2);
        close(m_saved);
        m_saved = -1;
    }
    // Must stay declared before m_path, because members are initialised in declaration order and
    // the path is built from it.
    testing_support::TempDir m_dir;
    std::string m_path;
    int m_saved = -1;
};

// Records every box and answers from a script.
class RecordingSink {
public:
    explicit RecordingSink(std::vector<int> answers) : m_answers(std::move(answers))
    {
        // The lambda holds this, so the object must outlive its time as the sink. The destructor
        // puts the earlier sink back.
        m_previous = SetMessageBoxSink([this](const MessageBoxRequest& request) {
            m_seen.push_back(request);
            // Answers are used from the front; once the script has run out, a further box gets
            // IDOK.
            int answer = m_answers.empty() ? IDOK : m_answers.front();
            if (!m_answers.empty())
                m_answers.erase(m_answers.begin());
            return answer;
        });
    }
    ~RecordingSink() { SetMessageBoxSink(m_previous); }
    const std::vector<MessageBoxRequest>& seen() const { return m_seen; }

private:
    std::vector<int> m_answers;
    std::vector<MessageBoxRequest> m_seen;
    MessageBoxSink m_previous;
};

TEST(MessageBox, TheSinkSeesEveryBoxAndGivesTheScriptedAnswer)
{
    RecordingSink sink({IDNO, IDRETRY, IDCANCEL});
    EXPECT_EQ(MessageBoxW(nullptr, u"\u0422\u0435\u043a\u0441\u0442", u"Hardware Acceleration Confirmation",
                          MB_YESNO | MB_ICONQUESTION),
              IDNO);
    // windows-1251 "\xCF\xF0\xE8" is the Cyrillic "При".
    EXPECT_EQ(MessageBoxA(nullptr, "\xCF\xF0\xE8", "FATAL ERROR", MB_RETRYCANCEL | MB_ICONERROR), IDRETRY);
    EXPECT_EQ(MessageBoxA(nullptr, "text", nullptr, MB_OK), IDCANCEL);

    ASSERT_EQ(sink.seen().size(), 3u);
    EXPECT_EQ(sink.seen()[0].caption, "Hardware Acceleration Confirmation");
    // Both calls hand the sink UTF-8. The five UTF-16 letters arrive here as ten bytes, two for
    // each Cyrillic letter.
    EXPECT_EQ(sink.seen()[0].text, "\xD0\xA2\xD0\xB5\xD0\xBA\xD1\x81\xD1\x82");
    EXPECT_EQ(sink.seen()[0].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(sink.seen()[1].caption, "FATAL ERROR");
    // The three windows-1251 bytes CF F0 E8 become D0 9F, D1 80 and D0 B8.
    EXPECT_EQ(sink.seen()[1].text, "\xD0\x9F\xD1\x80\xD0\xB8");
    EXPECT_EQ(sink.seen()[1].type, MB_RETRYCANCEL | MB_ICONERROR);
    EXPECT_EQ(sink.seen()[2].caption, "Error") << "a box without caption is captioned \"Error\"";
}

// Relies on no sink being installed, which is why the other tests put the previous one back.
TEST(MessageBox, HeadlessBoxesPrintAndTakeTheDefaultButton)
{
    struct Case {
        UINT type;
        int answer;
    };
    // MB_DEFBUTTON2 and MB_DEFBUTTON3 pick the button by its place in the box: for MB_YESNO the
    // second is No, for MB_YESNOCANCEL the third is Cancel.
    const Case cases[] = {
        {MB_OK, IDOK},
        {MB_YESNO, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_RETRYCANCEL, IDRETRY},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_OKCANCEL | MB_DEFBUTTON3, IDOK},   // no third button: the first
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2 | MB_ICONERROR, IDRETRY},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so the output of one box cannot satisfy the search for the
        // next.
        StderrCapture capture;
        EXPECT_EQ(MessageBoxA(nullptr, "Please set your desktop color depth to 16 bit.", "FATAL ERROR", c.type),
                  c.answer)
            << std::hex << c.type;
        std::string printed = capture.text();
        EXPECT_NE(printed.find("FATAL ERROR"), std::string::npos);
        EXPECT_NE(printed.find("Please set your desktop color depth to 16 bit."), std::string::npos);
    }
}

// A box as wide as its longest line runs off the screen with an error's log
// tail; its lines are broken at a space where there is one.
TEST(MessageBox, LongLinesAreBrokenToTheBoxWidth)
{
    struct Case {
        const char* text;
        const char* wrapped;
    };
    // The width is 10 characters. In "ab cdefghijklmn" the line breaks at the space, which the
    // line break replaces; the remaining word of 12 letters has no space and is cut after 10,
    // leaving "mn".
    const Case cases[] = {
        {"short", "short"},
        {"aaaa bbbb cccc", "aaaa bbbb\ncccc"},
        {"abcdefghijklmnopqrstuvwxy", "abcdefghij\nklmnopqrst\nuvwxy"},
        {"ab cdefghijklmn", "ab\ncdefghijkl\nmn"},
        {"0123456789\n0123456789", "0123456789\n0123456789"},
        // Twelve Cyrillic letters: broken between characters, not bytes.
        {"\u041f\u041f\u041f\u041f\u041f\u041f\u041f\u041f\u041f\u041f\u041f\u041f",
         "\u041f\u041f\u041f\u041f\u041f\u041f\u041f\u041f\u041f\u041f\n\u041f\u041f"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WrapMessageBoxText(c.text, 10), c.wrapped) << c.text;
}

TEST(Clipboard, TextRoundTripsThroughTheCodePage)
{
    // "Привет" in windows-1251.
    const std::string cyrillic = "\xCF\xF0\xE8\xE2\xE5\xF2 1251";
    ASSERT_TRUE(SetClipboardText(cyrillic));
    EXPECT_EQ(GetClipboardText(), cyrillic);
    // Another program's text with a character the code page lacks (U+4E00).
    ASSERT_TRUE(SetClipboardTextUtf8("a\xE4\xB8\x80z"));
    // The three bytes E4 B8 80 are one character, so they give one question mark, not three.
    EXPECT_EQ(GetClipboardText(), "a?z");
}

TEST(QuitMessage, APendingQuitIsTakenAndPutBack)
{
    int code = -1;
    // Takes any quit left pending earlier, so that the 3 posted next is the one found.
    while (TakePendingQuit(&code)) {
    }
    PostQuitMessage(3);
    ASSERT_TRUE(TakePendingQuit(&code));
    EXPECT_EQ(code, 3);
    EXPECT_FALSE(TakePendingQuit(&code)) << "taken once, it is gone";
    RepostQuit(3);
    // Reset so that the 3 checked below must come from the second take.
    code = -1;
    EXPECT_TRUE(TakePendingQuit(&code));
    EXPECT_EQ(code, 3);
}

TEST(DebugOutput, GoesUnchangedToStderrOrTheSink)
{
    {
        StderrCapture capture;
        OutputDebugStringA("Seconds       = 1.5\r\n");
        EXPECT_EQ(capture.text(), "Seconds       = 1.5\r\n");
    }
    std::string seen;
    // The lambda refers to the local string, so the previous sink has to be back before seen goes
    // out of scope.
    DebugOutputSink previous = SetDebugOutputSink([&seen](const char* text) { seen += text; });
    {
        StderrCapture capture;
        OutputDebugStringA("DESTROYED HWND: 5\r\n");
        // With a sink installed nothing is written to stderr as well.
        EXPECT_EQ(capture.text(), "");
    }
    SetDebugOutputSink(previous);
    EXPECT_EQ(seen, "DESTROYED HWND: 5\r\n");
}

} // namespace

} // namespace message_box_test
