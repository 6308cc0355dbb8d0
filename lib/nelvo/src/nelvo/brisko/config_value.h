#pragma once
// Typed configuration values: global objects that name one key with a
// default and register themselves with a configuration tree when they are
// made, before the program's entry runs.
//
//     nelvo::brisko::ConfigValueReadOnly<int> screen_width("screen/@lx", 800);
//     ...
//     int lx = screen_width.value();  // after load_values at start-up
//
// Loading a value writes its default into the tree when the key is missing,
// so that the saved file lists every setting, then reads the value back. A
// text that does not convert to the value's type is replaced by the default,
// with a warning naming the file and the key.
// The units that declare them are linked whole, so a value is registered even
// when nothing names it.
#include "nelvo/brisko/config.h"

#include <string>

namespace nelvo::brisko {

class BasicConfigValue {
public:
    BasicConfigValue() = default;
    virtual ~BasicConfigValue() = default;
    BasicConfigValue(const BasicConfigValue&) = delete;
    BasicConfigValue& operator=(const BasicConfigValue&) = delete;

    // Called through Config::load_values.
    virtual bool load() = 0;
};

// What both read-only kinds share: the key, the default and the value kept
// from the last load. Made on a tree, it registers itself there.
template <class T>
class KeptConfigValue : public BasicConfigValue {
public:
    // The kept value: the type's zero value until the first load.
    T value() const { return m_value; }
    const T& default_value() const { return m_default_value; }
    const std::string& key() const { return m_key; }

protected:
    KeptConfigValue(Config& tree, const std::string& key, const T& default_value);

    // Inserts the default when the key is missing, or puts it in the place
    // of a text that does not convert, then keeps the tree's value; true
    // when it inserted the default for a missing key.
    bool load_kept();

private:
    T m_default_value;
    T m_value{};
    std::string m_key;
    Config* m_tree;
};

// A value of the application configuration, read once at start and kept.
// T is bool, std::string, unsigned int, int or float.
template <class T>
class ConfigValueReadOnly : public KeptConfigValue<T> {
public:
    // Registers with app_config().
    ConfigValueReadOnly(const std::string& key, const T& default_value);
    // Registers with the given tree (tests and tools keep trees of their own).
    ConfigValueReadOnly(Config& tree, const std::string& key, const T& default_value);

    // True when it inserted the default. A text that does not convert is
    // replaced by the default (not counted as inserted).
    bool load() override;
};

// A value of the user configuration, read at start and kept; its load always
// answers true. T is bool or int.
template <class T>
class UserConfigValueReadOnly : public KeptConfigValue<T> {
public:
    UserConfigValueReadOnly(const std::string& key, const T& default_value);
    UserConfigValueReadOnly(Config& tree, const std::string& key, const T& default_value);

    bool load() override;
};

template <class T>
class UserConfigValue;

// A bool of the user configuration that keeps nothing: every read and write
// goes to the tree.
template <>
class UserConfigValue<bool> : public BasicConfigValue {
public:
    UserConfigValue(const std::string& key, bool default_value);
    UserConfigValue(Config& tree, const std::string& key, bool default_value);

    // Inserts the default when the key is missing or its text is not a bool;
    // always true.
    bool load() override;

    bool value() const;
    void set_value(bool value);
    bool default_value() const { return m_default_value; }
    const std::string& key() const { return m_key; }

private:
    bool m_default_value;
    std::string m_key;
    Config* m_tree;
};

extern template class ConfigValueReadOnly<bool>;
extern template class ConfigValueReadOnly<std::string>;
extern template class ConfigValueReadOnly<unsigned int>;
extern template class ConfigValueReadOnly<int>;
extern template class ConfigValueReadOnly<float>;
extern template class UserConfigValueReadOnly<bool>;
extern template class UserConfigValueReadOnly<int>;

} // namespace nelvo::brisko
