#pragma once
// The test application: the engine's application base with every hook and
// neighbour recorded in one Trace. It replaces the widget manager and the
// resource manager after construction (as the wrapper does), sets a fake
// sound manager before Initialize, and makes a fake display in
// CreateMainWindow. Its product name is unique to the process, so tests that
// run side by side never meet in the single-instance lock.
#include "engine/app/VivraAppBase.h"
#include "engine/resources/ResourceManager.h"
#include "engine/sound/DSoundManager.h"
#include "support/fake_engine_services.h"
#include "support/trace.h"

#include <unistd.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>

namespace testing_support {

// What the exit hook throws in place of ending the process.
struct ExitCalled : std::runtime_error {
    explicit ExitCalled(int exitCode) : std::runtime_error("exit"), code(exitCode) {}
    int code;
};

class ScopedExitHook {
public:
    ScopedExitHook() : m_previous(Vivra::SetExitHookForTesting(&Throw)) {}
    ~ScopedExitHook() { Vivra::SetExitHookForTesting(m_previous); }
    ScopedExitHook(const ScopedExitHook&) = delete;
    ScopedExitHook& operator=(const ScopedExitHook&) = delete;

private:
    static void Throw(int code) { throw ExitCalled(code); }
    Vivra::ExitHook m_previous;
};

class FakeResourceManager : public Vivra::ResourceManager {
public:
    FakeResourceManager(Vivra::VivraAppBase* app, Trace& trace) : ResourceManager(app), m_trace(trace) {}
    ~FakeResourceManager() override { m_trace.add("~ResourceManager"); }

private:
    Trace& m_trace;
};

inline std::string unique_product_name()
{
    static std::atomic<int> counter{0};
    return "VivraTest-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

class TestApp : public Vivra::VivraAppBase {
public:
    // The trace lives outside the application so that its destruction can be
    // checked after the object is gone.
    explicit TestApp(Trace& trace, std::string product = unique_product_name()) : m_trace(trace)
    {
        companyName = "VivraTests";
        productName = std::move(product);
        delete widgetManager;
        widgetManager = manager = new FakeWidgetManager(this, trace);
        delete resourceManager;
        resourceManager = new FakeResourceManager(this, trace);
        // A manager without device, so that Initialize makes none: one with a
        // window would open the sound device and its thread.
        soundManager = new Vivra::DSoundManager(nullptr, false);
    }

    // Sets the fake sound manager (before Initialize).
    FakeSoundManager* AddSoundManager()
    {
        delete soundManager;
        auto* sound = new FakeSoundManager(m_trace);
        soundManager = sound;
        return sound;
    }

    void PreInitHook() override { m_trace.add("PreInitHook"); }
    void LoadSettings() override { m_trace.add("LoadSettings"); }
    void SaveSettings() override { m_trace.add("SaveSettings"); }
    void ReadCommandLine() override { m_trace.add("ReadCommandLine"); }
    bool ChangeDirectoryHook(const std::string&) override
    {
        m_trace.add("ChangeDirectoryHook");
        return true;  // the tests' working folder stays
    }
    void BeforeDisplayHook() override { m_trace.add("BeforeDisplayHook"); }
    void CreateMainWindow() override
    {
        m_trace.add("CreateMainWindow");
        if (!display)
            display = fakeDisplay = new FakeDisplay(this, m_trace);
    }
    Vivra::MusicInterface* CreateMusicBackend(platform::HWND) override
    {
        m_trace.add("CreateMusicBackend");
        return music = new FakeMusic(m_trace);
    }
    void LifecycleHook() override { m_trace.add("LifecycleHook"); }
    void ShutdownHook() override
    {
        m_trace.add("ShutdownHook");
        shutdownThread = platform::CurrentThreadId();
    }
    void AfterLoopHook() override { m_trace.add("AfterLoopHook"); }
    void LoadingThreadBody() override
    {
        m_trace.add("LoadingThreadBody");
        if (loadingBody)
            loadingBody();
    }
    void OnLoadingCompleted() override
    {
        m_trace.add("OnLoadingCompleted");
        if (onLoadingCompleted)
            onLoadingCompleted();
    }
    Vivra::MemoryImage* GetImage(const std::string& fileName, bool commitBits) override
    {
        ++imageLoads;
        if (loadImage)
            return loadImage(fileName);
        return VivraAppBase::GetImage(fileName, commitBits);
    }

    using VivraAppBase::AccumulateTime;
    using VivraAppBase::ApplyStrikeRule;
    using VivraAppBase::ConfirmHardwareAcceleration;
    using VivraAppBase::DeleteDeferredWidgets;
    using VivraAppBase::JoinLoadingThread;
    using VivraAppBase::StartLoadingThread;
    using VivraAppBase::WriteFrameStatistics;

    FakeWidgetManager* manager = nullptr;
    FakeDisplay* fakeDisplay = nullptr;
    FakeMusic* music = nullptr;
    std::function<void()> loadingBody;
    std::function<void()> onLoadingCompleted;
    std::function<Vivra::MemoryImage*(const std::string&)> loadImage;
    std::atomic<int> imageLoads{0};
    std::atomic<platform::DWORD> shutdownThread{0};

private:
    Trace& m_trace;
};

} // namespace testing_support
