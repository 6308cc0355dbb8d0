#include "engine/display/D3DInterface.h"

#include <atomic>

namespace Vivra {

namespace {
std::atomic<bool> g_failInit{false};
}

bool D3DInterface::Init(DDInterface*) { return !g_failInit.load(); }
void D3DInterface::ReleaseAll() {}
void D3DInterface::RemoveImageData(MemoryImage&) {}

std::string& D3DInterface::ErrorText()
{
    static std::string text;
    return text;
}

void D3DInterface::SetInitFailureForTesting(bool fail) { g_failInit.store(fail); }

} // namespace Vivra
