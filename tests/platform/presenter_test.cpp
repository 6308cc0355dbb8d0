// The foundation's boxes through the platform's presenter: box types, answers
// and the quit message held while a box is open.
#include "platform/presenter.h"

#include "platform/message_box.h"

#include "nelvo/message_presenter.h"

#include <gtest/gtest.h>

#include <vector>

namespace presenter_test {

namespace {

using namespace platform;
using nelvo::MessageBoxKind;
using nelvo::MessageButton;

TEST(Presenter, KindsBecomeBoxTypesAndAnswersBecomeButtons)
{
    std::vector<UINT> types;
    std::vector<std::string> texts;
    int answer = IDOK;
    // The lambda captures by reference, so it returns whatever answer holds when a box is shown.
    // It also refers to locals of this test and must be replaced before they go.
    MessageBoxSink previous = SetMessageBoxSink([&](const MessageBoxRequest& request) {
        types.push_back(request.type);
        texts.push_back(request.caption + "|" + request.text);
        return answer;
    });
    // The current presenter is taken out first, so the one used below is the one
    // InstallMessagePresenter sets.
    nelvo::MessagePresenter* before = nelvo::set_message_presenter(nullptr);
    InstallMessagePresenter();
    nelvo::MessagePresenter& presenter = nelvo::message_presenter();

    struct Case {
        MessageBoxKind kind;
        int answer;
        UINT type;
        MessageButton button;
    };
    // These flags are expected on every box, whatever its kind.
    const UINT front = MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST;
    // Each row sets the sink's answer and checks both directions: the kind gives the box type, and
    // the returned ID gives the button.
    const Case cases[] = {
        {MessageBoxKind::ok, IDOK, front | MB_OK, MessageButton::ok},
        {MessageBoxKind::retry_cancel, IDRETRY, front | MB_RETRYCANCEL, MessageButton::retry},
        {MessageBoxKind::retry_cancel, IDCANCEL, front | MB_RETRYCANCEL, MessageButton::cancel},
        {MessageBoxKind::abort_retry_ignore, IDABORT, front | MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, MessageButton::abort},
        {MessageBoxKind::abort_retry_ignore, IDIGNORE, front | MB_ABORTRETRYIGNORE | MB_DEFBUTTON2,
         MessageButton::ignore},
    };
    for (const Case& c : cases) {
        answer = c.answer;
        // Cleared so that the size check counts only this pass's box.
        types.clear();
        EXPECT_EQ(presenter.show(nullptr, "\xCE\xF8\xE8\xE1\xEA\xE0", "Assertion failed!", c.kind), c.button);
        ASSERT_EQ(types.size(), 1u);
        EXPECT_EQ(types[0], c.type);
    }
    // windows-1251 "Ошибка" arrives as UTF-8.
    EXPECT_EQ(texts.back(), "Assertion failed!|\xD0\x9E\xD1\x88\xD0\xB8\xD0\xB1\xD0\xBA\xD0\xB0");

    // Headless, with no sink: the default button (Retry) answers at once.
    SetMessageBoxSink(nullptr);
    // The kind maps to MB_DEFBUTTON2, and the second button of abort, retry, ignore is Retry.
    EXPECT_EQ(presenter.show(nullptr, "text", "caption", MessageBoxKind::abort_retry_ignore), MessageButton::retry);

    int code = -1;
    while (presenter.take_quit_request(code)) {
    }
    // A quit posted through the platform is taken through the presenter, and further down the
    // reverse is checked. The last take also leaves no quit pending for later tests.
    PostQuitMessage(4);
    EXPECT_TRUE(presenter.take_quit_request(code));
    EXPECT_EQ(code, 4);
    EXPECT_FALSE(presenter.take_quit_request(code));
    presenter.post_quit_request(4);
    EXPECT_TRUE(TakePendingQuit(&code));

    nelvo::set_message_presenter(before);
    SetMessageBoxSink(previous);
}

} // namespace

} // namespace presenter_test
