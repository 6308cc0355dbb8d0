#pragma once
// The foundation's failure reports show their boxes through a presenter; this
// one shows them with the platform's message boxes (SDL when a display is
// there, stderr headless) and holds a pending quit message while a box is open.
#include "nelvo/message_presenter.h"

namespace platform {

class SdlMessagePresenter : public nelvo::MessagePresenter {
public:
    // text and caption are windows-1251, as the foundation's texts are.
    nelvo::MessageButton show(nelvo::OwnerWindow owner, const std::string& text, const std::string& caption,
                              nelvo::MessageBoxKind kind) override;
    bool take_quit_request(int& exit_code) override;
    void post_quit_request(int exit_code) override;
};

// Makes the platform's presenter the foundation's for the whole process. The
// application base calls it when it initialises.
void InstallMessagePresenter();

} // namespace platform
