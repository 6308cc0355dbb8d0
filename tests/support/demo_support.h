#pragma once
// Helpers for the settings and demo tests (and the demo fuzz target): demo
// files built byte by byte, a message-box recorder, and a test application
// whose settings and command line are the base's own.
#include "engine/util/Buffer.h"
#include "platform/message_box.h"
#include "platform/win32.h"
#include "support/test_app.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// A demo file's bytes: every field can be set, also to values a writer never
// produces.
struct DemoFileBytes {
    std::uint32_t signature = 0x42BEEF78;
    std::uint32_t version = 2;
    std::uint32_t seed = 1234;
    std::string productVersion;
    // The marker block: count, then each name and update number.
    std::vector<std::pair<std::string, std::int32_t>> markers;
    // Overrides of the block: its stored length and its declared count.
    std::int64_t blockLengthOverride = -1;
    std::int64_t markerCountOverride = -1;
    std::uint32_t totalUpdates = 0;
    std::string body;

    static void u32(std::string& out, std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            out += char(std::uint8_t(value >> (8 * i)));
    }

    std::string bytes() const
    {
        std::string out;
        u32(out, signature);
        u32(out, version);
        u32(out, seed);
        out += char(std::uint8_t(productVersion.size()));
        out += char(std::uint8_t(productVersion.size() >> 8));
        out += productVersion;
        if (version >= 2) {
            std::string block;
            u32(block, markerCountOverride >= 0 ? std::uint32_t(markerCountOverride) : std::uint32_t(markers.size()));
            for (const auto& marker : markers) {
                block += char(std::uint8_t(marker.first.size()));
                block += char(std::uint8_t(marker.first.size() >> 8));
                block += marker.first;
                u32(block, std::uint32_t(marker.second));
            }
            u32(out, blockLengthOverride >= 0 ? std::uint32_t(blockLengthOverride) : std::uint32_t(block.size()));
            out += block;
        }
        u32(out, totalUpdates);
        out += body;
        return out;
    }
};

// A window message as a demo records it, and one for the pointer at (x, y).
inline platform::MSG message(platform::UINT code, platform::WPARAM wParam = 0, platform::LPARAM lParam = 0)
{
    platform::MSG msg{};
    msg.message = code;
    msg.wParam = wParam;
    msg.lParam = lParam;
    return msg;
}

inline platform::MSG pointer(platform::UINT code, int x, int y)
{
    return message(code, 0, platform::MakeLParam(x, y));
}

inline std::string buffer_bytes(const Vivra::Buffer& buffer)
{
    if (buffer.GetDataLen() == 0)
        return std::string();
    return std::string(reinterpret_cast<const char*>(buffer.GetDataPtr()), std::size_t(buffer.GetDataLen()));
}

// Record bodies written bit by bit, as the recorder lays them out.
class DemoBody {
public:
    // A long record's header with the given update delta.
    DemoBody& longRecord(int delta, int type)
    {
        m_buffer.WriteNumBits(std::uint32_t(delta), 4);
        m_buffer.WriteNumBits(0, 1);
        m_buffer.WriteNumBits(std::uint32_t(type), 5);
        return *this;
    }
    DemoBody& shortRecord(int delta, int type)
    {
        m_buffer.WriteNumBits(std::uint32_t(delta), 4);
        m_buffer.WriteNumBits(1, 1);
        m_buffer.WriteNumBits(std::uint32_t(type), 1);
        return *this;
    }
    DemoBody& bits(std::uint32_t value, int count)
    {
        m_buffer.WriteNumBits(value, count);
        return *this;
    }
    DemoBody& longValue(std::int32_t value)
    {
        m_buffer.WriteLong(value);
        return *this;
    }
    DemoBody& byte(std::uint8_t value)
    {
        m_buffer.WriteByte(value);
        return *this;
    }
    DemoBody& raw(const std::string& bytes)
    {
        for (char c : bytes)
            m_buffer.WriteByte(std::uint8_t(c));
        return *this;
    }
    std::string bytes() const { return buffer_bytes(m_buffer); }

private:
    Vivra::Buffer m_buffer;
};

// Records every message box and answers with a fixed button.
class BoxRecorder {
public:
    explicit BoxRecorder(int answer = platform::IDOK)
        : m_previous(platform::SetMessageBoxSink([this, answer](const platform::MessageBoxRequest& box) {
              boxes.push_back(box);
              return answer;
          }))
    {
    }
    ~BoxRecorder() { platform::SetMessageBoxSink(m_previous); }
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    std::vector<std::string> texts() const
    {
        std::vector<std::string> all;
        for (const auto& box : boxes)
            all.push_back(box.text);
        return all;
    }
    std::vector<platform::MessageBoxRequest> boxes;

private:
    platform::MessageBoxSink m_previous;
};

// The test application with the base's own settings, command line and
// cursor: what the recording test application replaces with trace lines.
class SettingsApp : public TestApp {
public:
    explicit SettingsApp(Trace& trace) : TestApp(trace)
    {
        registryKey = companyName + "\\" + productName;
    }
    void LoadSettings() override { VivraAppBase::LoadSettings(); }
    void SaveSettings() override { VivraAppBase::SaveSettings(); }
    void ReadCommandLine() override { VivraAppBase::ReadCommandLine(); }

    using VivraAppBase::OnPlaybackChar;
    using VivraAppBase::RecordQueuedMessage;
    using VivraAppBase::RegistryReadInteger;
    using VivraAppBase::RegistryWriteBoolean;
};

} // namespace testing_support
