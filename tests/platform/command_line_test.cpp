// The command line rebuilt from the process's arguments.
#include "platform/command_line.h"

#include <gtest/gtest.h>

#include <string>

namespace command_line_test {

TEST(PlatformCommandLine, QuotesTheProgramAndArgumentsWithSpaces)
{
    EXPECT_EQ(platform::BuildCommandLine({"/usr/games/brannoc"}), "\"/usr/games/brannoc\"");
    // The empty last argument gets no quotes: just the space before it remains, at the end of the
    // line.
    EXPECT_EQ(platform::BuildCommandLine({"/opt/a b/game", "-play", "-demofile=/a b/c.dmo", ""}),
              "\"/opt/a b/game\" -play \"-demofile=/a b/c.dmo\" ");
}

TEST(PlatformCommandLine, ComesFromTheProcessUnlessATestSetsIt)
{
    const std::string own = platform::GetCommandLine();
    ASSERT_GE(own.size(), 2u);
    EXPECT_EQ(own[0], '"');
    // The closing quote in the searched text shows that the program's name ends the quoted part.
    EXPECT_NE(own.find("platform_tests\""), std::string::npos) << own;

    const std::string text = "\"/bin/game\" -record";
    platform::SetCommandLineForTesting(&text);
    EXPECT_EQ(platform::GetCommandLine(), text);
    // A null pointer drops the test's text, and the process's own line must come back unchanged.
    platform::SetCommandLineForTesting(nullptr);
    EXPECT_EQ(platform::GetCommandLine(), own);
}

} // namespace command_line_test
