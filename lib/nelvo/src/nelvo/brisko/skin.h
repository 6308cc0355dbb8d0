#pragma once
// The skin: the toolkit's layout and text database, and the module settings
// the game sets before it creates the skins. Code asks it for values by a
// slash-separated skin path and an attribute name, and for visible texts by
// key.
//
//     nelvo::brisko::set_skin_texts_file("data/en.xml");
//     nelvo::brisko::Skin* skin = nelvo::brisko::skin();
//     if (skin && skin->value_exist("menu/best-results/default/player1/@time"))
//         int time = skin->int_value("menu/best-results/default/player1", "time");
//
// This is the skin's first form: values and texts held in memory. The skin
// and texts files, the layout properties and the resources come with the
// rest of the toolkit and fill the same maps.
#include <map>
#include <memory>
#include <string>

namespace nelvo::brisko {

// The skin's texts file: an XML file of the visible texts, read by the main
// skin and by the quest texts. Empty until set. A null pointer sets it empty.
void set_skin_texts_file(const char* file);
const std::string& skin_texts_file();

class Skin {
public:
    Skin() = default;
    Skin(const Skin&) = delete;
    Skin& operator=(const Skin&) = delete;

    // key is path + "/@" + attribute. Whether the skin has that value; a key
    // without "@" throws "Invalid path at attempt to check up existence of
    // attribute".
    bool value_exist(const std::string& key) const;
    bool value_exist(const std::string& path, const std::string& attribute) const;

    // The value's text narrowed to the system code page; empty when missing.
    std::string raw_value(const std::string& path, const std::string& attribute) const;
    // The value as a number; a missing value or one that is no number throws
    // "Attempt to read incorrect value of parameter '<attribute>' on a path
    // '<path>'".
    float float_value(const std::string& path, const std::string& attribute) const;
    // float_value truncated toward zero.
    int int_value(const std::string& path, const std::string& attribute) const;

    // The text stored under key; the key itself (widened) when there is none,
    // so a missing translation shows as its key.
    std::u16string text(const std::string& key) const;

    // Stores a value (key: path + "/@" + attribute) or a text; a later entry
    // with the same key replaces the earlier one.
    void set_value(const std::string& key, std::u16string value);
    void set_text(const std::string& key, std::u16string text);

private:
    std::map<std::string, std::u16string> m_values;
    std::map<std::string, std::u16string> m_texts;
};

// The main skin; null before one is made and after destroy_skin.
Skin* skin();
// Makes a new, empty main skin in place of the previous one.
Skin& create_skin();
void destroy_skin();

} // namespace nelvo::brisko
