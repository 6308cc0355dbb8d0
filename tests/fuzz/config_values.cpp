// Typed settings and skin values on arbitrary bytes: the input is read as a
// configuration file, and every attribute it holds (the first 64) gets typed
// values of each kind a setting may have, loaded as at start-up, and the same
// text as a skin value, read as text and as numbers. A text that does not
// convert ends in the library's error; no crash, no out-of-bounds access,
// and a value that loads matches its text read again from the tree.
#include "nelvo/brisko/config.h"
#include "nelvo/brisko/config_value.h"
#include "nelvo/brisko/skin.h"
#include "nelvo/codepage.h"
#include "nelvo/log.h"
#include "tests/support/memory_pak_layer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace nelvo::brisko;

// Loads one value; false when its text does not convert.
bool loads(BasicConfigValue& value)
{
    try {
        value.load();
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

template <class T>
void check_kept(Config& tree, const std::string& key, std::vector<std::unique_ptr<BasicConfigValue>>& kept)
{
    auto* value = new ConfigValueReadOnly<T>(tree, key, T());
    kept.emplace_back(value);
    if (loads(*value) && !(value->value() == tree.get(key, T())))
        std::abort();
    auto* user = new UserConfigValueReadOnly<T>(tree, key, T());
    kept.emplace_back(user);
    loads(*user);
}

void check_skin(const std::string& path, const std::string& attribute, const std::string& text)
{
    Skin skin;
    skin.set_value(path + "/@" + attribute, nelvo::widen(text));
    if (!skin.value_exist(path, attribute))
        std::abort();
    (void)skin.raw_value(path, attribute);
    try {
        (void)skin.float_value(path, attribute);
        (void)skin.int_value(path, attribute);
    } catch (const std::exception&) {
        // Not a number, or one beyond an int: the skin's own error.
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = (nelvo::log_set_levels(nelvo::level_all, -2147483647), true);
    (void)quiet;
    testing_support::MemoryPakLayer layer;
    layer.Add("fuzz.cfg.xml", std::string(reinterpret_cast<const char*>(data), size));
    testing_support::ScopedPakLayer registered(layer);

    Config tree;
    if (!tree.load("fuzz.cfg.xml"))
        return 0;
    std::vector<std::pair<std::string, std::string>> keys;
    for (const auto& [section, attributes] : tree.sections())
        for (const auto& [name, attribute] : attributes)
            if (keys.size() < 64)
                keys.emplace_back(section, name);
    // The values register with the tree: they go before it does.
    std::vector<std::unique_ptr<BasicConfigValue>> kept;
    for (const auto& [section, name] : keys) {
        const std::string key = section + "/@" + name;
        // A damaged file can leave names no key can address (one holding
        // "/", say); the tree keeps them, but no setting can name them.
        if (!is_storable_config_key(key))
            continue;
        check_kept<bool>(tree, key, kept);
        check_kept<int>(tree, key, kept);
        auto* number = new ConfigValueReadOnly<unsigned int>(tree, key, 0u);
        kept.emplace_back(number);
        loads(*number);
        auto* real = new ConfigValueReadOnly<float>(tree, key, 0.0f);
        kept.emplace_back(real);
        loads(*real);
        auto* text = new ConfigValueReadOnly<std::string>(tree, key, std::string());
        kept.emplace_back(text);
        if (!loads(*text) || text->value() != tree.get(key, ""))
            std::abort();
        auto* flag = new UserConfigValue<bool>(tree, key, false);
        kept.emplace_back(flag);
        if (loads(*flag)) {
            try {
                (void)flag->value();
            } catch (const std::exception&) {
            }
        }
        check_skin(section, name, tree.get(key, ""));
    }
    try {
        (void)tree.load_values();
    } catch (const std::exception&) {
        // The first value whose text does not convert stops the loading.
    }
    return 0;
}
