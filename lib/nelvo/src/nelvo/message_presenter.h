#pragma once
// How the library shows a message box to the user. The presenter is
// replaceable process-wide: the platform layer installs one that opens real
// windows at start-up; until then (and in tests) boxes are shown headless, on
// stderr, and answered with their default button.
#include <string>

namespace nelvo {

// An opaque window handle that only the platform layer gives a meaning to;
// null means "no owner".
using OwnerWindow = void*;

// The buttons a box offers.
enum class MessageBoxKind {
    ok,                  // a single OK button
    retry_cancel,        // Retry (the default) and Cancel
    abort_retry_ignore,  // Abort, Retry (the default) and Ignore
};

// The button the user pressed.
enum class MessageButton { ok, cancel, abort, retry, try_again, ignore, continue_ };

class MessagePresenter {
public:
    virtual ~MessagePresenter() = default;

    // Shows a modal error box (error icon, brought to the front, kept on top)
    // owned by owner and answers the button pressed.
    virtual MessageButton show(OwnerWindow owner, const std::string& text,
                               const std::string& caption, MessageBoxKind kind) = 0;

    // The window that should own a box shown now: the active window's last
    // active pop-up, or null.
    virtual OwnerWindow active_owner() { return nullptr; }

    // Takes a pending quit request out of the calling thread's queue, so that
    // it cannot close a box as soon as it opens; answers whether there was one
    // and, in exit_code, its exit code.
    virtual bool take_quit_request(int& exit_code)
    {
        (void)exit_code;
        return false;
    }

    // Posts a quit request taken by take_quit_request again.
    virtual void post_quit_request(int exit_code) { (void)exit_code; }
};

// The default: writes the caption and the text to stderr and answers the
// box's default button (Retry for the kinds that have one, else OK).
class HeadlessMessagePresenter : public MessagePresenter {
public:
    MessageButton show(OwnerWindow owner, const std::string& text, const std::string& caption,
                       MessageBoxKind kind) override;
};

// The presenter in use.
MessagePresenter& message_presenter();

// Installs presenter for the whole process (null: the headless default) and
// answers the one it replaces. The presenter must outlive its use; install it
// before boxes can be shown from other threads.
MessagePresenter* set_message_presenter(MessagePresenter* presenter);

} // namespace nelvo
