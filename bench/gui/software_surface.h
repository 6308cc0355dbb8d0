#pragma once
// The draw surface of an 800 × 600 software display at 32 bits without
// acceleration, in a window of its own (SDL's dummy video driver), for the
// benchmarks that draw whole frames.
#include "engine/display/DDInterface.h"
#include "platform/debug.h"
#include "platform/window.h"
#include "support/test_app.h"

namespace bench_support {

class SoftwareSurface {
public:
    // class_name: the window class, one per benchmark.
    explicit SoftwareSurface(const char16_t* class_name) : m_app(m_trace), m_display(&m_app)
    {
        m_app.width = 800;
        m_app.height = 600;
        m_app.bitDepth = 32;
        platform::WNDCLASSW windowClass;
        windowClass.lpfnWndProc = &plain_proc;
        windowClass.lpszClassName = class_name;
        platform::RegisterClassW(windowClass);
        m_window = platform::CreateWindowExW(0, class_name, u"bench", platform::WS_POPUP | platform::WS_VISIBLE, 0,
                                             0, 800, 600, nullptr);
        m_display.is3D = false;
        // Init's report of the display sizes is not the benchmark's output.
        const platform::DebugOutputSink previous = platform::SetDebugOutputSink([](const char*) {});
        m_ready = m_window && m_display.Init(m_window, true) == 0;
        platform::SetDebugOutputSink(previous);
    }
    ~SoftwareSurface()
    {
        m_display.Cleanup();
        if (m_window)
            platform::DestroyWindow(m_window);
    }
    SoftwareSurface(const SoftwareSurface&) = delete;
    SoftwareSurface& operator=(const SoftwareSurface&) = delete;

    bool ready() const { return m_ready; }
    Vivra::Image* image() { return m_display.GetScreenImage(); }
    Vivra::DDInterface* display() { return &m_display; }
    testing_support::TestApp& app() { return m_app; }

private:
    static platform::LRESULT plain_proc(platform::HWND window, platform::UINT message, platform::WPARAM wParam,
                                        platform::LPARAM lParam)
    {
        return platform::DefWindowProcW(window, message, wParam, lParam);
    }

    testing_support::Trace m_trace;
    testing_support::TestApp m_app;
    Vivra::DDInterface m_display;
    platform::HWND m_window = nullptr;
    bool m_ready = false;
};

} // namespace bench_support
