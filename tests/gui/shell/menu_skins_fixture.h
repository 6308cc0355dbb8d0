#pragma once
// The menu scenery's surroundings for one test: an empty main skin and an
// empty common skin that the test fills value by value, and pictures made in
// memory, served by the last component of their name ("water" for
// "data\Gui\Effects\MainMenu\water"), a fresh copy on every load. The title's
// shared top shape is emptied before and after, so no test sees another's.
#include "gui/shell/title.h"

#include "nelvo/brisko/skin.h"
#include "nelvo/crt_random.h"
#include "support/test_image_loader.h"

#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace testing_support {

class MenuSkins {
public:
    using Maker = std::function<std::shared_ptr<Vivra::Image>()>;

    MenuSkins()
        : m_skin_file(nelvo::brisko::skin_file()), m_common_file(nelvo::brisko::common_skin_file()),
          m_texts_file(nelvo::brisko::skin_texts_file())
    {
        nelvo::brisko::set_skin_file("");
        nelvo::brisko::set_common_skin_file("");
        nelvo::brisko::set_skin_texts_file("");
        main = &nelvo::brisko::create_skin();
        common = &nelvo::brisko::create_common_skin();
        nelvo::brannoc::gui::Fair::top_shape().clear();
        nelvo::brisko::set_image_loader_for_testing([this](const std::string& file) -> std::shared_ptr<Vivra::Image> {
            const auto found = m_pictures.find(stem(file));
            ++m_loads[stem(file)];
            return found == m_pictures.end() ? nullptr : found->second();
        });
    }
    ~MenuSkins()
    {
        nelvo::brisko::set_image_loader_for_testing(nullptr);
        nelvo::brannoc::gui::Fair::top_shape().clear();
        nelvo::brisko::destroy_skin();
        nelvo::brisko::destroy_common_skin();
        nelvo::brisko::set_skin_file(m_skin_file.c_str());
        nelvo::brisko::set_common_skin_file(m_common_file.c_str());
        nelvo::brisko::set_skin_texts_file(m_texts_file.c_str());
        nelvo::srand(1);
    }
    MenuSkins(const MenuSkins&) = delete;
    MenuSkins& operator=(const MenuSkins&) = delete;

    // "path/@attribute" = text, in the main or the common skin.
    void set(const std::string& key, const std::string& text) { main->set_value(key, widen(text)); }
    void set_common(const std::string& key, const std::string& text) { common->set_value(key, widen(text)); }
    void serve(const std::string& name, Maker make) { m_pictures[name] = std::move(make); }
    // A w × h picture of one opaque colour.
    void serve_plain(const std::string& name, int w, int h, std::uint32_t argb = 0xFFFFFFFF)
    {
        serve(name, [=] { return make_image(w, h, [=](int, int) { return argb; }); });
    }
    int loads(const std::string& name) const
    {
        const auto found = m_loads.find(name);
        return found == m_loads.end() ? 0 : found->second;
    }

    nelvo::brisko::Skin* main = nullptr;
    nelvo::brisko::Skin* common = nullptr;

private:
    static std::u16string widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }
    static std::string stem(const std::string& file)
    {
        std::string name = file.substr(file.find_last_of("\\/") + 1);
        name = name.substr(0, name.find('.'));
        for (char& c : name)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return name;
    }

    std::string m_skin_file;
    std::string m_common_file;
    std::string m_texts_file;
    std::map<std::string, Maker> m_pictures;
    std::map<std::string, int> m_loads;
};

} // namespace testing_support
