#pragma once
// Recording stand-ins for the application's neighbours: the widget manager,
// the display, the sound manager and the music back end. Each appends what it
// is asked to a Trace; the loop-rate calls (ticks, draws, fades) only when
// asked to, and to a compact string of letters instead.
#include "engine/display/D3DInterface.h"
#include "engine/display/D3DTester.h"
#include "engine/display/DDInterface.h"
#include "engine/images/MemoryImage.h"
#include "engine/sound/MusicInterface.h"
#include "engine/sound/SoundManager.h"
#include "engine/widgets/Dialog.h"
#include "engine/widgets/WidgetManager.h"
#include "platform/time.h"
#include "support/trace.h"

#include <functional>
#include <memory>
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
// run inside each tick and draw, onDestroy inside the destructor. Input,
// focus, modality and children go to calls, one line each ("HandleKeyDown
// 0x41", "HandlePointerDown 10,20,1"), after the base has kept its key states
// and held buttons.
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

    bool HandlePointerMove(int32_t x, int32_t y) override
    {
        record("HandlePointerMove " + point(x, y));
        return WidgetManager::HandlePointerMove(x, y);
    }
    bool HandlePointerDown(int32_t x, int32_t y, int32_t code) override
    {
        record("HandlePointerDown " + point(x, y) + "," + std::to_string(code));
        return WidgetManager::HandlePointerDown(x, y, code);
    }
    bool HandlePointerUp(int32_t x, int32_t y, int32_t code) override
    {
        record("HandlePointerUp " + point(x, y) + "," + std::to_string(code));
        return WidgetManager::HandlePointerUp(x, y, code);
    }
    bool HandlePointerExit() override
    {
        record("HandlePointerExit");
        return WidgetManager::HandlePointerExit();
    }
    void HandleWheel(int32_t delta) override { record("HandleWheel " + std::to_string(delta)); }
    bool HandleKeyDown(int32_t key) override
    {
        record("HandleKeyDown " + hex(key));
        return WidgetManager::HandleKeyDown(key);
    }
    bool HandleKeyUp(int32_t key) override
    {
        record("HandleKeyUp " + hex(key));
        return WidgetManager::HandleKeyUp(key);
    }
    bool HandleChar(char16_t character) override
    {
        record("HandleChar " + hex(character));
        return true;
    }
    void OnAppFocusGained() override { record("OnAppFocusGained"); }
    void OnAppFocusLost() override
    {
        record("OnAppFocusLost");
        WidgetManager::OnAppFocusLost();
    }
    void ReleaseHeldButtons() override { record("ReleaseHeldButtons"); }
    using WidgetManager::AddBaseModal;
    void AddBaseModal(Vivra::Widget* widget) override { record("AddBaseModal " + name(widget)); }
    void RemoveBaseModal(Vivra::Widget* widget) override { record("RemoveBaseModal " + name(widget)); }
    void AttachChild(Vivra::Widget* widget) override { record("AttachChild " + name(widget)); }
    void DetachChild(Vivra::Widget* widget) override { record("DetachChild " + name(widget)); }
    void PropagateSystemColours() override { record("PropagateSystemColours"); }

    static std::string hex(int32_t value)
    {
        char text[16];
        std::snprintf(text, sizeof text, "0x%02X", unsigned(value));
        return text;
    }

    std::vector<std::string> calls;

    std::string letters;
    int ticks = 0;
    std::vector<float> partials;
    std::vector<std::uint32_t> drawTimes;
    bool drawResult = true;
    std::function<void()> onDraw;
    std::function<void()> onTick;
    std::function<void()> onDestroy;

private:
    void record(std::string call) { calls.push_back(std::move(call)); }
    static std::string point(int32_t x, int32_t y) { return std::to_string(x) + "," + std::to_string(y); }
    // Dialogs by their id, other widgets as "widget".
    static std::string name(Vivra::Widget* widget)
    {
        if (auto* dialog = dynamic_cast<Vivra::Dialog*>(widget))
            return "dialog " + std::to_string(dialog->id);
        return "widget";
    }

    Trace& m_trace;
};

