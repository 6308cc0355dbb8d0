// The engine's dialog table, system message boxes, the screen-saver error log
// and opening web pages.
#include "engine/app/VivraAppBase.h"

#include "engine/util/Folders.h"
#include "engine/util/TextUtil.h"
#include "engine/widgets/Dialog.h"
#include "engine/widgets/WidgetManager.h"
#include "nelvo/codepage.h"
#include "platform/browser.h"
#include "platform/message_box.h"
#include "platform/time.h"
#include "platform/window.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

namespace Vivra {

// Dialogs -------------------------------------------------------------------------------

Dialog* VivraAppBase::OpenDialog(int32_t id, bool modal, const std::u16string& header, const std::u16string& body,
                                 const std::u16string& footer, int32_t buttonMode)
{
    // A dialog already open under this id is closed before the new one is created, so
    // CreateDialogWidget runs with the id free. The returned pointer must not be used once the
    // dialog has been closed and its queued deletion has run.
    CloseDialog(id);
    Dialog* dialog = CreateDialogWidget(id, modal, header, body, footer, buttonMode);
    RegisterDialog(id, dialog);
    return dialog;
}

void VivraAppBase::RegisterDialog(Dialog* dialog) { RegisterDialog(dialog->id, dialog); }

void VivraAppBase::RegisterDialog(int32_t id, Dialog* dialog)
{
    // Registering a dialog again under the id it already holds must not
    // close it: that would queue it for deletion while it stays in use.
    const auto found = dialogTable.find(id);
    const bool again = found != dialogTable.end() && found->second == dialog;
    if (!again)
        CloseDialog(id);

    // A width of zero means the dialog has no bounds yet. It gets half the screen's width,
    // centred, with its top a fifth of the way down: on an 800 by 600 screen it is 400 wide at x
    // 200 and y 120.
    if (dialog->width == 0) {
        const int32_t dialogWidth = width / 2;
        const int32_t dialogHeight = dialog->NeededHeight(dialogWidth);
        dialog->SetBounds((width - dialogWidth) / 2, height / 5, dialogWidth, dialogHeight);
    }
    dialogTable[id] = dialog;
    if (again)
        dialogList.remove(dialog);   // the list holds each open dialog once
    // Added at the end in both cases, so registering a dialog again moves it behind the others in
    // the list.
    dialogList.push_back(dialog);
    widgetManager->AttachChild(dialog);
    if (dialog->isModal) {
        widgetManager->AddBaseModal(dialog);
        OnModalDialogOpened();
    }
}

bool VivraAppBase::CloseDialog(Dialog* dialog) { return CloseDialog(dialog->id); }

// The short forms both remove the widget from the tree and queue its deletion.
bool VivraAppBase::CloseDialog(int32_t id) { return CloseDialog(id, true, true); }

bool VivraAppBase::CloseDialog(int32_t id, bool removeWidget, bool deleteWidget)
{
    const auto found = dialogTable.find(id);
    if (found == dialogTable.end())
        return false;
    Dialog* dialog = found->second;
    // A result of -1 stands for no answer yet and becomes 0 on closing. An answer that was already
    // set is kept.
    if (dialog->Result() == -1)
        dialog->SetResult(0);
    // Taken out of the list and table before the widget manager and OnModalDialogClosed are
    // called, so a nested close of the same id finds nothing and returns false.
    dialogList.remove(dialog);
    dialogTable.erase(found);
    // Deletion implies removal, since the widget tree must not keep a pointer to a widget that is
    // about to go. With removeWidget alone, the dialog is detached but not deleted here.
    if (removeWidget || deleteWidget) {
        widgetManager->DetachChild(dialog);
        if (dialog->isModal) {
            OnModalDialogClosed();
            widgetManager->RemoveBaseModal(dialog);
        }
    }
    // The dialog may be the widget whose button press is running right now:
    // it goes at the loop's next safe point.
    if (deleteWidget)
        QueueWidgetDeletion(dialog);
    return true;
}

// Message boxes ----------------------------------------------------------------------------

int VivraAppBase::ShowMessageW(const std::u16string& text, const std::u16string& caption, platform::UINT flags)
{
    // A message box would stop a screen saver with nobody there to answer, so the text goes to the
    // log and the caller gets the answer OK.
    if (screenSaverMode) {
        AppendErrorLog(nelvo::narrow(text));
        return platform::IDOK;
    }
    // EnterPopup makes the box visible over a full-screen display, and LeavePopup resets the clock
    // and key states after the wait. The two calls must stay paired around the box.
    EnterPopup();
    const int answer = platform::MessageBoxW(mainWindow, text.c_str(), caption.c_str(), flags);
    LeavePopup();
    return answer;
}

int VivraAppBase::ShowMessageA(const std::string& text, const std::string& caption, platform::UINT flags)
{
    if (screenSaverMode) {
        AppendErrorLog(text);
        return platform::IDOK;
    }
    EnterPopup();
    const int answer = platform::MessageBoxA(mainWindow, text.c_str(), caption.c_str(), flags);
    LeavePopup();
    return answer;
}

void VivraAppBase::ShowFatalW(const std::u16string& text)
{
    if (screenSaverMode) {
        AppendErrorLog(nelvo::narrow(text));
        return;
    }
    EnterPopup();
    // After shutdown no box appears, but LeavePopup still runs to match the EnterPopup above.
    if (!shutDown.load()) {
        const std::u16string caption = GetString("FATAL_ERROR", u"FATAL ERROR");
        platform::MessageBoxW(mainWindow, text.c_str(), caption.c_str(), platform::MB_ICONERROR);
    }
    LeavePopup();
}

void VivraAppBase::ShowFatalA(const std::string& text)
{
    if (screenSaverMode) {
        AppendErrorLog(text);
        return;
    }
    EnterPopup();
    if (!shutDown.load()) {
        const std::string caption = nelvo::narrow(GetString("FATAL_ERROR", u"FATAL ERROR"));
        platform::MessageBoxA(mainWindow, text.c_str(), caption.c_str(), platform::MB_ICONERROR);
    }
    LeavePopup();
}

// Writes one line made of the text, the local time and the tick count, such as "text 14:03:09
// 123456". When the file cannot be opened, the line goes to stderr.
void VivraAppBase::AppendErrorLog(const std::string& text)
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char clock[16];
    std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    const std::string line =
        text + " " + clock + " " + std::to_string(static_cast<unsigned>(platform::GetTickCount())) + "\n";

