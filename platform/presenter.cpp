/*
 * Shows the foundation's message boxes through MessageBoxA, turning the box kind into MB_* flags
 * and the ID* answer back into a MessageButton. The two quit methods pass on to TakePendingQuit
 * and RepostQuit, so a quit code taken out can be put back later. InstallMessagePresenter hands
 * one shared instance to the foundation.
 */
#include "platform/presenter.h"

#include "platform/message_box.h"

namespace platform {

nelvo::MessageButton SdlMessagePresenter::show(nelvo::OwnerWindow owner, const std::string& text,
                                               const std::string& caption, nelvo::MessageBoxKind kind)
{
    // Error boxes are brought to the front and stay on top.
    UINT type = MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST;
    switch (kind) {
    case nelvo::MessageBoxKind::ok:
        type |= MB_OK;
        break;
    case nelvo::MessageBoxKind::retry_cancel:
        type |= MB_RETRYCANCEL;
        break;
    case nelvo::MessageBoxKind::abort_retry_ignore:
        // Retry is the second button, so it is the default here and also the answer when no box
        // can be shown.
        type |= MB_ABORTRETRYIGNORE | MB_DEFBUTTON2;
        break;
    }
    switch (MessageBoxA(static_cast<HWND>(owner), text.c_str(), caption.c_str(), type)) {
    case IDCANCEL:
        return nelvo::MessageButton::cancel;
    case IDABORT:
        return nelvo::MessageButton::abort;
    case IDRETRY:
        return nelvo::MessageButton::retry;
    case IDTRYAGAIN:
        return nelvo::MessageButton::try_again;
    case IDIGNORE:
        return nelvo::MessageButton::ignore;
    case IDCONTINUE:
        return nelvo::MessageButton::continue_;
    default:
        return nelvo::MessageButton::ok;
    }
}

bool SdlMessagePresenter::take_quit_request(int& exit_code)
{
    return TakePendingQuit(&exit_code);
}

void SdlMessagePresenter::post_quit_request(int exit_code)
{
    RepostQuit(exit_code);
}

void InstallMessagePresenter()
{
    // Static, because the foundation is given its address, which must outlive this call.
    static SdlMessagePresenter presenter;
    nelvo::set_message_presenter(&presenter);
}

} // namespace platform
