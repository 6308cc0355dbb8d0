/*
 * Gives each test its own surroundings and a way to look at what was stored. The constructor
 * points the registry at a temporary folder and sets the desktop, the list folder and the key
 * before a test body starts, and the destructor puts the process-wide settings back. A test writes
 * its lists, runs a tester on app, then compares what Stored returns.
 */
#pragma once
// What the 3D capability test's tests share: a registry and card-list folder
// of their own, a headless 1024 × 768 desktop, and the stored "Test3D"
// values read back.
#include "engine/display/D3DTester.h"
#include "platform/ddraw_control.h"
#include "platform/registry.h"
#include "platform/window.h"
#include "support/demo_support.h"
#include "support/env_guard.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>

namespace d3d_tester_fixture {

inline void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

class D3DTesterFixture : public ::testing::Test {
protected:
    D3DTesterFixture()
    {
        m_env.set("XDG_CONFIG_HOME", m_config.path());
        platform::ResetDDrawForTesting();
        // 1024 × 768 × 4 bytes: exactly 3 MiB of desktop.
        platform::SetDesktopForTesting(platform::RECT{0, 0, 1024, 768}, 1024, 768);
        Vivra::D3DTester::SetListFolderForTesting(m_lists.path());
        app.registryKey = app.companyName + "\\" + app.productName;
    }
    ~D3DTesterFixture() override
    {
        Vivra::D3DTester::SetListFolderForTesting("");
        // One flag serves the whole process, and a run without that format leaves it false for the
        // next test.
        Vivra::D3DTester::UseA8R8G8B8() = true;
        platform::ResetWindowsForTesting();
        platform::ClearDesktopForTesting();
        platform::ResetDDrawForTesting();
    }

    void SupportedList(const std::string& text) { WriteText(m_lists / "vhw.dat", text); }

    // Forgets every stored value.
    void ClearRegistry()
    {
        std::remove((m_config / (app.companyName + "/" + app.productName + "/registry.txt")).c_str());
    }

    std::string KeyName() const { return "SOFTWARE\\" + app.registryKey + "\\Test3D"; }

    // Every stored value of "Test3D" as name → bytes.
    std::map<std::string, std::string> Stored()
    {
        using namespace platform;
        std::map<std::string, std::string> values;
        HKEY key = nullptr;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, KeyName().c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return values;
        // Both sizes go in as room and come back as lengths, so they are set again on every pass.
        // A value over 8,192 bytes would end the loop early.
        for (DWORD i = 0;; ++i) {
            char name[256];
            DWORD nameSize = sizeof name;
            BYTE data[8192];
            DWORD size = sizeof data;
            if (RegEnumValue(key, i, name, &nameSize, nullptr, nullptr, data, &size) != ERROR_SUCCESS)
                break;
            // Built with its size, the string keeps zero bytes: an empty stored text is one "\0".
            values[name] = std::string(reinterpret_cast<char*>(data), size);
        }
        RegCloseKey(key);
        return values;
    }

    testing_support::Trace trace;
    testing_support::SettingsApp app{trace};
    testing_support::TempDir m_lists;

private:
    testing_support::TempDir m_config;
    // Declared last, so destroyed before the folder it points to.
    testing_support::EnvGuard m_env;
};

} // namespace d3d_tester_fixture
