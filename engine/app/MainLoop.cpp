// The main loop: pumping input, fixed-step logic updates, drawing or sleeping.
//
// Every time here is the platform's 32-bit tick count, so differences are
// taken modulo 2^32 (platform::TickDifference) and "before" is the sign of a
// difference, never a comparison of two counts: the loop runs the same across
// the tick count's wrap.
#include "engine/app/VivraAppBase.h"

#include "engine/display/DDInterface.h"
#include "engine/images/MemoryImage.h"
#include "engine/sound/MusicInterface.h"
#include "engine/sound/SoundManager.h"
#include "engine/widgets/Widget.h"
#include "engine/widgets/WidgetManager.h"
#include "platform/idle.h"
#include "platform/time.h"

#include <algorithm>
#include <cmath>

namespace Vivra {

namespace {

// Signed distance from earlier to later, modulo 2^32.
int32_t TicksSince(uint32_t later, uint32_t earlier)
{
    return static_cast<int32_t>(platform::TickDifference(later, earlier));
}

} // namespace

void VivraAppBase::RunLoop()
{
    if (shutDown.load())
        return;
    while (!shutDown.load()) {
        closing = false;
        LoopIteration();
    }
}

bool VivraAppBase::LoopIteration()
{
    bool updated = false;
    while (!updated) {
        if (!LoopStep(&updated))
            return false;
    }
    return true;
}

bool VivraAppBase::LoopStep(bool* updated)
{
    *updated = false;
    if (closing.load())
        return false;
    if (loopState == 3)
        loopState = 0;
    ++loopDepth;
    if (loopState == 0) {
        // The window messages feed the input queue (the demo player joins
        // here); one queued message is handed on per step.
        PumpWindowMessages();
        FeedDemoRecords();
        ProcessQueuedMessages(true);
        if (inputQueue.empty())
            loopState = 1;
    } else if (stepMode == 0) {
        const int32_t before = updateCount;
        PaceFrame(true);
        *updated = updateCount != before;
    } else if (stepMode == 1) {
        stepMode = 2;
        TryUpdate();
        UpdatePartial(1.0f);
        DrawFrame();
    } else {
        platform::Sleep(uint32_t(frameTime));
        loopState = 3;
    }
    --loopDepth;
    return true;
}

bool VivraAppBase::ProcessQueuedMessages(bool oneOnly)
{
    while (!inputQueue.empty()) {
        const platform::MSG message = inputQueue.front();
        inputQueue.pop_front();
        RecordQueuedMessage(message);
        // While a demo plays, live input is not dispatched; only a close
        // gets through, so that the player can end playback, and everything
        // while a playback dialog waits for the player.
        if (!playingDemo || demoDialogOpen || message.message == platform::WM_CLOSE)
            DispatchQueuedMessage(message);
        if (oneOnly)
            break;
    }
    return !inputQueue.empty();
}

bool VivraAppBase::PaceFrame(bool allowSleep)
{
    double step;
    double fraction;
    if (smoothUpdating) {
        step = (1000.0 / refreshRate) / updateMultiplier;
        fraction = 1000.0 / (double(frameTime) * refreshRate);
    } else {
        step = frameTime / updateMultiplier;
        fraction = 1.0;
    }
    const bool vsyncPath = !playingDemo && smoothUpdating && !lastDrawSkipped && !refreshRateGuessed &&
                           (!displayWindowed || (waitForVSync && !vsyncBySleeping));

    if (terminateRequested.load())
        Terminate();

    if (playingDemo && demoDialogOpen) {
        // The run holds still under a playback dialog; only the widgets are
        // drawn.
        DrawFrame();
        platform::Sleep(uint32_t(std::max(frameTime, 1)));
        DeleteDeferredWidgets();
        return true;
    }
    if (playingDemo && FastForward(fraction))
        return true;

    if (paused || updateMultiplier <= 0) {
        DeleteDeferredWidgets();
        return true;
    }

    const uint32_t now = platform::timeGetTime();
    uint32_t slept = 0;
    if (!vsyncPath)
        AccumulateTime(now);

    bool didUpdate = false;
    if (loopState == 1) {
        ++pendingUpdates;
        const bool drawIsOwed =
            pendingUpdates >= int32_t(std::ceil(updateMultiplier * 10)) && loadingCompletionHandled;
        if (!drawIsOwed) {
            bool update;
            if (vsyncPath)
                update = !updatedSinceDraw || double(int32_t(step * 0.75)) <= carriedTime;
            else
                update = carriedTime >= step;
            if (update) {
                if (!playingDemo && updateMultiplier == 1.0)
                    ApplyStrikeRule(now);
                // Due records first: the update waits for them.
                FeedDemoRecords();
                if (TryUpdate())
                    loopState = 2;
                updatedSinceDraw = true;
                didUpdate = true;
            }
        }
    } else if (loopState == 2) {
        loopState = 3;
        fractionAccumulator += fraction - 1.0;
        DeleteDeferredWidgets();
        while (fractionAccumulator >= 1.0) {
            FeedDemoRecords();
            ++pendingUpdates;
            if (!TryUpdate())
                break;
            DeleteDeferredWidgets();
            fractionAccumulator -= 1.0;
        }
        UpdatePartial(float(fraction));
        DeleteDeferredWidgets();
        carriedTime -= step;
        if (vsyncPath)
            carriedTime = std::max(carriedTime - 0.2, 0.0);
        if (catchUpSuppression > 0)
            carriedTime = 0.0;
        didUpdate = true;
    }

    if (!didUpdate) {
        loopState = 3;
        pendingUpdates = 0;
        if (updatedSinceDraw) {
            DrawFrame();
        } else {
            // Until the next update is due, in whole milliseconds of the
            // tick count that carried time is made of: rounded down, the
            // last fraction of a millisecond would be spent going round the
            // loop, pumping messages, until the tick count moved on.
            const int32_t sleep = int32_t(std::ceil(step - carriedTime));
            if (sleep > 0) {
                if (!allowSleep)
                    return false;
                ++sleepCount;
                platform::Sleep(uint32_t(sleep));
                slept = uint32_t(sleep);
            }
        }
    }

    if (lowCpuWhileLoading) {
        // The loader gets twice the main thread's own work time.
        const int32_t worked = TicksSince(platform::timeGetTime(), now) - int32_t(slept);
        const int32_t extra = std::min(2 * worked - int32_t(slept), 250);
        if (extra >= 0) {
            if (!allowSleep)
                return false;
            platform::Sleep(uint32_t(extra));
        }
    }

    DeleteDeferredWidgets();
    return true;
}

void VivraAppBase::AccumulateTime(uint32_t now)
{
    // A separate flag marks the first sample: a tick count of 0 is an
    // ordinary time once the count has wrapped.
    if (hasTimeSample) {
        const uint32_t elapsed = platform::TickDifference(now, lastTimeSample);
        carriedTime = std::min(carriedTime + double(elapsed), 200.0);
        catchUpSuppression = int32_t(std::max<int64_t>(0, int64_t(catchUpSuppression) - elapsed));
    }
    lastTimeSample = now;
    hasTimeSample = true;
}

void VivraAppBase::ResetTime()
{
    carriedTime = 0.0;
    lastTimeSample = platform::timeGetTime();
    hasTimeSample = true;
}

void VivraAppBase::ApplyStrikeRule(uint32_t now)
{
    // A second's worth of updates that took at most 800 ms, three times in a
    // row: the monitor refreshes faster than the game updates.
    ++strikeUpdateCount;
    if (strikeUpdateCount < (frameTime + 999) / frameTime)
        return;
    if (platform::TickDifference(now, strikeCheckTime) <= 800) {
        if (++strikes >= 3)
            refreshRateGuessed = true;
    } else {
        strikes = 0;
    }
    strikeCheckTime = now;
    strikeUpdateCount = 0;
}

bool VivraAppBase::TryUpdate()
{
    if (idlePaused)
        return false;
    if (loadingFinished.load() && !loadingCompletionHandled && (!playingDemo || demoLoadingComplete)) {
        platform::SetCurrentThreadPriority(platform::THREAD_PRIORITY_NORMAL);
        loadingCompletionHandled = true;
        lowCpuWhileLoading = false;
        // The marker goes first, so that what the completion reads from
        // outside comes after it in the demo, where playback meets it.
        if (recordingDemo && !shutDown.load()) {
            WriteRecordHeader();
            demoBuffer.WriteNumBits(0, 1);
            demoBuffer.WriteNumBits(9, 5);
        }
        OnLoadingCompleted();
    }
    if (playingDemo && (loadingCompletionHandled != demoLoadingComplete || ReadRecordHeader()))
        return false;
    UpdateOnce();
    return true;
}

bool VivraAppBase::FastForward(double fraction)
{
    const auto behind = [this] {
        // Running to the end stops at the end of the recording.
        if (runToEnd && updateCount >= demoTotalUpdates && DemoExhausted())
            runToEnd = false;
        return updateCount < fastForwardTarget || runToEnd;
    };
    if (behind()) {
        if (!mutedForFastForward && !singleStep) {
            mutedForFastForward = true;
            Mute(true);
        }
        do {
            const uint32_t now = platform::timeGetTime();
            lastTimeSample = now;
            hasTimeSample = true;
            carriedTime = 0.0;
            FeedDemoRecords();
            const int32_t before = updateCount;
            if (TryUpdate()) {
                fractionAccumulator += fraction - 1.0;
                DeleteDeferredWidgets();
                while (fractionAccumulator >= 1.0) {
                    FeedDemoRecords();
                    if (!TryUpdate())
                        break;
                    DeleteDeferredWidgets();
                    fractionAccumulator -= 1.0;
                }
                UpdatePartial(float(fraction));
                DeleteDeferredWidgets();
            }
            if (updateCount == before)
                return true;
            const uint32_t tick = platform::GetTickCount();
            if (platform::TickDifference(tick, m_fastForwardRedrawTime) >= 1000 || singleStep) {
                singleStep = false;
                m_fastForwardRedrawTime = tick;
                DrawFrame();
                return true;
            }
        } while (behind() && !shutDown.load());
    }
    if (mutedForFastForward) {
        mutedForFastForward = false;
        if (soundManager)
            soundManager->HaltAllInstances();
        Unmute(true);
    }
    return false;
}

void VivraAppBase::UpdateOnce()
{
    ++updateCount;
    if (!minimized)
        widgetManager->TickFrame();
    if (musicInterface)
        musicInterface->TickFades();
    SweepSharedImages();
}

void VivraAppBase::UpdatePartial(float fraction)
{
    if (smoothUpdating && !minimized)
        widgetManager->TickFramePartial(fraction);
}

bool VivraAppBase::DrawFrame()
{
    const uint32_t now = platform::timeGetTime();
    if (displayLost) {
        PresentFrame(nullptr);
        updatedSinceDraw = false;
        lastDrawSkipped = true;
        return false;
    }
    if (overlayOn)
        RenderOverlays();
    if (!m_idleChecked || platform::TickDifference(now, m_lastIdleCheck) > 1000) {
        m_idleChecked = true;
        m_lastIdleCheck = now;
        RunIdleCheck(now);
    }
    if (idlePaused) {
        updatedSinceDraw = false;
        lastDrawSkipped = true;
        return false;
    }

    inWidgetDraw = true;
    const bool drawn = widgetManager->DrawScreen();
    inWidgetDraw = false;
    const uint32_t widgetsDrawn = platform::timeGetTime();

    const bool nothingNew = !drawn && platform::TickDifference(now, lastPresentTime) < 1000 && !forcePresent;
    if (nothingNew || TicksSince(nextDrawTime, now) > 0) {
        lastDrawSkipped = true;
        updatedSinceDraw = false;
        return false;
    }

    ++drawCount;
    lastDrawSkipped = false;
    drawTime += int32_t(platform::TickDifference(widgetsDrawn, now));

    if (overlayOn && display) {
        if (MemoryImage* screen = display->GetScreenImage()) {
            MemoryImage* overlay = overlayKind == 1 ? m_pointerOverlay.image.get() : m_fpsOverlay.image.get();
            if (overlay) {
                const int32_t x = screen->Width() - overlay->Width() - 10;
                const int32_t y = screen->Height() - overlay->Height() - 10;
                DrawOverlay(*screen, overlayKind == 1 ? m_pointerOverlay : m_fpsOverlay, x, y);
                if (playingDemo && m_demoClockOverlay.image) {
                    MemoryImage* clock = m_demoClockOverlay.image.get();
                    DrawOverlay(*screen, m_demoClockOverlay, screen->Width() - clock->Width() - 10,
                                y - 5 - clock->Height());
                }
            }
        }
    }

    if (waitForVSync && displayWindowed && vsyncBySleeping && display) {
        const int32_t left = display->millisecondsPerFrame - TicksSince(platform::timeGetTime(), lastPresentTime);
        if (left > 0)
            platform::Sleep(uint32_t(left));
    }

    lastPresentTime = platform::timeGetTime();
    PresentFrame(nullptr);
    const uint32_t presentEnd = platform::timeGetTime();
    lastPresentEnd = presentEnd;
    framePresented = true;
    AccumulateTime(presentEnd);
    screenBltTime = int32_t(platform::TickDifference(presentEnd, lastPresentTime));

    if (loadingThreadRunning.load() && !loadingFinished.load()) {
        // While loading, draws are spaced by their own time plus 35 ms so the
        // loader keeps most of the processor.
        const int32_t elapsed = std::max(TicksSince(presentEnd, now), 15);
        nextDrawTime += uint32_t(elapsed + 35);
        if (TicksSince(nextDrawTime, presentEnd) > 0) {
            updatedSinceDraw = false;
            forcePresent = false;
            return true;
        }
    }
    nextDrawTime = presentEnd;
    updatedSinceDraw = false;
    forcePresent = false;
    return true;
}

void VivraAppBase::PresentFrame(const IntRect* rect)
{
    if (inWidgetDraw || shutDown.load() || idlePaused || !display)
        return;
    if (display->Redraw(rect)) {
        displayLost = false;
        lastRestoreAttempt = 0;
        restoreAttempted = false;
        return;
    }
    displayLost = true;
    DDInterface::threeDTrouble = false;
    PresentLost();
}

void VivraAppBase::PresentLost()
{
    // Once a second unless active, never for an inactive full-screen
    // display, never while minimised.
    const uint32_t now = platform::GetTickCount();
    if (minimized || (!active && !displayWindowed))
        return;
    if (!active && restoreAttempted && platform::TickDifference(now, lastRestoreAttempt) < 1000)
        return;
    lastRestoreAttempt = now;
    restoreAttempted = true;
    RestoreLostDisplay();
}

void VivraAppBase::RunIdleCheck(uint32_t now)
{
    if (screenSaverMode || !displayWindowed)
        return;
    if (!m_saverRead || platform::TickDifference(now, m_lastSaverRead) >= 10000) {
        m_saverRead = true;
        m_lastSaverRead = now;
        const platform::ScreenSaverState saver = platform::ScreenSaverSettings();
        m_saverEnabled = saver.enabled;
        m_idleLimit = std::max<int64_t>(int64_t(saver.timeoutSeconds) - 2, 1) * 1000;
        if (!saver.enabled)
            idlePaused = false;
    }
    uint32_t lastInput = 0;
    if (platform::LastInputTime(&lastInput))
        lastInputTime = TicksSince(lastInput, now) > 0 ? now : lastInput;
    if (!m_saverEnabled)
        return;
    const uint32_t idle = platform::TickDifference(now, lastInputTime);
    if (idlePaused) {
        if (platform::ScreenSaverSettings().running)
            return;
        if (idle < m_idleLimit) {
            idlePaused = false;
            widgetManager->FlagTreeRedraw();
        }
    } else if (idle > m_idleLimit) {
        idlePaused = true;
    }
}

void VivraAppBase::QueueWidgetDeletion(Widget* widget) { m_deferredDeletions.emplace_back(loopDepth, widget); }

void VivraAppBase::DeleteDeferredWidgets()
{
    // Entries queued by a shallower loop stay: that loop may still be using
    // them. A deleted widget may queue others, so the walk starts over.
    for (auto it = m_deferredDeletions.begin(); it != m_deferredDeletions.end();) {
        if (it->first >= loopDepth) {
            Widget* widget = it->second;
            m_deferredDeletions.erase(it);
            delete widget;
            it = m_deferredDeletions.begin();
        } else {
            ++it;
        }
    }
}

} // namespace Vivra
