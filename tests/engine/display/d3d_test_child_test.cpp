// The 3D capability test's device part in a child process, headless (the
// dummy video driver, which the child inherits): the child's verdict is the
// one the scenes give in process, a child that fails as a program gives a
// stored failure, a program that cannot start leaves the scenes in process,
// and the answer's form is read strictly.
#include "engine/display/D3DTestChild.h"
#include "engine/display/D3DTester.h"
#include "d3d_tester_fixture.h"
#include "platform/d3d_control.h"
#include "platform/ddraw_control.h"
#include "platform/registry.h"
#include "platform/window.h"
#include "support/demo_support.h"
#include "support/env_guard.h"
#include "support/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace d3d_test_child_test {

using namespace platform;
using Vivra::D3DChildVerdict;
using Vivra::D3DTestChild;
using Vivra::D3DTester;

class D3DTestChildTest : public d3d_tester_fixture::D3DTesterFixture {
protected:
    // Program and time limit are static and would carry over into the next test; the destructor
    // resets them even after a failed ASSERT.
    ~D3DTestChildTest() override
    {
        D3DTestChild::SetProgramForTesting("");
        D3DTestChild::SetTimeLimitForTesting(0);
    }

    std::unique_ptr<D3DTester> Run()
    {
        const D3DConfig d3d = GetD3DConfig();
        ResetDDrawForTesting();
        SetD3DConfig(d3d);
        auto tester = std::make_unique<D3DTester>(&app);
        tester->RunTest(nullptr, nullptr);
        return tester;
    }

    using D3DTesterFixture::Stored;
    // The stored form of a text ends in a zero byte. The length 1 is needed, as a bare "\0" would
    // convert to an empty string. The using-declaration above keeps the base's Stored() visible
    // beside this overload.
    static std::string Stored(const std::string& text) { return text + std::string("\0", 1); }
};

