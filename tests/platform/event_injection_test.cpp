// Input injected for tests: the pump translates it exactly as the events of
// real devices, so a key reaches the window as its virtual key (with the
// characters control keys give), text as characters, buttons as button
// messages at their point.
#include "platform/event_injection.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace event_injection_test {

using namespace platform;

namespace {

class EventInjection : public testing::Test {
protected:
    EventInjection()
    {
        ResetWindowsForTesting();
        WNDCLASSW c;
        c.lpfnWndProc = &DefWindowProcW;
        c.lpszClassName = u"Injected";
        EXPECT_TRUE(RegisterClassW(c));
        m_window = CreateWindowExW(0, u"Injected", u"Title", WS_POPUP, 0, 0, 200, 100, nullptr);
        EXPECT_NE(m_window, nullptr);
    }
    ~EventInjection() override { ResetWindowsForTesting(); }

    // The waiting messages of the given codes, as (code, wParam, lParam).
    std::vector<std::vector<long long>> Drain(std::vector<UINT> codes)
    {
        std::vector<std::vector<long long>> out;
        MSG m{};
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
            for (UINT code : codes)
                if (m.message == code)
                    out.push_back({m.message, (long long)m.wParam, (long long)std::uint32_t(m.lParam)});
        return out;
    }

    HWND m_window = nullptr;
};

} // namespace

TEST_F(EventInjection, KeysArriveAsTheirVirtualKeysWithTheCharactersOfControlKeys)
{
    struct Case {
        UINT vk;
        bool character;
        WPARAM code;
    };
    const Case cases[] = {
        {0x41, false, 0},     {0x37, false, 0},          {VK_RETURN, true, 13}, {VK_ESCAPE, true, 27},
        {VK_BACK, true, 8},   {VK_LEFT, false, 0},       {VK_F11, false, 0},    {VK_NUMPAD1, false, 0},
        {VK_SPACE, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vk);
        ASSERT_TRUE(InjectKey(m_window, c.vk, true));
        ASSERT_TRUE(InjectKey(m_window, c.vk, false));
        std::vector<std::vector<long long>> expected = {{WM_KEYDOWN, (long long)c.vk}};
        if (c.character)
            expected.push_back({WM_CHAR, (long long)c.code});
        expected.push_back({WM_KEYUP, (long long)c.vk});
        auto seen = Drain({WM_KEYDOWN, WM_CHAR, WM_KEYUP});
        for (auto& m : seen)
            m.resize(2);   // the key data is the pump's own concern
        EXPECT_EQ(seen, expected);
    }
    // No key gives the code.
    EXPECT_FALSE(InjectKey(m_window, 0xFF, true));
}

TEST_F(EventInjection, TextLongerThanOneEventArrivesWholeAndInOrder)
{
    // 40 two-byte letters: more than one SDL text event holds, and an odd
    // split would cut a letter.
    std::string text = "a";
    for (int i = 0; i < 40; ++i)
        text += "\xD0\xB6";
    ASSERT_TRUE(InjectText(m_window, text));
    std::vector<std::vector<long long>> expected = {{WM_CHAR, 'a', 1}};
    for (int i = 0; i < 40; ++i)
        expected.push_back({WM_CHAR, 0x436, 1});
    EXPECT_EQ(Drain({WM_CHAR}), expected);
}

TEST_F(EventInjection, ButtonsAndMovesReachTheMainWindowAtTheirPoint)
{
    // Null: the main window, the only one with an SDL window here.
    ASSERT_TRUE(InjectPointerMove(nullptr, 30, 40));
    ASSERT_TRUE(InjectPointerButton(nullptr, 1, true, 31, 41));
    ASSERT_TRUE(InjectPointerButton(m_window, 1, false, 32, 42));
    ASSERT_TRUE(InjectPointerButton(m_window, 3, true, 33, 43));
    ASSERT_TRUE(InjectPointerButton(m_window, 1, true, 34, 44, 2));
    EXPECT_FALSE(InjectPointerButton(m_window, 4, true, 0, 0));
    const std::vector<std::vector<long long>> expected = {
        {WM_MOUSEMOVE, 0, (long long)MakeLParam(30, 40)},
        {WM_LBUTTONDOWN, MK_LBUTTON, (long long)MakeLParam(31, 41)},
        {WM_LBUTTONUP, 0, (long long)MakeLParam(32, 42)},
        {WM_RBUTTONDOWN, MK_RBUTTON, (long long)MakeLParam(33, 43)},
        {WM_LBUTTONDBLCLK, MK_LBUTTON | MK_RBUTTON, (long long)MakeLParam(34, 44)},
    };
    EXPECT_EQ(Drain({WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_LBUTTONDBLCLK}), expected);

    // A window without an SDL window gets none.
    HWND hidden = CreateWindowExW(0, u"Injected", u"", WS_POPUP, 0, 0, 0, 0, nullptr);
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(InjectPointerMove(hidden, 1, 1));
    EXPECT_FALSE(InjectText(hidden, "x"));
}

} // namespace event_injection_test
