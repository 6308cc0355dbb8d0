// What the player is told of saves that fail: one box a run of failures
// during play, a question at exit whose default quits, nothing more after
// the start's own warning.
#include "gui/save_notice.h"

#include "platform/message_box.h"
#include "support/demo_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace save_notice_test {

namespace {

using nelvo::brannoc::gui::SaveNotice;

TEST(SaveNotice, DuringPlayOneBoxARunOfFailuresAndAgainAfterASaveThatWorked)
{
    testing_support::BoxRecorder boxes;
    SaveNotice notice;
    notice.failed("Your progress", "No space left on device");
    notice.failed("Your progress", "No space left on device");
    notice.failed("The player 'Ann'", "Read-only file system");
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "Brannoc");
    EXPECT_EQ(boxes.boxes[0].text.rfind("Your progress could not be saved: No space left on device", 0), 0u)
        << boxes.boxes[0].text;
    EXPECT_EQ(boxes.boxes[0].type & 0xF, platform::MB_OK);

    notice.saved();
    notice.failed("Your progress", "Read-only file system");
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[1].text.rfind("Your progress could not be saved: Read-only file system", 0), 0u);
}

TEST(SaveNotice, AtExitThePlayerChoosesRetryOrQuitAndABoxNobodyAnswersQuits)
{
    for (const int answer : {platform::IDRETRY, platform::IDCANCEL}) {
        SCOPED_TRACE(answer);
        testing_support::BoxRecorder boxes(answer);
        SaveNotice notice;
        // Told during play, the player still gets the last chance at exit.
        notice.failed("Your progress", "No space left on device");
        EXPECT_EQ(notice.retry_at_exit("Your progress", "No space left on device"), answer == platform::IDRETRY);
        ASSERT_EQ(boxes.boxes.size(), 2u);
        EXPECT_EQ(boxes.boxes[1].type & 0xF, platform::MB_RETRYCANCEL);
        EXPECT_EQ(platform::DefaultMessageBoxAnswer(boxes.boxes[1].type), platform::IDCANCEL);
    }
}

TEST(SaveNotice, AfterTheStartsWarningNothingMoreIsShown)
{
    testing_support::BoxRecorder boxes(platform::IDRETRY);
    SaveNotice notice;
    notice.set_warned_at_start();
    notice.failed("Your progress", "Read-only file system");
    EXPECT_FALSE(notice.retry_at_exit("Your progress", "Read-only file system"));
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{});
}

} // namespace

} // namespace save_notice_test
