#pragma once
// The test application with a real widget manager (800 × 600) and its loop
// step replaced by a script: each step runs the next action, and an empty
// script ends the loop. Code that waits by running loop steps (a dialog
// waiting for its answer) so meets scripted input.
#include "engine/widgets/WidgetManager.h"
#include "support/test_app.h"

#include <deque>
#include <functional>
#include <vector>

namespace testing_support {

class ScriptedLoopApp : public TestApp {
public:
    explicit ScriptedLoopApp(Trace& trace) : TestApp(trace)
    {
        delete widgetManager;
        manager = nullptr;
        widgetManager = new Vivra::WidgetManager(this);
        width = 800;
        height = 600;
        widgetManager->SetPointerMapping(Vivra::IntRect(0, 0, 800, 600), Vivra::IntRect(0, 0, 800, 600));
    }

    bool LoopStep(bool* updated) override
    {
        *updated = true;
        if (script.empty())
            return false;
        ++steps;
        auto action = std::move(script.front());
        script.pop_front();
        action();
        return true;
    }
    void OnButtonReleased(int32_t id) override { released.push_back(id); }

    // Three steps: the pointer moves onto the widget's middle, presses and
    // releases (a click with the count given).
    void Click(Vivra::Widget* target, int32_t clickCode = 1)
    {
        const Vivra::WidgetPoint origin = target->GetScreenOrigin();
        ClickAt(origin.x + target->width / 2, origin.y + target->height / 2, clickCode);
    }
    void ClickAt(int32_t x, int32_t y, int32_t clickCode = 1)
    {
        script.push_back([=] { widgetManager->HandlePointerMove(x, y); });
        script.push_back([=] { widgetManager->HandlePointerDown(x, y, clickCode); });
        script.push_back([=] { widgetManager->HandlePointerUp(x, y, clickCode); });
    }

    using VivraAppBase::OnPlaybackChar;

    std::deque<std::function<void()>> script;
    int steps = 0;
    std::vector<int32_t> released;   // OnButtonReleased ids
};

} // namespace testing_support
