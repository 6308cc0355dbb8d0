// The DirectDraw stand-in's configuration and test controls: the
// configuration, the fault plan, the call counters, the scan-line source and
// the last presented frame.
#include "platform/ddraw_control.h"

#include "platform/ddraw_surface.h"

#include <algorithm>

namespace platform {

using ddraw_detail::Channel8;
using ddraw_detail::device;
using ddraw_detail::Device;
using ddraw_detail::Fault;
using ddraw_detail::Format;
using ddraw_detail::Hold;
using ddraw_detail::Presenter;
using ddraw_detail::ReadPixel;

void SetDDrawConfig(const DDrawConfig& config)
{
    Hold hold(device().lock);
    device().config = config;
}

DDrawConfig GetDDrawConfig()
{
    Hold hold(device().lock);
    return device().config;
}

void FailDDrawCall(const std::string& call, HRESULT result, FaultRepeat repeat, int skip, DWORD flags)
{
    Hold hold(device().lock);
    // Enter walks the plan in this order, so of two faults ready for the same call the earlier one
    // answers. A negative skip counts as 0; a skip of 2 lets two matching calls pass and fails the
    // third.
    device().faults.push_back(Fault{call, result, repeat == FaultRepeat::Always, std::max(skip, 0), flags});
}

void LockAnswersNullPointer(FaultRepeat repeat)
{
    Hold hold(device().lock);
    // Single requests add up: two of them raise nullLocks by 2. ResetDDrawForTesting clears both
    // the count and the flag.
    if (repeat == FaultRepeat::Always)
        device().nullLocksAlways = true;
    else
        ++device().nullLocks;
}

void SetScanLineSource(ScanLineSource source)
{
    Hold hold(device().lock);
    device().scanLines = std::move(source);
}

void LoseAllSurfaces()
{
    Hold hold(device().lock);
    // LoseAll walks the living surfaces without locking, so the lock must be held here.
    ddraw_detail::LoseAll();
}

int DDrawCallCount(const std::string& call)
{
    Hold hold(device().lock);
    const auto& counts = device().counts;
    // find, because operator[] would add an entry for a call never made.
    const auto found = counts.find(call);
    return found == counts.end() ? 0 : found->second;
}

PresentedFrame LastPresentedFrame()
{
    Hold hold(device().lock);
    const Presenter& p = device().presenter;
    return PresentedFrame{p.width, p.height, p.format.bitCount};
}

std::uint32_t PresentedPixel(int x, int y)
{
    Hold hold(device().lock);
    const Presenter& p = device().presenter;
    if (x < 0 || y < 0 || x >= p.width || y >= p.height || p.staging.empty())
        return 0;
    const int bytes = p.format.Bytes();
    // Staged rows have no padding: at 640 wide and 2 bytes a pixel, (3, 2) starts at byte (2 * 640
    // + 3) * 2 = 2566.
    const std::uint32_t v = ReadPixel(p.staging.data() + (size_t(y) * size_t(p.width) + size_t(x)) * size_t(bytes),
                                      bytes);
    return (Channel8(v, p.format.red) << 16) | (Channel8(v, p.format.green) << 8) | Channel8(v, p.format.blue);
}

void ResetDDrawForTesting()
{
    Device& d = device();
    Hold hold(d.lock);
    ddraw_internal::ResetD3DForTesting();
    d.config = DDrawConfig{};
    d.faults.clear();
    d.nullLocks = 0;
    d.nullLocksAlways = false;
    d.counts.clear();
    d.scanLines = nullptr;
    // With the staged shape gone and shown false, the next present counts as a changed frame and
    // is not skipped. The renderer and its texture stay.
    d.presenter.staging.clear();
    d.presenter.width = d.presenter.height = 0;
    d.presenter.format = Format{};
    d.presenter.shown = false;
    d.windowExposed.store(false);
}

} // namespace platform
