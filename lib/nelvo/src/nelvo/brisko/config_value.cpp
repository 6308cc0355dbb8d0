#include "nelvo/brisko/config_value.h"

namespace nelvo::brisko {

namespace {

// Both read-only kinds load alike; they differ in their answer.
template <class T>
bool load_kept(Config& tree, const std::string& key, const T& default_value, T& value)
{
    bool existed = tree.exists(key);
    if (!existed)
        tree.set(key, default_value);
    value = tree.get<T>(key, T{});
    return !existed;
}

} // namespace

template <class T>
ConfigValueReadOnly<T>::ConfigValueReadOnly(const std::string& key, const T& default_value)
    : ConfigValueReadOnly(app_config(), key, default_value)
{
}

template <class T>
ConfigValueReadOnly<T>::ConfigValueReadOnly(Config& tree, const std::string& key,
                                            const T& default_value)
    : m_default_value(default_value), m_key(key), m_tree(&tree)
{
    tree.add_value(this);
}

template <class T>
bool ConfigValueReadOnly<T>::load()
{
    return load_kept(*m_tree, m_key, m_default_value, m_value);
}

template <class T>
UserConfigValueReadOnly<T>::UserConfigValueReadOnly(const std::string& key, const T& default_value)
    : UserConfigValueReadOnly(user_config(), key, default_value)
{
}

template <class T>
UserConfigValueReadOnly<T>::UserConfigValueReadOnly(Config& tree, const std::string& key,
                                                    const T& default_value)
    : m_default_value(default_value), m_key(key), m_tree(&tree)
{
    tree.add_value(this);
}

template <class T>
bool UserConfigValueReadOnly<T>::load()
{
    load_kept(*m_tree, m_key, m_default_value, m_value);
    return true;
}

UserConfigValue<bool>::UserConfigValue(const std::string& key, bool default_value)
    : UserConfigValue(user_config(), key, default_value)
{
}

UserConfigValue<bool>::UserConfigValue(Config& tree, const std::string& key, bool default_value)
    : m_default_value(default_value), m_key(key), m_tree(&tree)
{
    tree.add_value(this);
}

bool UserConfigValue<bool>::load()
{
    if (!m_tree->exists(m_key))
        m_tree->set(m_key, m_default_value);
    return true;
}

bool UserConfigValue<bool>::value() const
{
    return m_tree->get(m_key, m_default_value);
}

void UserConfigValue<bool>::set_value(bool value)
{
    m_tree->set(m_key, value);
}

template class ConfigValueReadOnly<bool>;
template class ConfigValueReadOnly<std::string>;
template class ConfigValueReadOnly<unsigned int>;
template class ConfigValueReadOnly<int>;
template class ConfigValueReadOnly<float>;
template class UserConfigValueReadOnly<bool>;
template class UserConfigValueReadOnly<int>;

} // namespace nelvo::brisko
