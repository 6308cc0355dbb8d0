#pragma once
// What an edit widget asks and tells its listener; the first argument is the
// edit's id. By default every key, character and text is accepted.
#include <cstdint>
#include <string>

namespace Vivra {

class EditListener {
public:
    virtual ~EditListener() = default;

    // Enter was pressed.
    virtual void OnEditSubmitted(int32_t id, const std::u16string& text);
    // Whether the key may be processed at all.
    virtual bool AcceptsKey(int32_t id, int32_t key);
    // Whether the character may be inserted, typed or pasted.
    virtual bool AcceptsChar(int32_t id, char16_t character);
    // Whether the edited text stays; false puts back the text, cursor and
    // selection from before the key.
    virtual bool AcceptsText(int32_t id, const std::u16string& text);
};

} // namespace Vivra
