/*
 * The listeners turn each callback into text with call_line and append it to a CallLog they hold
 * by reference, while calls_of picks one operation's lines back out. Listeners given the same log
 * interleave their lines in call order, which lets a test check order across widgets. The log must
 * outlive every listener that refers to it.
 */
#pragma once
// Listeners of the stock widgets that log every call, one line each, as
// "<operation> <arguments>" ("OnButtonPressedCount 7,2"), into a log they may
// share. Positions and values are written with up to six digits.
#include "engine/widgets/ButtonListener.h"
#include "engine/widgets/ListListener.h"
#include "engine/widgets/ScrollListener.h"
#include "engine/widgets/SliderListener.h"

#include <cstdio>
#include <string>
#include <vector>

namespace testing_support {

using CallLog = std::vector<std::string>;

// Taking doubles lets ids and fractional values share one list. %g keeps six significant digits,
// so 7 prints as "7" but 1234567 as "1.23457e+06". An empty list returns the bare operation
// without a trailing space, which calls_of would not match.
inline std::string call_line(const char* operation, std::initializer_list<double> args)
{
    std::string line = operation;
    // A space goes before the first argument, then commas.
    const char* separator = " ";
    for (double value : args) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", value);
        line += separator;
        line += text;
        separator = ",";
    }
    return line;
}

// The lines of the log that are calls of the operation.
inline CallLog calls_of(const CallLog& log, const std::string& operation)
{
    // The space added to the operation makes the match whole-word: asking for "OnButtonPressed"
    // skips "OnButtonPressedCount 7,2".
    CallLog lines;
    for (const std::string& line : log)
        if (line.compare(0, operation.size() + 1, operation + " ") == 0)
            lines.push_back(line);
    return lines;
}

// Records every button call; the pressed-with-count call also reaches the
// plain press through the base, as a real listener's would.
class RecordingButtonListener : public Vivra::ButtonListener {
public:
    explicit RecordingButtonListener(CallLog& sharedLog) : log(sharedLog) {}
    CallLog& log;

    void OnButtonPressedCount(int32_t id, int32_t count) override
    {
        // Logged before the base call, so the count line precedes the plain press line that the
        // base call brings about.
        log.push_back(call_line("OnButtonPressedCount", {double(id), double(count)}));
        ButtonListener::OnButtonPressedCount(id, count);
    }
    void OnButtonPressed(int32_t id) override { log.push_back(call_line("OnButtonPressed", {double(id)})); }
    void OnButtonReleased(int32_t id) override { log.push_back(call_line("OnButtonReleased", {double(id)})); }
    void OnButtonHeldTick(int32_t id) override { log.push_back(call_line("OnButtonHeldTick", {double(id)})); }
    void OnButtonHoverStart(int32_t id) override { log.push_back(call_line("OnButtonHoverStart", {double(id)})); }
    void OnButtonHoverEnd(int32_t id) override { log.push_back(call_line("OnButtonHoverEnd", {double(id)})); }
    void OnButtonHoverMove(int32_t id, int32_t x, int32_t y) override
    {
        log.push_back(call_line("OnButtonHoverMove", {double(id), double(x), double(y)}));
    }
};

class RecordingScrollListener : public Vivra::ScrollListener {
public:
    explicit RecordingScrollListener(CallLog& sharedLog) : log(sharedLog) {}
    CallLog& log;

    // The position stays fractional: id 3 at one third logs "OnScrolled 3,0.333333".
    void OnScrolled(int32_t id, double position) override
    {
        log.push_back(call_line("OnScrolled", {double(id), position}));
    }
};

class RecordingSliderListener : public Vivra::SliderListener {
public:
    explicit RecordingSliderListener(CallLog& sharedLog) : log(sharedLog) {}
    CallLog& log;

    // Values that differ only beyond the sixth significant digit log the same line.
    void OnSliderMoved(int32_t id, double value) override
    {
        log.push_back(call_line("OnSliderMoved", {double(id), value}));
    }
};

class RecordingListListener : public Vivra::ListListener {
public:
    explicit RecordingListListener(CallLog& sharedLog) : log(sharedLog) {}
    CallLog& log;

    void OnListLineClicked(int32_t id, int32_t line, int32_t count) override
    {
        log.push_back(call_line("OnListLineClicked", {double(id), double(line), double(count)}));
    }
    void OnListDetached(int32_t id) override { log.push_back(call_line("OnListDetached", {double(id)})); }
    // The old line comes before the new one, and negative numbers keep their sign:
    // "OnListHoverChanged 4,-1,2" is a change from -1 to 2.
    void OnListHoverChanged(int32_t id, int32_t oldLine, int32_t newLine) override
    {
        log.push_back(call_line("OnListHoverChanged", {double(id), double(oldLine), double(newLine)}));
    }
};

} // namespace testing_support
