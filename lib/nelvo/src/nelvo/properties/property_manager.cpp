// Property sets, their values and the objects bound to them.
#include "nelvo/properties/property_manager.h"

#include "nelvo/brisko/int_list.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace nelvo::properties {

// ---------------------------------------------------------------- manager

PropertyManager::~PropertyManager() = default;

void PropertyManager::open(const std::string& file)
{
    m_file_name = file;
    m_sets.clear();
    load(file);
}

// Without a file name the modified flag stays set, so the changes are still written by a flush
// after a name is known.
void PropertyManager::flush()
{
    if (m_modified && !m_file_name.empty()) {
        save(m_file_name);
        m_modified = false;
    }
}

// The pointer is borrowed: m_sets keeps the set alive, and it ends when the set is erased or
// replaced there.
Properties* PropertyManager::find_properties(const std::string& name) const
{
    auto it = m_sets.find(name);
    return it == m_sets.end() ? nullptr : it->second.get();
}

Properties* PropertyManager::create_properties(const std::string& name)
{
    auto set = std::make_shared<Properties>(this, name);
    Properties* made = set.get();
    m_sets[name] = std::move(set);
    m_modified = true;
    // Told only after the set is stored, so a listener can already find it by name.
    for (PropertyManagerListener* listener : m_listeners)
        listener->on_properties_added(made);
    return made;
}

// Unlike create_properties(), this neither marks the manager modified nor tells the listeners.
void PropertyManager::put_properties(std::shared_ptr<Properties> set)
{
    std::string name = set->name();
    m_sets[name] = std::move(set);
}

// Holders and other sets refer to a set by plain pointer, so each such reference is cleared before
// the manager lets go of it.
void PropertyManager::erase_properties(const std::string& name)
{
    auto it = m_sets.find(name);
    if (it == m_sets.end())
        return;
    Properties* set = it->second.get();
    // A holder that loses its set stays registered and answers defaults from then on.
    for (PropertyHolder* holder : m_holders)
        if (holder->m_set == set)
            holder->m_set = nullptr;
    // Each unlink() removes one entry from the container being tested, which ends the loops;
    // iterating over the container instead would leave the iterator invalid.
    while (!set->m_linked_by.empty())
        (*set->m_linked_by.begin())->unlink(name);
    while (!set->m_links_by_name.empty())
        set->unlink(set->m_links_by_name.begin()->first);
    m_sets.erase(it);
    m_modified = true;
}

// Called at the end of the PropertyHolder constructor, so listeners see a holder with its set, but
// any derived part of it is not built yet.
void PropertyManager::register_holder(PropertyHolder* holder)
{
    m_holders.insert(holder);
    for (PropertyManagerListener* listener : m_listeners)
        listener->on_holder_registered(holder);
}

// Called from the PropertyHolder destructor: listeners get a holder that is already out of
// m_holders and about to vanish, so they must not keep the pointer.
void PropertyManager::unregister_holder(PropertyHolder* holder)
{
    m_holders.erase(holder);
    for (PropertyManagerListener* listener : m_listeners)
        listener->on_holder_unregistered(holder);
}

void PropertyManager::notify_property_changed(Property* property)
{
    for (PropertyManagerListener* listener : m_listeners)
        listener->on_property_changed(property);
}

// ---------------------------------------------------------------- property

Property::Property(PropertyManager* manager, const std::string& name, const std::string& value)
    : m_manager(manager), m_name(name), m_value(value)
{
}

void Property::set_value(const std::string& text)
{
    // An unchanged text triggers no updater, listener or save. This also covers text being m_value
    // itself, which the move below would empty.
    if (text == m_value)
        return;
    std::string old = std::move(m_value);
    // The new text must be in place before the owner is told, because updaters are given value();
    // the old text goes along since a link property needs it to drop its former link.
    m_value = text;
    if (m_owner)
        m_owner->on_property_changed(this, old);
    m_manager->set_modified(true);
    m_manager->notify_property_changed(this);
}

// ---------------------------------------------------------------- set

