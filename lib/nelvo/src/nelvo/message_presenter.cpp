#include "nelvo/message_presenter.h"

#include <atomic>
#include <cstdio>

namespace nelvo {

namespace {

HeadlessMessagePresenter& headless_presenter()
{
    // Never destroyed: a box can still be shown while global objects go.
    static HeadlessMessagePresenter& presenter = *new HeadlessMessagePresenter;
    return presenter;
}

std::atomic<MessagePresenter*> g_presenter{nullptr};

} // namespace

MessageButton HeadlessMessagePresenter::show(OwnerWindow, const std::string& text,
                                             const std::string& caption, MessageBoxKind kind)
{
    // The composed text ends with blank lines meant for a box; on a terminal
    // they only separate it from what follows, so they are left out.
    std::size_t end = text.find_last_not_of('\n');
    std::size_t length = end == std::string::npos ? 0 : end + 1;
    std::fprintf(stderr, "%s\n%.*s\n", caption.c_str(), static_cast<int>(length), text.c_str());
    std::fflush(stderr);
    return kind == MessageBoxKind::ok ? MessageButton::ok : MessageButton::retry;
}

MessagePresenter& message_presenter()
{
    MessagePresenter* presenter = g_presenter.load();
    return presenter ? *presenter : headless_presenter();
}

MessagePresenter* set_message_presenter(MessagePresenter* presenter)
{
    MessagePresenter* previous = g_presenter.exchange(presenter);
    return previous ? previous : &headless_presenter();
}

} // namespace nelvo
