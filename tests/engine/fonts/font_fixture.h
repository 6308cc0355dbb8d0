#pragma once
// What the font tests share: a test application whose image files are made
// in memory (white glyph strips of a given size), a count of its shared-image
// requests, the message boxes shown meanwhile, and a folder for descriptors.
#include "engine/fonts/FontData.h"
#include "engine/images/MemoryImage.h"
#include "platform/message_box.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "support/working_folder.h"


#include <atomic>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace font_testing {

using testing_support::TempDir;
using testing_support::TestApp;
using testing_support::Trace;

// An image of white opaque pixels, registered with the given services.
inline Vivra::MemoryImage* NewWhiteImage(Vivra::ImageServices& services, int32_t width, int32_t height)
{
    auto* image = new Vivra::MemoryImage(services);
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0xFFFFFFFFu);
    image->SetPixels(pixels.data(), width, height, true);
    return image;
}

class FontTestApp : public TestApp {
public:
    explicit FontTestApp(Trace& trace) : TestApp(trace)
    {
        loadImage = [this](const std::string& path) -> Vivra::MemoryImage* {
            const std::string name = path.substr(path.find_last_of("/\\") + 1);
            const auto found = imageSizes.find(name);
            if (found == imageSizes.end())
                return nullptr;
            return NewWhiteImage(*this, found->second.first, found->second.second);
        };
    }

    Vivra::SharedImageHandle GetSharedImage(const std::string& fileName, const std::string& variant,
                                            bool* created) override
    {
        ++sharedRequests;
        requestedPaths.push_back(fileName);
        return TestApp::GetSharedImage(fileName, variant, created);
    }

    // File name (its last component) → width and height.
    std::map<std::string, std::pair<int32_t, int32_t>> imageSizes;
    std::atomic<int> sharedRequests{0};
    std::vector<std::string> requestedPaths;
};

// Every box shown while it lives, answered at once.
class BoxRecorder {
public:
    BoxRecorder()
        : m_previous(platform::SetMessageBoxSink([this](const platform::MessageBoxRequest& request) {
              texts.push_back(request.text);
              return platform::IDOK;
          }))
    {
    }
    ~BoxRecorder() { platform::SetMessageBoxSink(m_previous); }
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    // The error texts of the boxes: what lies between the file line and
    // " on Line ".
    std::vector<std::string> errors() const
    {
        std::vector<std::string> out;
        for (const std::string& text : texts) {
            const size_t start = text.find("\r\n") + 2;
            const size_t end = text.find(" on Line ", start);
            out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        }
        return out;
    }

    std::vector<std::string> texts;

private:
    platform::MessageBoxSink m_previous;
};

using testing_support::ScopedWorkingFolder;

inline std::string WriteTextFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

} // namespace font_testing