Properties::Properties(PropertyManager* manager, const std::string& name)
    : m_manager(manager), m_name(name)
{
}

Property* Properties::find(const std::string& name) const
{
    std::set<const Properties*> seen;
    return find(name, seen);
}

// Depth first: a set's own property hides one of the same name in a linked set. seen is shared by
// the whole search, so with A linked to B and B to A, a missing name goes A, B, A and ends with
// null.
Property* Properties::find(const std::string& name, std::set<const Properties*>& seen) const
{
    // Links that come round again are not followed twice.
    if (!seen.insert(this).second)
        return nullptr;
    auto it = m_index.find(name);
    if (it != m_index.end())
        return it->second.get();
    for (const Properties* linked : m_links)
        if (Property* found = linked->find(name, seen))
            return found;
    return nullptr;
}

// Takes the property into this set, replacing one of the same name, which then moves to the end of
// the order. Neither the modified flag nor updaters or listeners are touched.
void Properties::add(std::shared_ptr<Property> property)
{
    property->m_owner = this;
    auto it = m_index.find(property->name());
    if (it != m_index.end()) {
        // m_order holds plain pointers, so the old property leaves it before the index gives up
        // its ownership.
        m_order.remove(it->second.get());
        m_index.erase(it);
    }
    m_order.push_back(property.get());
    m_index.emplace(property->name(), std::move(property));
}

// A link is recorded in three places, m_links, m_links_by_name and the target's m_linked_by, which
// must change together; unlink() undoes all three. An unknown name records nothing, so a set
// created under it later needs another link() call.
Properties* Properties::link(const std::string& set_name)
{
    auto it = m_links_by_name.find(set_name);
    if (it != m_links_by_name.end())
        return it->second;
    Properties* target = m_manager->find_properties(set_name);
    if (target) {
        m_links.insert(target);
        m_links_by_name[set_name] = target;
        target->m_linked_by.insert(this);
    }
    return target;
}

Properties* Properties::unlink(const std::string& set_name)
{
    // Not being linked is an ordinary case: on_property_changed() passes a link property's old
    // text, which may have named no existing set.
    auto it = m_links_by_name.find(set_name);
    if (it == m_links_by_name.end())
        return nullptr;
    Properties* target = it->second;
    // set_name may refer to the very key erased here, as in erase_properties(), so it must not be
    // read after this.
    m_links_by_name.erase(it);
    m_links.erase(target);
    target->m_linked_by.erase(this);
    return target;
}

// Runs this set's updaters, then renews the link if the property is one, then passes the change on
// to the sets linked to this one, so that holders bound there hear of inherited values.
void Properties::on_property_changed(Property* property, const std::string& old_text)
{
    auto found = m_updaters.find(property->name());
    if (found != m_updaters.end()) {
        // A copy: an updater may bind or unbind others.
        Updaters groups = found->second;
        for (auto& group : groups)
            for (auto& updater : group.second)
                updater->update(property->value());
    }
    // A link property's text names the linked set. Going from "A" to "B" unlinks A, links B and
    // then announces each of B's properties with its current value; this set hears them through
    // B's m_linked_by, which is why link() has to come first.
    if (property->is_link()) {
        unlink(old_text);
        if (Properties* linked = link(property->value()))
            for (Property* q : std::list<Property*>(linked->m_order))
                linked->on_property_changed(q, q->value());
    }
    // A copy, since updaters run by an inheritor may change links and with them m_linked_by.
    for (Properties* inheritor : std::set<Properties*>(m_linked_by))
        inheritor->on_property_changed(property, old_text);
}

// Grouped by holder, so that one holder's updaters can go together. The name need not be in this
// set: changes in a linked set arrive here too.
void Properties::add_updater(const std::string& name, PropertyHolder* holder,
                             std::shared_ptr<PropertyValueUpdaterBase> updater)
{
    m_updaters[name][holder].push_back(std::move(updater));
}

