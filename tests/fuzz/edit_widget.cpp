// The edit widget under any stream of keys, characters, clicks, drags, text
// replacements, pastes of any clipboard text (bytes another program put
// there, repeated up to a few thousand), resizes and ticks, with a font whose
// characters are 0 to 15 pixels wide and any pixel limit. No crash, no out-of-bounds access, and
// after every step the cursor lies in the text and the anchor is unset or in
// it too.
#include "engine/font/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/images/Image.h"
#include "engine/widgets/EditListener.h"
#include "engine/widgets/EditWidget.h"
#include "engine/widgets/WidgetManager.h"
#include "platform/message_box.h"
#include "support/test_app.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Widths 0 to 15 by character: some characters have no glyph.
class VaryingFont : public Vivra::Font {
public:
    VaryingFont()
    {
        ascent = 11;
        height = 14;
    }
    int32_t MeasureText(const std::u16string& text) override
    {
        int32_t width = 0;
        for (char16_t c : text)
            width += c % 16;
        return width;
    }
    std::unique_ptr<Vivra::Font> Clone() const override { return std::make_unique<VaryingFont>(*this); }
};

// Refuses what the input says: keys, characters and texts by their low bits.
class Moody : public Vivra::EditListener {
public:
    uint8_t mood = 0;
    bool AcceptsKey(int32_t, int32_t key) override { return (mood & 1) == 0 || key % 7 != 0; }
    bool AcceptsChar(int32_t, char16_t c) override { return (mood & 2) == 0 || c % 5 != 0; }
    bool AcceptsText(int32_t, const std::u16string& text) override { return (mood & 4) == 0 || text.size() % 3 != 0; }
};

class Target : public Vivra::Image {
public:
    Target()
    {
        width = 320;
        height = 40;
    }
};

uint8_t Take(const uint8_t*& data, size_t& size)
{
    if (size == 0)
        return 0;
    --size;
    return *data++;
}

void Check(const Vivra::EditWidget& edit)
{
    const int32_t length = int32_t(edit.text.size());
    if (edit.cursor < 0 || edit.cursor > length)
        std::abort();
    if (edit.anchor != -1 && (edit.anchor < 0 || edit.anchor > length))
        std::abort();
    if (edit.scrollOffset < 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The application hands the widget the clipboard's text.
    testing_support::Trace trace;
    testing_support::TestApp app(trace);
    Vivra::WidgetManager root(&app);
    root.SetPointerMapping(Vivra::IntRect(0, 0, 640, 480), Vivra::IntRect(0, 0, 640, 480));
    Moody listener;
    listener.mood = Take(data, size);
    Vivra::EditWidget edit(1, &listener);
    edit.font = new VaryingFont;
    edit.maxPixels = int32_t(Take(data, size)) - 16;
    edit.SetBounds(10, 10, Take(data, size), 30);
    root.AttachChild(&edit);
    root.GiveFocus(&edit);
    Target target;

    while (size > 0) {
        const uint8_t op = Take(data, size);
        const uint8_t a = Take(data, size);
        const uint8_t b = Take(data, size);
        const int32_t x = int32_t(a) * 2 - 20;
        switch (op % 11) {
        case 0: root.HandleKeyDown(a); break;
        case 1: root.HandleKeyUp(a); break;
        case 2:
        case 3: root.HandleChar(char16_t(a | b << 8)); break;
        case 4: root.HandleChar(char16_t(a % 32)); break;   // the control characters
        case 5: root.HandlePointerDown(x + 10, 20, b % 3 + 1); break;
        case 6: root.HandlePointerMove(x + 10, 20); break;
        case 7: root.HandlePointerUp(x + 10, 20, b % 3 + 1); break;
        case 8: {
            std::u16string text;
            for (uint8_t i = 0; i < a % 24 && size >= 2; ++i)
                text += char16_t(Take(data, size) | Take(data, size) << 8);
            edit.ReplaceText(text, (b & 1) != 0);
            break;
        }
        case 9: {
            std::string chunk;
            for (uint8_t i = 0; i < a % 24 && size > 0; ++i)
                chunk += char(Take(data, size));
            std::string clip;
            for (int i = 0; i <= b; ++i)
                clip += chunk;
            platform::SetClipboardText(clip);
            root.HandleChar(char16_t(22));   // Ctrl+V
            break;
        }
        default:
            if (b & 1)
                edit.SetBounds(10, 10, a, 30);
            root.TickFrame();
            break;
        }
        Check(edit);
        if (op & 0x80) {
            Vivra::Graphics g(&target);
            edit.Paint(&g);
        }
    }
    root.DetachAllChildren(false, true);
    return 0;
}
