#pragma once
// A message presenter for tests: installed for the life of the object, it
// records every box and answers a chosen button; an action may run while the
// box is "open".
#include "nelvo/message_presenter.h"

#include <functional>
#include <string>
#include <vector>

namespace testing_support {

class FakePresenter : public nelvo::MessagePresenter {
public:
    struct Box {
        std::string text;
        std::string caption;
        nelvo::MessageBoxKind kind;
        nelvo::OwnerWindow owner;
    };

    FakePresenter() : m_previous(nelvo::set_message_presenter(this)) {}
    ~FakePresenter() override { nelvo::set_message_presenter(m_previous); }
    FakePresenter(const FakePresenter&) = delete;
    FakePresenter& operator=(const FakePresenter&) = delete;

    nelvo::MessageButton show(nelvo::OwnerWindow owner, const std::string& text,
                              const std::string& caption, nelvo::MessageBoxKind kind) override
    {
        boxes.push_back({text, caption, kind, owner});
        if (while_open)
            while_open();
        return answer;
    }

    nelvo::OwnerWindow active_owner() override { return owner; }

    bool take_quit_request(int& exit_code) override
    {
        if (take_quit)
            return take_quit(exit_code);
        return false;
    }

    void post_quit_request(int exit_code) override { posted_quits.push_back(exit_code); }

    nelvo::MessageButton answer = nelvo::MessageButton::ok;
    std::function<void()> while_open;
    std::function<bool(int&)> take_quit;
    nelvo::OwnerWindow owner = nullptr;
    std::vector<Box> boxes;
    std::vector<int> posted_quits;

private:
    nelvo::MessagePresenter* m_previous;
};

} // namespace testing_support