TEST_F(D3DTestChildTest, TheChildGivesTheVerdictTheScenesGiveInProcess)
{
    struct Case {
        const char* name;
        const char* mode;  // the child's stand-in, and the same here
        bool listed;       // the card on the supported list
        std::string failure;
        std::string warning;
        // Where the run decides the format, the flag starts at the opposite of the expected value,
        // so a run that leaves it alone cannot pass.
        bool a8r8g8b8Before;
        bool a8r8g8b8After;
    };
    const std::string noA8 = "A8R8G8B8 texture format not supported.";
    const Case cases[] = {
        {"all five scenes pass", "", true, "", "", false, true},
        // The child noticed nothing: the parent's card check stands.
        {"an unlisted card", "", false, "", "Unsupported video card: dummy software", false, true},
        {"A4R4G4B4 textures only", "a4r4g4b4", true, "", noA8, true, false},
        // The device fails before choosing: the format stays as it was.
        {"neither format", "r5g6b5", true, "A4R4G4B4 and A8R8G8B8 texture formats not supported.", noA8, false,
         false},
        {"a card that blends wrong", "wrong-blend", true, "Alpha blend Not Supported", "", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list file lasts from case to case, so the listed first case would otherwise leave
        // the card supported for the unlisted second one.
        std::remove((m_lists / "vhw.dat").c_str());
        if (c.listed)
            SupportedList("dummy software\n");
        const std::string mode = c.mode;

        // In process, with the stand-in set as the child sets its own.
        D3DTestChild::SetProgramForTesting("");
        D3DConfig config = GetD3DConfig();
        // Kept for the child's half: there the mode is handed on only as an argument, and this
        // process goes back to the plain card.
        const D3DConfig plain = config;
        if (mode == "a4r4g4b4")
            config.textureFormats = kD3DFormatA4R4G4B4 | kD3DFormatR5G6B5;
        if (mode == "r5g6b5")
            config.textureFormats = kD3DFormatR5G6B5;
        if (mode == "wrong-blend")
            config.wrongBlend = true;
        SetD3DConfig(config);
        ClearRegistry();
        D3DTester::UseA8R8G8B8() = c.a8r8g8b8Before;
        auto here = Run();
        EXPECT_EQ(here->failureReason, c.failure);
        EXPECT_EQ(here->warning, c.warning);
        EXPECT_EQ(D3DTester::UseA8R8G8B8(), c.a8r8g8b8After);
        // One device made here, against none in the child's half, shows which process ran the
        // scenes.
        EXPECT_EQ(DDrawCallCount("CreateDevice"), 1);
        const std::map<std::string, std::string> storedHere = Stored();
        EXPECT_EQ(storedHere.at("FailureReason"), Stored(c.failure));
        EXPECT_EQ(storedHere.at("Warning"), Stored(c.warning));

        // In the child: no device is made here, and the same is stored.
        SetD3DConfig(plain);
        D3DTestChild::SetProgramForTesting(BRANNOC_D3D_CHILD_PROBE, {mode});
        ClearRegistry();
        // The run in process may have changed this flag. It is set back so that a change seen
        // below comes from the child's answer.
        D3DTester::UseA8R8G8B8() = c.a8r8g8b8Before;
        auto child = Run();
        EXPECT_EQ(child->failureReason, c.failure);
        EXPECT_EQ(child->warning, c.warning);
        EXPECT_TRUE(child->firstTest);
        EXPECT_EQ(D3DTester::UseA8R8G8B8(), c.a8r8g8b8After);
        EXPECT_EQ(DDrawCallCount("CreateDevice"), 0);
        EXPECT_EQ(DDrawCallCount("CreateSurface"), 0);
        EXPECT_EQ(Stored(), storedHere);
    }
}

TEST_F(D3DTestChildTest, AChildThatFailsAsAProgramGivesAStoredFailure)
{
    SupportedList("dummy software\n");
    struct Case {
        const char* mode;
        int timeLimitMs;
        std::string failure;
    };
    // The time limit is reported in whole seconds, so 300 ms reads as 1 s. The other cases pass 0,
    // the value the fixture also resets to.
    const Case cases[] = {
        {"crash", 0, "The 3D test's child was ended by signal 6 (Aborted)."},
        {"killed", 0, "The 3D test's child was ended by signal 9 (Killed)."},
        {"hang", 300, "The 3D test's child gave no answer within 1 s."},
        {"hang-after-answer", 300, "The 3D test's child gave no answer within 1 s."},
        {"garbage", 0, "The 3D test's child gave an invalid answer: no header."},
        {"flood", 0, "The 3D test's child answered more than 16384 bytes."},
        {"silent", 0, "The 3D test's child gave an invalid answer: nothing."},
        {"status", 0, "The 3D test's child ended with status 7."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ClearRegistry();
        D3DTestChild::SetProgramForTesting(BRANNOC_D3D_CHILD_PROBE, {c.mode});
        D3DTestChild::SetTimeLimitForTesting(c.timeLimitMs);
        // Starts as false and has to stay so, since a failed child must not choose the format. The
        // repeated run below then turns it to true.
        D3DTester::UseA8R8G8B8() = false;
        auto failed = Run();
        EXPECT_EQ(failed->failureReason, c.failure);
        EXPECT_EQ(failed->warning, "");
        EXPECT_FALSE(D3DTester::UseA8R8G8B8());
        // For a missing value operator[] gives an empty string, while Stored adds a zero byte, so
        // a value that was not stored fails this check too.
        EXPECT_EQ(Stored()["FailureReason"], Stored(c.failure));

        // A stored failure never stands: the next start tests again.
        D3DTestChild::SetProgramForTesting(BRANNOC_D3D_CHILD_PROBE);
        D3DTestChild::SetTimeLimitForTesting(0);
        // The registry is not cleared before this run, so the failure is still stored when it
        // starts and has to be replaced by the new result.
        auto again = Run();
        EXPECT_EQ(again->failureReason, "");
        EXPECT_TRUE(D3DTester::UseA8R8G8B8());
        EXPECT_EQ(Stored()["FailureReason"], Stored(""));
    }
}

TEST_F(D3DTestChildTest, AProgramThatCannotStartLeavesTheScenesInProcess)
{
    SupportedList("dummy software\n");
    const std::string notExecutable = m_lists / "child";
    {
        // The inner block closes the stream, and so writes the file out, before its mode is
        // changed.
        std::ofstream out(notExecutable);
        out << "#!/bin/sh\n";
    }
    // Owner read and write only: without an execute bit the system refuses to run the file, though
    // it exists and begins like a script.
    chmod(notExecutable.c_str(), 0600);
    for (const std::string& program : {std::string("/nonexistent/brannoc"), notExecutable}) {
        SCOPED_TRACE(program);
        ClearRegistry();
        D3DTestChild::SetProgramForTesting(program);
        auto tester = Run();
        EXPECT_EQ(tester->failureReason, "");
        EXPECT_EQ(tester->warning, "");
        EXPECT_EQ(DDrawCallCount("CreateDevice"), 1);
        EXPECT_EQ(Stored()["FailureReason"], Stored(""));
    }
}

TEST(D3DTestChildAnswer, TheAnswersForm)
{
    D3DChildVerdict verdict;
    verdict.failureReason = "DXError - CreateDevice: DDERR_GENERIC";
    verdict.warning = "two\nlines";
    verdict.textureFormat = 0;
    // Each text follows its length in bytes, so it may hold line breaks: "two\nlines" counts 3 + 1
    // + 5 = 9, without the newline that closes it. Texture format 0 is written as a4r4g4b4.
    const std::string bytes = "vivra-3d-test 1\n"
                              "failure 37\nDXError - CreateDevice: DDERR_GENERIC\n"
                              "warning 9\ntwo\nlines\n"
                              "format a4r4g4b4\nend\n";
    EXPECT_EQ(D3DTestChild::Encode(verdict), bytes);
    D3DChildVerdict read;
    std::string why;
    ASSERT_TRUE(D3DTestChild::Decode(bytes, &read, &why)) << why;
    EXPECT_EQ(read.failureReason, verdict.failureReason);
    EXPECT_EQ(read.warning, verdict.warning);
    EXPECT_EQ(read.textureFormat, 0);

    // Empty texts keep their closing newline, hence the blank lines. The same verdict object is
    // read into again, so the earlier failure text has to be overwritten.
    const std::string passed = "vivra-3d-test 1\nfailure 0\n\nwarning 0\n\nformat a8r8g8b8\nend\n";
    ASSERT_TRUE(D3DTestChild::Decode(passed, &read, &why)) << why;
    EXPECT_EQ(read.failureReason, "");
    EXPECT_EQ(read.textureFormat, 1);
    ASSERT_TRUE(D3DTestChild::Decode("vivra-3d-test 1\nfailure 0\n\nwarning 0\n\nformat none\nend\n", &read, &why));
    EXPECT_EQ(read.textureFormat, -1);

    // The limit itself is allowed: 4096 bytes pass here, and 4097 are refused in the next test.
    // The number in the header is written out, so it has to change together with kMaxStoredText.
    const std::string longest(D3DTester::kMaxStoredText, 'w');
    ASSERT_TRUE(D3DTestChild::Decode("vivra-3d-test 1\nfailure 0\n\nwarning 4096\n" + longest +
                                         "\nformat none\nend\n",
                                     &read, &why));
    EXPECT_EQ(read.warning, longest);
}

TEST(D3DTestChildAnswer, AnythingButOneWholeAnswerIsRefused)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string why;
    };
    const std::string head = "vivra-3d-test 1\n";
    const std::string texts = "failure 0\n\nwarning 0\n\n";
    // A length must be plain decimal digits without a sign or leading zero, and twenty nines are
    // more than 64 bits hold. In the text longer than said, the 2 bytes are "ab", and "c" stands
    // where the closing newline belongs, which counts as cut short.
    const Case cases[] = {
        {"nothing", "", "nothing"},
        {"another version", "vivra-3d-test 2\n" + texts + "format none\nend\n", "no header"},
        {"no failure", head + "warning 0\n\nformat none\nend\n", "no failure"},
        {"no length", head + "failure \n\n" + "warning 0\n\nformat none\nend\n", "bad length of failure"},
        {"a sign", head + "failure -1\n\n" + "warning 0\n\nformat none\nend\n", "bad length of failure"},
        {"a leading zero", head + "failure 01\nx\n" + "warning 0\n\nformat none\nend\n", "bad length of failure"},
        {"a huge length", head + "failure 99999999999999999999\n", "bad length of failure"},
        {"past a stored text", head + "failure 4097\n" + std::string(4097, 'x') + "\nwarning 0\n\nformat none\nend\n",
         "failure too long"},
        {"cut in a text", head + "failure 10\nshort", "failure cut short"},
        {"a text longer than said", head + "failure 2\nabc\nwarning 0\n\nformat none\nend\n", "failure cut short"},
        {"a zero byte", head + "failure 3\na" + std::string("\0", 1) + "b\nwarning 0\n\nformat none\nend\n",
         "failure holds a zero byte"},
        {"an unknown format", head + texts + "format r5g6b5\nend\n", "bad format or end"},
        {"no end", head + texts + "format none\n", "bad format or end"},
        {"bytes after the end", head + texts + "format none\nend\nmore", "bad format or end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D3DChildVerdict read;
        // The caller's verdict has to stay untouched on refusal, even in the cases that break only
        // at the end, after a valid failure text has gone by.
        read.failureReason = "kept";
        std::string why;
        EXPECT_FALSE(D3DTestChild::Decode(c.bytes, &read, &why));
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(read.failureReason, "kept");
    }
}

} // namespace d3d_test_child_test
