#pragma once
// The toolkit's text field: the engine's edit widget with its look from the
// skin and its events delivered to a callback.
//
// Skin, for the box's path P: "position" and "dimensions" at P; optionally
// the font resource P + "/font" (else the edit widget's own default font),
// the image resource P as the background, the colours at P + "/background"
// and "/border" (only without that image), "/text", "/hilite" and
// "/hilite_text".
//
//     nelvo::brisko::EditBox name(screen_widget, "players/new/name");
//     name.set_on_change([&] { ok.set_enabled(!name.text().empty()); });
//     name.set_focus();
#include "engine/widgets/EditListener.h"
#include "engine/widgets/EditWidget.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Vivra {
class WidgetContainer;
}

namespace nelvo::brisko {

class EditBox_Impl_;

namespace impl {
// The one listener of every edit box: Enter does nothing for the game, and
// keys pass the box's own filter.
class EBListener : public Vivra::EditListener {
public:
    void OnEditSubmitted(std::int32_t id, const std::u16string& text) override;
    bool AcceptsKey(std::int32_t id, std::int32_t key) override;
    bool AcceptsChar(std::int32_t id, char16_t character) override;
    bool AcceptsText(std::int32_t id, const std::u16string& text) override;
};
} // namespace impl

class EditBox : public Vivra::EditWidget {
public:
    // Attached to parent.
    EditBox(Vivra::WidgetContainer* parent, const std::string& skin_path);
    // Detaches from the parent.
    ~EditBox() override;

    // The box's key filter: every key passes.
    virtual bool AcceptsEditKey(std::int32_t key);

    void Paint(Vivra::Graphics* g) override;
    // The edit widget's handling, then the on-change callback, also for a
    // character the widget refused.
    void OnCharTyped(char16_t character) override;

    void set_focus();
    // The whole text becomes selected, seen from its start.
    void set_text(const std::u16string& text);
    const std::u16string& text() const;
    // Pixels; enforced from the next key on.
    void set_max_width(std::int32_t pixels);
    void set_on_change(std::function<void()> callback);

private:
    std::unique_ptr<EditBox_Impl_> m_impl;
};

} // namespace nelvo::brisko
