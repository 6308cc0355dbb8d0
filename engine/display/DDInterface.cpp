#include "engine/display/DDInterface.h"

#include "engine/app/VivraAppBase.h"
#include "engine/display/D3DTester.h"

namespace Vivra {

DDInterface::DDInterface(VivraAppBase* app_) : app(app_), lock(app_->DisplayLock()) {}

DDInterface::~DDInterface() { delete d3dTester; }

int32_t DDInterface::Init(platform::HWND, bool windowed)
{
    isWindowed = windowed;
    return RESULT_OK;
}

bool DDInterface::Redraw(const IntRect*) { return true; }
MemoryImage* DDInterface::GetScreenImage() { return nullptr; }
bool DDInterface::HasDirectDraw() const { return false; }
void DDInterface::RestoreDisplayMode() {}
bool DDInterface::HasDrawSurface() const { return false; }
bool DDInterface::CopyDrawSurface(MemoryImage&) { return false; }

bool DDInterface::ReadBackTextures(const MemoryImage&, uint32_t*) { return false; }
bool DDInterface::TexturesCurrent(const MemoryImage&) { return false; }
void DDInterface::RemoveImageData(MemoryImage&) {}

} // namespace Vivra
