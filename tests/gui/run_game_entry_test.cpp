// The program entry's error path: an application that cannot even be made is
// reported like every other failure, and the entry answers -1.
#include "gui/game_app.h"

#include "support/fake_presenter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace run_game_entry_test {

namespace {

TEST(RunGame, AnExceptionFromTheApplicationsConstructorIsReported)
{
    const std::filesystem::path here = std::filesystem::current_path();
    testing_support::FakePresenter presenter;
    const int status = nelvo::brannoc::run_game(
        []() -> std::unique_ptr<nelvo::brannoc::GameApp> { throw std::runtime_error("x"); });
    std::filesystem::current_path(here);
    EXPECT_EQ(status, -1);
    ASSERT_EQ(presenter.boxes.size(), 1u);
    EXPECT_EQ(presenter.boxes[0].caption, "class std::runtime_error");
    // The report adds the recent log entries below the message.
    const std::string& text = presenter.boxes[0].text;
    EXPECT_EQ(text.substr(0, text.find('\n')), "x");
}

} // namespace

} // namespace run_game_entry_test
