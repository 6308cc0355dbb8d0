/*
 * Ties typed settings to the configuration tree that holds their text. Construction only records
 * key, default and tree and registers the object there; reading waits until Config::load_values
 * calls load(). Loading first makes sure the tree has usable text under the key, taking the
 * default where it has not. KeptConfigValue then copies the converted result and answers from that
 * copy, so later changes to the tree do not show until the next load, while UserConfigValue<bool>
 * asks the tree each time.
 */
#include "nelvo/brisko/config_value.h"

#include "nelvo/log.h"

namespace nelvo::brisko {

namespace {

// The pointer only selects the overload and is not read, which is why the caller can pass a typed
// null. A new value type needs an overload here too.
const char* type_text(bool*) { return "bool"; }
const char* type_text(int*) { return "int"; }
const char* type_text(unsigned int*) { return "unsigned int"; }
const char* type_text(float*) { return "float"; }
const char* type_text(std::string*) { return "text"; }

// A text in a configuration file that does not convert would end every
// start, and the user's file would be written back with it: the value
// takes its default, in the tree too, and the file and key are named once.
template <class T>
void replace_if_unconvertible(Config& tree, const std::string& key, const T& default_value)
{
    // A missing key is left alone, as both callers insert the default for that case themselves.
    const ConfigAttribute* attribute = tree.find(key);
    if (!attribute || attribute->converts_to<T>())
        return;
    const std::string file = tree.file_name().empty() ? std::string("(no file)") : tree.file_name();
    log_warning << "Configuration file '" << file << "': " << key << " = \"" << attribute->text()
                << "\" does not convert to " << type_text(static_cast<T*>(nullptr)) << "; the default \""
                << lexical_text(default_value) << "\" is used" << std::endl;
    // Must follow the warning: attribute points into the tree, and this call overwrites the text
    // that the message quotes.
    tree.set(key, default_value);
}

} // namespace

template <class T>
KeptConfigValue<T>::KeptConfigValue(Config& tree, const std::string& key, const T& default_value)
    : m_default_value(default_value), m_key(key), m_tree(&tree)
{
    // Runs while the derived part is not yet constructed, so add_value may store the pointer but
    // must not call load() on it.
    tree.add_value(this);
}

template <class T>
bool KeptConfigValue<T>::load_kept()
{
    // Remembered before the insertion, since afterwards the key exists in both cases and the
    // answer would be lost.
    bool existed = m_tree->exists(m_key);
    if (!existed)
        m_tree->set(m_key, m_default_value);
    else
        replace_if_unconvertible(*m_tree, m_key, m_default_value);
    m_value = m_tree->get<T>(m_key, T{});
    return !existed;
}

template <class T>
ConfigValueReadOnly<T>::ConfigValueReadOnly(const std::string& key, const T& default_value)
    : ConfigValueReadOnly(app_config(), key, default_value)
{
}

template <class T>
ConfigValueReadOnly<T>::ConfigValueReadOnly(Config& tree, const std::string& key,
                                            const T& default_value)
    : KeptConfigValue<T>(tree, key, default_value)
{
}

template <class T>
bool ConfigValueReadOnly<T>::load()
{
    // The base class depends on T, so load_kept is found only when qualified with this.
    return this->load_kept();
}

template <class T>
UserConfigValueReadOnly<T>::UserConfigValueReadOnly(const std::string& key, const T& default_value)
    : UserConfigValueReadOnly(user_config(), key, default_value)
{
}

template <class T>
UserConfigValueReadOnly<T>::UserConfigValueReadOnly(Config& tree, const std::string& key,
                                                    const T& default_value)
    : KeptConfigValue<T>(tree, key, default_value)
{
}

template <class T>
bool UserConfigValueReadOnly<T>::load()
{
    // The result is dropped, so load_values answers true for a tree holding such a value even when
    // no default was inserted.
    this->load_kept();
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
    else
        replace_if_unconvertible(*m_tree, m_key, m_default_value);
    return true;
}

bool UserConfigValue<bool>::value() const
{
    // The default still matters after loading: it answers when the key has since been erased or
    // the tree emptied by a failed load.
    return m_tree->get(m_key, m_default_value);
}

void UserConfigValue<bool>::set_value(bool value)
{
    // Changes the tree only; the file keeps the old text until the tree is saved.
    m_tree->set(m_key, value);
}

// The member bodies are in this file, so other files can use only the types listed here.
// UserConfigValue<bool> is a full specialization and needs no line.
template class KeptConfigValue<bool>;
template class KeptConfigValue<std::string>;
template class KeptConfigValue<unsigned int>;
template class KeptConfigValue<int>;
template class KeptConfigValue<float>;
template class ConfigValueReadOnly<bool>;
template class ConfigValueReadOnly<std::string>;
template class ConfigValueReadOnly<unsigned int>;
template class ConfigValueReadOnly<int>;
template class ConfigValueReadOnly<float>;
template class UserConfigValueReadOnly<bool>;
template class UserConfigValueReadOnly<int>;

} // namespace nelvo::brisko
