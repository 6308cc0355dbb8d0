#pragma once
// A widget that logs every event slot it gets, one line each, as
// "<name> <slot> <arguments>" ("a OnPointerPress 5,6,1"), into a log it may
// share with other widgets, and counts its Tick and Paint calls. onTick runs
// inside each Tick, so a test can detach widgets mid-walk.
#include "engine/widgets/Widget.h"

#include <functional>
#include <string>
#include <vector>

namespace testing_support {

class RecordingWidget : public Vivra::Widget {
public:
    using Log = std::vector<std::string>;

    RecordingWidget(std::string widgetName, Log& sharedLog, Vivra::IntRect bounds = {})
        : name(std::move(widgetName)), log(sharedLog)
    {
        x = bounds.x;
        y = bounds.y;
        width = bounds.width;
        height = bounds.height;
    }

    std::string name;
    Log& log;
    int ticks = 0;
    int paints = 0;
    std::function<void()> onTick;
    Vivra::Graphics* lastGraphics = nullptr;   // valid only inside Paint
    std::function<void(Vivra::Graphics*)> onPaint;

    void Tick() override
    {
        Widget::Tick();
        ++ticks;
        if (onTick)
            onTick();
    }
    void Paint(Vivra::Graphics* g) override
    {
        ++paints;
        if (onPaint)
            onPaint(g);
    }

    void OnFocusGained() override
    {
        Widget::OnFocusGained();
        add("OnFocusGained");
    }
    void OnFocusLost() override
    {
        Widget::OnFocusLost();
        add("OnFocusLost");
    }
    void OnCharTyped(char16_t c) override { add("OnCharTyped", {int(c)}); }
    void OnKeyPressed(int32_t key) override
    {
        add("OnKeyPressed", {key});
        Widget::OnKeyPressed(key);
    }
    void OnKeyReleased(int32_t key) override { add("OnKeyReleased", {key}); }
    void OnPointerEnter() override { add("OnPointerEnter"); }
    void OnPointerLeave() override { add("OnPointerLeave"); }
    void OnPointerMove(int32_t px, int32_t py) override { add("OnPointerMove", {px, py}); }
    void OnPointerPress(int32_t px, int32_t py, int32_t code) override { add("OnPointerPress", {px, py, code}); }
    void OnPointerRelease(int32_t px, int32_t py, int32_t code) override
    {
        add("OnPointerRelease", {px, py, code});
    }
    void OnPointerDrag(int32_t px, int32_t py) override { add("OnPointerDrag", {px, py}); }
    void OnWheel(int32_t delta) override { add("OnWheel", {delta}); }

private:
    void add(const char* slot, std::vector<int> args = {})
    {
        std::string line = name + " " + slot;
        for (size_t i = 0; i < args.size(); ++i)
            line += (i ? "," : " ") + std::to_string(args[i]);
        log.push_back(line);
    }
};

} // namespace testing_support
