#pragma once
// The Direct3D device of an accelerated display. Here yet: the shell the
// display drives (start, release, an image's texture data, the open scene);
// the device itself, its textures and render states join later.
#include <string>

namespace Vivra {

class DDInterface;
class MemoryImage;

class D3DInterface {
public:
    D3DInterface() = default;
    D3DInterface(const D3DInterface&) = delete;
    D3DInterface& operator=(const D3DInterface&) = delete;
    virtual ~D3DInterface() = default;

    // Starts the device on the display's draw surface; false on failure,
    // with the reason in ErrorText.
    virtual bool Init(DDInterface* display);
    // Releases the device and every texture; the image set stays.
    virtual void ReleaseAll();
    // Destroys the image's texture data.
    virtual void RemoveImageData(MemoryImage& image);
    // A scene is open between the first draw of a frame and the present.
    virtual bool SceneOpen() const { return false; }
    virtual void EndScene() {}

    // The text of the last Direct3D failure, process-wide; empty while all
    // is well.
    static std::string& ErrorText();

    // Tests: Init fails while set.
    static void SetInitFailureForTesting(bool fail);
};

} // namespace Vivra
