#include "nelvo/io/factory.h"

#include "nelvo/report.h"

#include <algorithm>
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
    static std::unordered_map<std::string, AbstractFactory*> table(128);
    return table;
}

// The living factories of each class, newest last.
std::unordered_map<std::type_index, std::vector<const AbstractFactory*>>& class_factories()
{
    static std::unordered_map<std::type_index, std::vector<const AbstractFactory*>> table(128);
    return table;
}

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

const char* registered_type_name(const std::type_info& type)
{
    auto& table = class_factories();
    auto found = table.find(std::type_index(type));
    if (found == table.end())
        return nullptr;
    for (auto it = found->second.rbegin(); it != found->second.rend(); ++it) {
        if (!(*it)->name().empty())
            return (*it)->name().c_str();
    }
    return nullptr;
}

namespace detail {

void add_class_factory(const std::type_info& type, const AbstractFactory* factory)
{
    class_factories()[std::type_index(type)].push_back(factory);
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
}

} // namespace detail

void FactoryExc::describe(char* buffer) const noexcept
{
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
