// The answer of QueryInterface shared by the stand-ins' objects.
#include "platform/counted.h"

namespace platform {

HRESULT AnswerInterface(const IID& iid, void** object, std::initializer_list<InterfaceEntry> entries)
{
    if (!object)
        return DDERR_INVALIDPARAMS;
    *object = nullptr;
    for (const InterfaceEntry& entry : entries) {
        if (*entry.iid == iid) {
            entry.pointer->AddRef();
            *object = entry.pointer;
            return DD_OK;
        }
    }
    return E_NOINTERFACE;
}

} // namespace platform
