#pragma once
// What every DirectDraw and Direct3D object of ours shares, inside the
// platform layer only: the reference count whose last Release deletes the
// object (under the device lock, as every call of theirs runs), and the
// answer of QueryInterface.
#include "platform/ddraw_internal.h"

#include <atomic>
#include <initializer_list>
#include <mutex>

namespace platform {

// One interface an object answers for, and the pointer it answers with.
struct InterfaceEntry {
    const IID* iid;
    IUnknown* pointer;
};

// Sets *object to the pointer of the entry for iid, counted by its AddRef;
// E_NOINTERFACE (and null) when no entry is for iid.
HRESULT AnswerInterface(const IID& iid, void** object, std::initializer_list<InterfaceEntry> entries);

// AddRef and Release for an object of ours with one or more interfaces
// (they count once for all of them).
template <class... Interfaces>
class Counted : public Interfaces... {
public:
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        std::lock_guard<std::recursive_mutex> hold(ddraw_internal::DeviceLock());
        const ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    ~Counted() override = default;

private:
    std::atomic<ULONG> m_refs{1};
};

} // namespace platform
