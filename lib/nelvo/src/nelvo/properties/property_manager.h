#pragma once
// Named text values (properties) in named sets, loaded from a file and saved
// back, with every change passed at once to the objects bound to it. The
// toolkit's live layout editing stands on it: a value read from a skin is
// copied into the set named after its skin path, the property then wins over
// the skin, and a change of it moves the bound control through its updater.
//
//     nelvo::properties::PropertyHolder holder(&manager, "menu/buttons/ok");
//     std::string text = holder.value("position", "10; 20", updater);
//     holder.set()->find("position")->set_value("12; 20");  // updater runs
//
// The manager has no file form of its own: load and save are the wrapper's.
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "nelvo/math/point2.h"

namespace nelvo::properties {

class Properties;
class Property;
class PropertyHolder;
class PropertyValueUpdaterBase;

class PropertyManagerListener {
public:
    virtual ~PropertyManagerListener() = default;
    virtual void on_properties_added(Properties* set) = 0;
    virtual void on_property_changed(Property* property) = 0;
    virtual void on_holder_registered(PropertyHolder* holder) = 0;
    virtual void on_holder_unregistered(PropertyHolder* holder) = 0;
};

class PropertyManager {
public:
    using Sets = std::map<std::string, std::shared_ptr<Properties>>;

    PropertyManager() = default;
    virtual ~PropertyManager();
    PropertyManager(const PropertyManager&) = delete;
    PropertyManager& operator=(const PropertyManager&) = delete;

    // Takes file as the manager's file, drops every set unsaved and unheard,
    // then loads the file. modified stays as it was.
    void open(const std::string& file);
    // Saves to the file of the last open when modified, then clears modified.
    void flush();

    Properties* find_properties(const std::string& name) const;
    // A new empty set under name (one already there is released).
    Properties* create_properties(const std::string& name);
    // Detaches the set's holders, drops its links both ways and releases it.
    void erase_properties(const std::string& name);

    void register_holder(PropertyHolder* holder);
    void unregister_holder(PropertyHolder* holder);
    void notify_property_changed(Property* property);

    void add_listener(PropertyManagerListener* listener) { m_listeners.insert(listener); }
    void remove_listener(PropertyManagerListener* listener) { m_listeners.erase(listener); }

    bool modified() const { return m_modified; }
    void set_modified(bool modified) { m_modified = modified; }
    const std::string& file_name() const { return m_file_name; }
    const Sets& sets() const { return m_sets; }

    virtual void load(const std::string& file) = 0;
    virtual void save(const std::string& file) = 0;

protected:
    // For readers: stores a set under its name without marking the manager
    // modified or telling listeners.
    void put_properties(std::shared_ptr<Properties> set);

private:
    Sets m_sets;
    bool m_modified = false;
    std::string m_file_name;
    std::set<PropertyManagerListener*> m_listeners;
    std::set<PropertyHolder*> m_holders;
};

class Property {
public:
    Property(PropertyManager* manager, const std::string& name, const std::string& value);

    const std::string& name() const { return m_name; }
    const std::string& value() const { return m_value; }
    bool is_link() const { return m_link; }
    void set_link(bool link) { m_link = link; }
    Properties* owner() const { return m_owner; }

    // A different text is stored, passed to the owner's updaters and marks
    // the manager modified; the same text changes nothing.
    void set_value(const std::string& text);

private:
    friend class Properties;
    PropertyManager* m_manager;
    std::string m_name;
    std::string m_value;
    Properties* m_owner = nullptr;
    bool m_link = false;
};

class Properties {
public:
    using Updaters = std::map<PropertyHolder*, std::vector<std::shared_ptr<PropertyValueUpdaterBase>>>;

    Properties(PropertyManager* manager, const std::string& name);
    Properties(const Properties&) = delete;
    Properties& operator=(const Properties&) = delete;

    PropertyManager* manager() const { return m_manager; }
    const std::string& name() const { return m_name; }

    // This set's property, else the first a linked set has (depth first).
    Property* find(const std::string& name) const;
    // Adds property (one of the same name is dropped); the order is kept.
    void add(std::shared_ptr<Property> property);
    const std::list<Property*>& properties() const { return m_order; }

    Properties* link(const std::string& set_name);
    Properties* unlink(const std::string& set_name);
    bool has_links() const { return !m_links_by_name.empty(); }
    bool is_linked() const { return !m_linked_by.empty(); }

    void on_property_changed(Property* property, const std::string& old_text);

    void add_updater(const std::string& name, PropertyHolder* holder,
                     std::shared_ptr<PropertyValueUpdaterBase> updater);
    void remove_updaters_of(PropertyHolder* holder);
    std::size_t updater_count(const std::string& name) const;

private:
    friend class PropertyManager;
    Property* find(const std::string& name, std::set<const Properties*>& seen) const;

    PropertyManager* m_manager;
    std::string m_name;
    std::map<std::string, std::shared_ptr<Property>> m_index;
    std::list<Property*> m_order;
    std::set<Properties*> m_links;
    std::map<std::string, Properties*> m_links_by_name;
    std::set<Properties*> m_linked_by;
    std::map<std::string, Updaters> m_updaters;
};

class PropertyValueUpdaterBase {
public:
    virtual ~PropertyValueUpdaterBase() = default;
    virtual void update(const std::string& text) = 0;
};

// Delivers a property's text to one callable, converted to T; text that does
// not convert delivers nothing. Built for Point2<int> and Dimensions2<int>,
// which take exactly two integers.
template <class T>
class PropertyValueUpdater : public PropertyValueUpdaterBase {
public:
    explicit PropertyValueUpdater(std::function<void(const T&)> target) : m_target(std::move(target)) {}
    void update(const std::string& text) override;

private:
    std::function<void(const T&)> m_target;
};

extern template class PropertyValueUpdater<math::Point2<int>>;
extern template class PropertyValueUpdater<math::Dimensions2<int>>;

class PropertyHolder {
public:
    // The manager's set of that name, made when missing; the holder registers.
    PropertyHolder(PropertyManager* manager, const std::string& set_name);
    virtual ~PropertyHolder();
    PropertyHolder(const PropertyHolder&) = delete;
    PropertyHolder& operator=(const PropertyHolder&) = delete;

    PropertyManager* manager() const { return m_manager; }
    // Null once the set was erased.
    Properties* set() const { return m_set; }

    // The property of that name, made with default_text when missing (which
    // neither marks the manager modified nor tells listeners); a non-null
    // updater is bound to it.
    Property* property(const std::string& name, const std::string& default_text,
                       std::shared_ptr<PropertyValueUpdaterBase> updater = nullptr);
    // property(), then a non-null updater runs once; the property's text, or
    // default_text without a set.
    std::string value(const std::string& name, const std::string& default_text,
                      std::shared_ptr<PropertyValueUpdaterBase> updater = nullptr);
    float float_value(const std::string& name, float default_value,
                      std::shared_ptr<PropertyValueUpdaterBase> updater = nullptr);

private:
    friend class PropertyManager;
    PropertyManager* m_manager;
    Properties* m_set = nullptr;
};

} // namespace nelvo::properties
