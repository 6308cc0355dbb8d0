// The developer keys, the on-screen overlays and screenshots.
#include "engine/app/VivraAppBase.h"
#include "engine/app/NumberedName.h"

#include "engine/devtools/Diagnostics.h"
#include "engine/devtools/PerfTimer.h"
#include "engine/devtools/Stopwatch.h"
#ifdef VIVRA_DEVELOPER_TOOLS
#include "engine/devtools/ModVal.h"
#endif
#include "engine/display/DDInterface.h"
#include "engine/font/SysFont.h"
#include "engine/graphics/Graphics.h"
#include "engine/imagelib/ImageLib.h"
#include "engine/images/MemoryImage.h"
#include "engine/util/Folders.h"
#include "engine/util/TextUtil.h"
#include "engine/widgets/WidgetManager.h"
#include "platform/time.h"

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>

namespace Vivra {

// The result does not tell whether a key did something: R, F3 and F2 return false even after
// acting, while F8, F10 and F11 return true unless the developer tools are needed and not allowed.
bool VivraAppBase::OnDebugKey(int key)
{
    const uint8_t* keys = widgetManager->keyStates;
    const bool shift = keys[platform::VK_SHIFT] != 0;
    const bool ctrl = keys[platform::VK_CONTROL] != 0;
    // Read by the reload key, which only a build with the tweaking has.
    [[maybe_unused]] const bool alt = keys[platform::VK_MENU] != 0;

    // The keys that reload code values, write dumps and switch acceleration
    // act only where the developer tools are allowed.
    const bool allowed = DeveloperToolsAllowed();
    switch (key) {
    case platform::VK_R:
#ifdef VIVRA_DEVELOPER_TOOLS
        // The system's click sound of a reload that worked has no
        // counterpart; one that did not lets go of every key. A build
        // without the tweaking has nothing to reload: the key does nothing.
        if (alt && allowed && !ReloadTweakedValues())
            std::fill(widgetManager->keyStates, widgetManager->keyStates + WidgetManager::kKeyCount, 0);
#endif
        return false;
    case platform::VK_F3:
        // Shift turns the overlay on and steps between kind 0, the frame rate, and kind 1, the
        // pointer position. The plain key switches the overlay on or off and keeps the kind.
        if (shift) {
            overlayOn = true;
            overlayKind = (overlayKind + 1) % 2;
        } else {
            overlayOn = !overlayOn;
        }
        widgetManager->FlagTreeRedraw();
        if (overlayOn) {
            // Counting starts afresh, so the time the overlay was hidden does not lower the first
            // rate. The flag makes RenderOverlays refresh the text without waiting a full second.
            m_fpsFrames = 0;
            GlobalStopwatch().Start();
            m_fpsRefreshNow = true;
        }
        return false;
    case platform::VK_F8:
        if (!allowed)
            return false;
        if (shift) {
            // SetAcceleration falls back to software drawing when the accelerated display cannot
            // be set up, so the message asks Is3DActive again instead of assuming that the switch
            // worked.
            SetAcceleration(!Is3DActive(), true);
            ShowMessageA(FormatText("3D-Mode: %s", Is3DActive() ? "ON" : "OFF"), "Mode Switch", platform::MB_OK);
            ResetTime();
        } else {
            Show3DInformation();
        }
        return true;
    case platform::VK_F10:
        if (ctrl) {
            // Toggles quarter speed. A multiplier other than 0.25 is not remembered: from 2.0 the
            // first press gives 0.25 and the second gives 1.0.
            updateMultiplier = updateMultiplier == 0.25 ? 1.0 : 0.25;
        } else if (shift) {
            stepMode = 0;
            ResetTime();
        } else {
            stepMode = 1;
        }
        return true;
    case platform::VK_F11:
        // Only the image dump needs permission; a plain screenshot is open to everyone.
        if (shift && !allowed)
            return false;
        if (shift)
            WriteImageDump();
        else
            TakeScreenshot();
        return true;
    case platform::VK_F2:
        if (!allowed)
            return false;
        // The first press starts the measurement and the next one ends it and shows the results.
        if (!PerfTimer::IsRunning()) {
            StartPerfTimer();
            ResetTime();
        } else {
            ShowMessageA(StopPerfTimer(), "Perf Results", platform::MB_OK);
            ResetTime();
        }
        return false;
    default:
        return false;
    }
}

bool VivraAppBase::ReloadTweakedValues()
{
#ifdef VIVRA_DEVELOPER_TOOLS
    return ReloadModValues();
#else
    return false;
#endif
}

void VivraAppBase::Show3DInformation()
{
    ShowMessageA(GetVideoStatsText(*this), "Video Stats", platform::MB_OK);
    presentResetTime = platform::timeGetTime();
}

void VivraAppBase::WriteImageDump() { DumpImageList(*this); }

void VivraAppBase::StartPerfTimer()
{
    PerfTimer::Start();
    perfTimerRunning = true;
}

std::string VivraAppBase::StopPerfTimer()
{
    PerfTimer::Stop();
    perfTimerRunning = false;
    return PerfTimer::GetResults();
}

// Refreshes the overlay texts but does not put them on the frame, which is DrawOverlay's part.
// Each call with the frame rate overlay selected counts as one frame. The demo clock is refreshed
// whichever kind is selected.
void VivraAppBase::RenderOverlays()
{
    if (overlayKind == 0) {
        ++m_fpsFrames;
        Stopwatch& stopwatch = GlobalStopwatch();
        const double elapsed = stopwatch.GetMilliseconds();
        // The rate is averaged over the time that really passed, not an assumed second: 90 frames
        // in 1500 ms show as 60.
        if (m_fpsRefreshNow || elapsed >= 1000.0) {
            // Right after a toggle no time has passed yet: nothing to count.
            const int fps = elapsed > 0 ? int(std::lround(m_fpsFrames * 1000.0 / elapsed)) : 0;
            m_fpsFrames = 0;
            stopwatch.Start();
            m_fpsRefreshNow = false;
            RefreshOverlay(m_fpsOverlay, FormatText("FPS: %d", fps));
        }
    } else if (overlayKind == 1) {
        RefreshOverlay(m_pointerOverlay,
                       FormatText("%d,%d", widgetManager->lastPointerX, widgetManager->lastPointerY));
    }
    if (playingDemo) {
        const uint32_t now = platform::timeGetTime();
        // The refresh follows the speed of the run: at a multiplier of 0.25 the period is 4000 ms.
        // A multiplier of zero or less falls back to 1000 ms and avoids the division.
        const double period = updateMultiplier > 0 ? 1000.0 / updateMultiplier : 1000.0;
        if (!m_demoClockShown || platform::TickDifference(now, m_demoClockRefreshTime) >= period) {
            m_demoClockShown = true;
            m_demoClockRefreshTime = now;
            // Remaining updates times milliseconds per update, as whole seconds. With 372,500
            // updates left and a frameTime of 10 this is 3725 seconds, shown as 01:02:05. The
            // 64-bit product cannot overflow on long demos, and a run past the recorded total
            // shows zero.
            const int64_t left = std::max<int64_t>(0, int64_t(demoTotalUpdates) - updateCount) * frameTime / 1000;
            RefreshOverlay(m_demoClockOverlay, FormatText("%02d:%02d:%02d", int(left / 3600), int(left / 60 % 60),
                                                          int(left % 60)));
        }
    }
}

void VivraAppBase::RefreshOverlay(Overlay& overlay, std::string text)
{
    // The image and font are made at the first refresh, so an overlay that was never refreshed has
    // no image and DrawOverlay skips it.
    if (!overlay.image) {
        overlay.image = std::make_unique<MemoryImage>(*this);
        overlay.image->Allocate(50, kOverlayFontHeight + 4);
        overlay.font = std::make_unique<SysFont>(this, "Tahoma", 8, 0, false, false, false);
    }
    MemoryImage& image = *overlay.image;
    uint32_t* pixels = image.Pixels();
    // Opaque black: the alpha byte is full. The pixels are written directly, so the image has to
    // be told of the change afterwards.
    std::fill(pixels, pixels + image.PixelCount(), 0xFF000000u);
    image.NotifyBitsChanged();
    overlay.text = std::move(text);
}

void VivraAppBase::DrawOverlay(MemoryImage& frame, Overlay& overlay, int32_t x, int32_t y)
{
    if (!overlay.image)
        return;
    const IntRect box(0, 0, overlay.image->Width(), overlay.image->Height());
    frame.Blit(overlay.image.get(), x, y, box, Color(255, 255, 255), DRAWMODE_NORMAL);
    if (!overlay.font)
        return;
    Graphics g(&frame);
    // Adding the ascent turns the top of the box into the text's baseline.
    overlay.font->PaintNarrowText(&g, x + 2, y + overlay.font->Ascent(), overlay.text, Color(255, 255, 255),
                                  IntRect(x, y, box.width, box.height));
}

// Saves the draw surface as a numbered PNG and returns its path, or an empty string when there is
// no surface to copy or the file could not be written.
std::string VivraAppBase::TakeScreenshot()
{
    if (!display || !display->HasDrawSurface())
        return std::string();
    const std::string folder = WritableFolder() + "_screenshots";
    MakeFolders(folder);

    // The new number is one above the highest in the folder, so gaps are not filled: with 1.png,
    // 2.png and 7.png present, the next is 8.png. An empty or unreadable folder gives 1.png.
    long largest = 0;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            int32_t number = 0;
            if (NumberedName(entry->d_name, "", ".png", &number))
                largest = std::max(largest, long(number));
        }
        closedir(dir);
    }
    const std::string path = folder + "/" + FormatText("%d.png", int(largest + 1));

    MemoryImage frame(*this);
    std::string written;
    // The copy sizes the frame, so the picture is made from its dimensions only after the copy has
    // succeeded and holds pixels.
    if (display->CopyDrawSurface(frame) && frame.PixelCount() > 0) {
        ImageLib::Image picture(frame.Width(), frame.Height());
        const uint32_t* pixels = frame.Pixels();
        std::copy(pixels, pixels + frame.PixelCount(), picture.bits.get());
        if (ImageLib::WritePngImage(path, &picture))
            written = path;
    }
    ResetTime();
    return written;
}

} // namespace Vivra