// A dialog that needs a quarter of its width as height and says when it is
// deleted ("~Dialog <id>").
class FakeDialog : public Vivra::Dialog {
public:
    FakeDialog(Trace& trace, int32_t id, bool modal)
        : Dialog(id, modal, u"header", u"body", u"footer", 0), m_trace(trace)
    {
    }
    ~FakeDialog() override { m_trace.add("~Dialog " + std::to_string(id)); }
    int32_t NeededHeight(int32_t w) override { return w / 4; }

private:
    Trace& m_trace;
};

// A 3D device that counts the images whose textures it is told to drop.
class CountingD3D : public Vivra::D3DInterface {
public:
    CountingD3D(Vivra::DDInterface* display, int* removed) : D3DInterface(display), m_removed(removed) {}
    void RemoveImageData(Vivra::MemoryImage& image) override
    {
        ++*m_removed;
        D3DInterface::RemoveImageData(image);
    }

private:
    int* m_removed;
};

// A display whose frame is a picture the test gives; accelerated when asked.
// *finalIs3D receives the accelerated flag it had when it was deleted.
class FakeDisplay : public Vivra::DDInterface {
public:
    FakeDisplay(Vivra::VivraAppBase* app, Trace& trace) : DDInterface(app), m_trace(trace)
    {
        delete d3d;
        d3d = new CountingD3D(this, &removedImageData);
    }
    ~FakeDisplay() override
    {
        if (finalIs3D)
            *finalIs3D = is3D;
        m_trace.add("~Display");
    }

    // Settles the 3D test before it runs: an empty failure passes it, any
    // other text is a display that cannot accelerate.
    void SetAccelerationVerdict(const std::string& failure)
    {
        delete d3dTester;
        d3dTester = new Vivra::D3DTester(app);
        d3dTester->failureReason = failure;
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

// A playing sound: its calls go to the trace as "sound <id> ...".
class FakeSoundInstance : public Vivra::SoundInstance {
public:
    FakeSoundInstance(Trace& trace, int32_t id) : m_trace(trace), m_id(id) {}
    void SetBaseBalance(int32_t pan) override { m_trace.add(prefix() + "SetBaseBalance " + std::to_string(pan)); }
    bool Start(bool loop, bool releaseWhenDone) override
    {
        m_trace.add(prefix() + "Start loop=" + std::to_string(loop) + " release=" + std::to_string(releaseWhenDone));
        return true;
    }

private:
    std::string prefix() const { return "sound " + std::to_string(m_id) + " "; }
    Trace& m_trace;
    int32_t m_id;
};

// Sounds whose id is in loaded spawn instances, which the manager keeps.
class FakeSoundManager : public Vivra::SoundManager {
public:
    explicit FakeSoundManager(Trace& trace) : m_trace(trace) {}
    ~FakeSoundManager() override { m_trace.add("~SoundManager"); }
    void SetEffectsVolume(double volume) override { m_trace.add(format_volume("SetEffectsVolume", volume)); }
    Vivra::SoundInstance* SpawnInstance(int32_t id) override
    {
        m_trace.add("SpawnInstance " + std::to_string(id));
        for (int32_t known : loaded) {
            if (known == id) {
                instances.push_back(std::make_unique<FakeSoundInstance>(m_trace, id));
                return instances.back().get();
            }
        }
        return nullptr;
    }
    double GetMixerVolume() override { return mixerVolume; }
    void SetMixerVolume(double volume) override
    {
        mixerVolume = volume;
        m_trace.add(format_volume("SetMixerVolume", volume));
    }

    std::vector<int32_t> loaded;
    double mixerVolume = 0.5;
    std::vector<std::unique_ptr<FakeSoundInstance>> instances;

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
