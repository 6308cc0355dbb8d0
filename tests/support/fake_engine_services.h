#pragma once
// Recording stand-ins for the application's neighbours: the widget manager,
// the display, the sound manager and the music back end. Each appends what it
// is asked to a Trace; the loop-rate calls (ticks, draws, fades) only when
// asked to, and to a compact string of letters instead.
#include "engine/display/DDInterface.h"
#include "engine/images/MemoryImage.h"
#include "engine/sound/MusicInterface.h"
#include "engine/sound/SoundManager.h"
#include "engine/widgets/WidgetManager.h"
#include "platform/time.h"
#include "support/trace.h"

#include <functional>
#include <string>
#include <vector>

namespace testing_support {

inline std::string format_volume(const char* name, double volume)
{
    char text[64];
    std::snprintf(text, sizeof text, "%s %.2f", name, volume);
    return text;
}

// Ticks are 'U', partial ticks 'P', draws 'D' in letters; onTick and onDraw
// run inside each tick and draw, onDestroy inside the destructor.
class FakeWidgetManager : public Vivra::WidgetManager {
public:
    FakeWidgetManager(Vivra::VivraAppBase* app, Trace& trace) : WidgetManager(app), m_trace(trace) {}
    ~FakeWidgetManager() override
    {
        if (onDestroy)
            onDestroy();
        m_trace.add("~WidgetManager");
    }

    void SetPointerMapping(const Vivra::IntRect& logical, const Vivra::IntRect& source) override
    {
        WidgetManager::SetPointerMapping(logical, source);
        m_trace.add("SetPointerMapping " + std::to_string(logical.x) + "," + std::to_string(logical.y) + "," +
                    std::to_string(logical.width) + "," + std::to_string(logical.height));
    }
    bool TickFrame() override
    {
        letters += 'U';
        ++ticks;
        if (onTick)
            onTick();
        return true;
    }
    bool TickFramePartial(float fraction) override
    {
        letters += 'P';
        partials.push_back(fraction);
        return true;
    }
    bool DrawScreen() override
    {
        letters += 'D';
        drawTimes.push_back(platform::GetTickCount());
        if (onDraw)
            onDraw();
        return drawResult;
    }
    void FlagTreeRedraw() override { m_trace.add("FlagTreeRedraw"); }

    std::string letters;
    int ticks = 0;
    std::vector<float> partials;
    std::vector<std::uint32_t> drawTimes;
    bool drawResult = true;
    std::function<void()> onDraw;
    std::function<void()> onTick;
    std::function<void()> onDestroy;

private:
    Trace& m_trace;
};

// A display whose frame is a picture the test gives; accelerated when asked.
// *finalIs3D receives the accelerated flag it had when it was deleted.
class FakeDisplay : public Vivra::DDInterface {
public:
    FakeDisplay(Vivra::VivraAppBase* app, Trace& trace) : DDInterface(app), m_trace(trace) {}
    ~FakeDisplay() override
    {
        if (finalIs3D)
            *finalIs3D = is3D;
        m_trace.add("~Display");
    }

    bool Redraw(const Vivra::IntRect*) override
    {
        ++presents;
        if (onRedraw)
            onRedraw();
        return redrawResult;
    }
    bool HasDrawSurface() const override { return !frame.empty(); }
    bool CopyDrawSurface(Vivra::MemoryImage& into) override
    {
        if (frame.empty())
            return false;
        into.SetPixels(frame.data(), frameWidth, frameHeight, false);
        return true;
    }
    void RemoveImageData(Vivra::MemoryImage&) override { ++removedImageData; }

    std::vector<std::uint32_t> frame;
    std::int32_t frameWidth = 0;
    std::int32_t frameHeight = 0;
    bool redrawResult = true;
    std::function<void()> onRedraw;  // runs inside each present
    int presents = 0;
    int removedImageData = 0;
    bool* finalIs3D = nullptr;

private:
    Trace& m_trace;
};

class FakeSoundManager : public Vivra::SoundManager {
public:
    explicit FakeSoundManager(Trace& trace) : m_trace(trace) {}
    ~FakeSoundManager() override { m_trace.add("~SoundManager"); }
    void SetEffectsVolume(double volume) override { m_trace.add(format_volume("SetEffectsVolume", volume)); }

private:
    Trace& m_trace;
};

// Fades are counted, not traced: they come once per update.
class FakeMusic : public Vivra::MusicInterface {
public:
    explicit FakeMusic(Trace& trace) : m_trace(trace) {}
    ~FakeMusic() override { m_trace.add("~MusicInterface"); }
    void SetMusicVolume(double volume) override { m_trace.add(format_volume("SetMusicVolume", volume)); }
    void StopAllTracks() override { m_trace.add("StopAllTracks"); }
    void TickFades() override { ++fades; }

    int fades = 0;

private:
    Trace& m_trace;
};

} // namespace testing_support
