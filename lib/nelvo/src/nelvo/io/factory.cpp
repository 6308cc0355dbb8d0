/*
 * Keeps two tables of factories, one by registered name and one by C++ class. AbstractFactory's
 * constructor and destructor maintain the first as a chain per name, newest at the head;
 * Factory<T> maintains the second through add_class_factory and remove_class_factory. find_factory
 * reads the name table, and registered_type_name reads the class table through a small cache per
 * thread. Neither table takes a lock, so factories must not come or go while another thread looks
 * one up.
 */
#include "nelvo/io/factory.h"

#include "nelvo/report.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace nelvo {

namespace {

const SourceLocation factory_exception_site{"lib/nelvo/src/nelvo/io/factory.cpp", 291,
                                            "nelvo::throw_factory_exception"};

// Filled while global objects are built, read while streams are read; made
// on first use so that any unit's factory may be the first.
std::unordered_map<std::string, AbstractFactory*>& factory_table()
{
    // Built before the first named factory's constructor ends, so static destruction, which runs
    // in reverse, leaves it alive for the destructors of global factories.
    static std::unordered_map<std::string, AbstractFactory*> table(128);
    return table;
}

// The living factories of each class, newest last.
std::unordered_map<std::type_index, std::vector<const AbstractFactory*>>& class_factories()
{
    static std::unordered_map<std::type_index, std::vector<const AbstractFactory*>> table(128);
    return table;
}

// Counts the changes to the class table, so that the answers remembered by
// registered_type_name are known to still hold.
std::atomic<std::uint64_t> class_factories_changes{0};

// The search resumes behind the inserted text, so a replacement is not searched again: in "class
// windows::A" the match at 6 becomes "win::" and the search goes on at 11. from must not be empty.
bool replace_all(std::string& text, const std::string& from, const std::string& to)
{
    bool changed = false;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
        changed = true;
    }
    return changed;
}

} // namespace

AbstractFactory::AbstractFactory(const char* type_name) : m_name(type_name ? type_name : "")
{
    if (m_name.empty())
        return;
    // A new name gets a null entry here, which makes m_previous null; otherwise m_previous takes
    // the older factory that this one now shadows.
    AbstractFactory*& holder = factory_table()[m_name];
    m_previous = holder;
    holder = this;
}

AbstractFactory::~AbstractFactory()
{
    if (m_name.empty())
        return;
    auto& table = factory_table();
    auto found = table.find(m_name);
    if (found == table.end())
        return;
    if (found->second == this) {
        if (m_previous)
            found->second = m_previous;
        else
            table.erase(found);
        return;
    }
    // Destroyed while a newer factory of the name lives: leave the chain
    // without leaving the newer one pointing here.
    for (AbstractFactory* newer = found->second; newer; newer = newer->m_previous) {
        // With A, B and C registered in that order under one name, destroying B makes C point to
        // A.
        if (newer->m_previous == this) {
            newer->m_previous = m_previous;
            break;
        }
    }
}

AbstractFactory* find_factory(const std::string& type_name)
{
    auto& table = factory_table();
    auto found = table.find(type_name);
    if (found != table.end())
        return found->second;

    std::string shortened = type_name;
    bool changed = false;
    // Every replacement runs on the same text, so "graphics::scene_graph::Node" is looked up as
    // "g::sg::Node"; half-shortened forms are not tried.
    changed |= replace_all(shortened, "windows::", "win::");
    changed |= replace_all(shortened, "graphics::", "g::");
    changed |= replace_all(shortened, "mathematics::", "math::");
    changed |= replace_all(shortened, "scene_graph::", "sg::");
    changed |= replace_all(shortened, "direct3d::", "d3d::");
    if (changed) {
        found = table.find(shortened);
        if (found != table.end())
            return found->second;
    }
    return nullptr;
}

namespace {

const char* look_up_type_name(const std::type_info& type)
{
    auto& table = class_factories();
    auto found = table.find(std::type_index(type));
    if (found == table.end())
        return nullptr;
    for (auto it = found->second.rbegin(); it != found->second.rend(); ++it) {
        // A factory made with an empty name is listed by class all the same, so an older named one
        // may answer. The text belongs to that factory and lasts no longer than it.
        if (!(*it)->name().empty())
            return (*it)->name().c_str();
    }
    return nullptr;
}

} // namespace

const char* registered_type_name(const std::type_info& type)
{
    // Streams ask for the same few classes over and over; finding a
    // type_info in the table hashes its whole mangled name.
    struct Remembered {
        const std::type_info* type = nullptr;
        // Null beside a set type is a remembered miss.
        const char* name = nullptr;
    };
    thread_local Remembered recent[4];
    thread_local std::uint64_t recent_changes = ~std::uint64_t(0);
    thread_local unsigned next = 0;
    const std::uint64_t changes = class_factories_changes.load(std::memory_order_acquire);
    // Remembered names point into factories that may since have been destroyed, so any change
    // drops all four entries.
    if (changes != recent_changes) {
        for (Remembered& entry : recent)
            entry = Remembered();
        recent_changes = changes;
    }
    for (const Remembered& entry : recent) {
        // Compares the type_info objects, not their addresses, because one class may have several
        // of them across shared libraries.
        if (entry.type && *entry.type == type)
            return entry.name;
    }
    const char* name = look_up_type_name(type);
    recent[next] = Remembered{&type, name};
    next = (next + 1) % 4;
    return name;
}

namespace detail {

void add_class_factory(const std::type_info& type, const AbstractFactory* factory)
{
    class_factories()[std::type_index(type)].push_back(factory);
    // Counted after the table has changed, so a thread that loads the new count also sees the new
    // entry.
    class_factories_changes.fetch_add(1, std::memory_order_release);
}

void remove_class_factory(const std::type_info& type, const AbstractFactory* factory)
{
    auto& table = class_factories();
    auto found = table.find(std::type_index(type));
    if (found == table.end())
        return;
    auto& list = found->second;
    list.erase(std::remove(list.begin(), list.end(), factory), list.end());
    if (list.empty())
        table.erase(found);
    class_factories_changes.fetch_add(1, std::memory_order_release);
}

} // namespace detail

void FactoryExc::describe(char* buffer) const noexcept
{
    // A name too long for message_capacity is cut off, still with its terminating null; buffer
    // must hold that many bytes.
    std::snprintf(buffer, message_capacity, "Factory<%s> not found", m_name.c_str());
}

void throw_factory_exception(const char* name)
{
    FactoryExc error(name ? name : "");
    if (report_exception(factory_exception_site, error))
        break_into_debugger();
    throw error;
}

} // namespace nelvo