    // The log goes to the per-user folder, never beside the program. Without
    // one the line still reaches someone.
    const std::string folder = WritableFolder();
    if (folder.empty()) {
        std::fputs(line.c_str(), stderr);
        return;
    }
    const std::string path = folder + "ScrError.txt";
    // The first successful open of a run empties the log and later ones append. The flag is set
    // only after open succeeds, so a failed first attempt does not make the next one append to an
    // older run's log.
    const int mode = m_errorLogStarted ? O_APPEND : O_TRUNC;
    // The file is created readable and writable by its owner alone. O_NOFOLLOW makes the open fail
    // if the name is a symbolic link, and O_CLOEXEC keeps the descriptor out of programs started
    // later.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | mode, 0600);
    if (fd < 0) {
        std::fputs(line.c_str(), stderr);
        return;
    }
    m_errorLogStarted = true;
    size_t written = 0;
    // write may accept fewer bytes than asked for, so the loop continues from where it stopped. An
    // error or a count of zero ends it and leaves the line cut short.
    while (written < line.size()) {
        const ssize_t got = write(fd, line.data() + written, line.size() - written);
        if (got <= 0)
            break;
        written += size_t(got);
    }
    close(fd);
}

// The browser ---------------------------------------------------------------------------

bool VivraAppBase::OpenInBrowser(const std::string& url, bool closeAfterwards)
{
    // Asking again for an address whose launch is still pending starts no second browser, and
    // closeAfterBrowser keeps the value from the first request.
    if (browserLaunchPending && browserUrl == url)
        return true;
    closeAfterBrowser = closeAfterwards;
    // Set before the launch: while it is true, ChangeDisplayMode does not show the game's window
    // or bring it to the front.
    browserLaunchPending = true;
    browserUrl = url;
    browserLaunchTime = platform::GetTickCount();
    // Only plain web addresses are opened, by xdg-open without a shell.
    if (platform::LaunchBrowser(url))
        return true;
    OnBrowserLaunchFailed(url);
    return false;
}

} // namespace Vivra