// Must run before the holder dies, as its updaters may still point into it. Names left without
// updaters are dropped as well.
void Properties::remove_updaters_of(PropertyHolder* holder)
{
    for (auto it = m_updaters.begin(); it != m_updaters.end();) {
        it->second.erase(holder);
        it = it->second.empty() ? m_updaters.erase(it) : std::next(it);
    }
}

std::size_t Properties::updater_count(const std::string& name) const
{
    auto it = m_updaters.find(name);
    std::size_t count = 0;
    if (it != m_updaters.end())
        for (const auto& group : it->second)
            count += group.second.size();
    return count;
}

// ---------------------------------------------------------------- updaters

namespace {

// Leaves first and second alone unless the text holds exactly two integers; a list of one or three
// is refused.
bool two_integers(const std::string& text, std::int32_t& first, std::int32_t& second)
{
    std::vector<std::int32_t> list;
    brisko::parse_int_list(list, text);
    if (list.size() != 2)
        return false;
    first = list[0];
    second = list[1];
    return true;
}

} // namespace

// Both delivered types are made of exactly two integers.
template <class T>
void PropertyValueUpdater<T>::update(const std::string& text)
{
    std::int32_t first = 0;
    std::int32_t second = 0;
    // Text that does not parse is not delivered, so the target keeps its last value.
    if (two_integers(text, first, second) && m_target)
        m_target(T(first, second));
}

// The body of update() is visible only here, so a further delivered type needs its own line and a
// constructor from two integers.
template class PropertyValueUpdater<math::Point2<int>>;
template class PropertyValueUpdater<math::Dimensions2<int>>;

// ---------------------------------------------------------------- holder

PropertyHolder::PropertyHolder(PropertyManager* manager, const std::string& set_name)
    : m_manager(manager)
{
    // Without a manager (none published yet) the holder answers defaults.
    if (!manager)
        return;
    m_set = manager->find_properties(set_name);
    if (!m_set)
        m_set = manager->create_properties(set_name);
    manager->register_holder(this);
}

// The manager must outlive its holders, since it is used here. m_set is null if the set was erased
// earlier.
PropertyHolder::~PropertyHolder()
{
    if (m_set)
        m_set->remove_updaters_of(this);
    if (m_manager)
        m_manager->unregister_holder(this);
}

Property* PropertyHolder::property(const std::string& name, const std::string& default_text,
                                   std::shared_ptr<PropertyValueUpdaterBase> updater)
{
    if (!m_set)
        return nullptr;
    // The search follows links, so the result may belong to a linked set, and setting it then
    // changes the value for every set that inherits it. Only a name found nowhere is added, with
    // its default, to the holder's own set.
    Property* found = m_set->find(name);
    if (!found) {
        auto made = std::make_shared<Property>(m_manager, name, default_text);
        found = made.get();
        m_set->add(std::move(made));
    }
    if (updater)
        m_set->add_updater(name, this, std::move(updater));
    return found;
}

std::string PropertyHolder::value(const std::string& name, const std::string& default_text,
                                  std::shared_ptr<PropertyValueUpdaterBase> updater)
{
    if (!m_set)
        return default_text;
    // updater is copied, not moved, because it is needed again below.
    Property* found = property(name, default_text, updater);
    // Delivers the current value at once, so the target need not wait for the first change.
    if (updater)
        updater->update(found->value());
    return found->value();
}

// The default makes a round trip through text: 0.5 is stored as "0.5" and read back. The stream
// keeps six significant digits, so 0.1234567 becomes "0.123457". Stored text that is no number
// gives 0, not the default.
float PropertyHolder::float_value(const std::string& name, float default_value,
                                  std::shared_ptr<PropertyValueUpdaterBase> updater)
{
    if (!m_set)
        return default_value;
    std::ostringstream text;
    // The classic locale keeps '.' as the decimal point and adds no digit grouping, whatever the
    // global C++ locale is.
    text.imbue(std::locale::classic());
    text << default_value;
    return std::strtof(value(name, text.str(), std::move(updater)).c_str(), nullptr);
}

} // namespace nelvo::properties
