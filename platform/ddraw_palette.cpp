// The DirectDraw stand-in's palettes: 16 or 256 entries, counted.
#include "platform/counted.h"
#include "platform/ddraw_device.h"

#include <algorithm>

namespace platform::ddraw_detail {

namespace {

class PaletteImpl : public Counted<IDirectDrawPalette> {
public:
    PaletteImpl(DWORD caps, int count) : m_caps(caps), m_count(count) {}

    HRESULT QueryInterface(const IID& iid, void** object) override
    {
        return AnswerInterface(iid, object, {{&IID_IDirectDrawPalette, this}, {&IID_IUnknown, this}});
    }
    HRESULT GetEntries(DWORD, DWORD base, DWORD count, PALETTEENTRY* entries) override
    {
        Hold hold(device().lock);
        // Enter needs the lock held and comes before the argument check: a bad call is still
        // counted, and a planned fault wins over DDERR_INVALIDPARAMS.
        const HRESULT fault = Enter("GetEntries");
        if (Failed(fault))
            return fault;
        // Subtracting avoids the wrap that base + count could have. In a 256-entry palette, base
        // 250 with count 10 fails as 10 > 6; base 256 with count 0 passes and copies nothing.
        if (!entries || base > DWORD(m_count) || count > DWORD(m_count) - base)
            return DDERR_INVALIDPARAMS;
        std::copy_n(m_entries + base, count, entries);
        return DD_OK;
    }
    HRESULT SetEntries(DWORD, DWORD base, DWORD count, const PALETTEENTRY* entries) override
    {
        Hold hold(device().lock);
        const HRESULT fault = Enter("SetEntries");
        if (Failed(fault))
            return fault;
        if (!entries || base > DWORD(m_count) || count > DWORD(m_count) - base)
            return DDERR_INVALIDPARAMS;
        std::copy_n(entries, count, m_entries + base);
        return DD_OK;
    }
    HRESULT GetCaps(DWORD* caps) override
    {
        // m_caps is set only in the constructor, so reading it needs no lock.
        if (!caps)
            return DDERR_INVALIDPARAMS;
        *caps = m_caps;
        return DD_OK;
    }

private:
    ~PaletteImpl() override = default;
    DWORD m_caps;
    int m_count;
    // Room for 256 entries whatever m_count is; the range checks keep a 16-entry palette to its
    // first 16.
    PALETTEENTRY m_entries[256] = {};
};

} // namespace

// count must be at most 256, the size of m_entries, since SetEntries checks ranges against count
// alone.
IDirectDrawPalette* MakePalette(DWORD caps, int count, const PALETTEENTRY* entries)
{
    auto* made = new PaletteImpl(caps, count);
    made->SetEntries(0, 0, DWORD(count), entries);
    return made;
}

} // namespace platform::ddraw_detail
