#pragma once
// Factories by type name: every serialisable class has one global factory,
// registered before the program's entry under the class's type name, through
// which a stream re-creates the objects it reads. The table is the only way
// a class is made by name: it holds the classes compiled in, nothing else.
//
// Type names are fixed texts declared with each class, never typeid output:
//
//     class Mission : public nelvo::io::Object {
//     public:
//         static constexpr const char type_name[] = "class nelvo::brannoc::logic::Mission";
//         ...
//     };
//     nelvo::Factory<Mission> mission_factory;   // in Mission's own unit
//
// Object pointers crossing the abstract interface are the io::Object
// subobject for classes derived from io::Object, the class's own pointer
// otherwise.
#include "nelvo/exception.h"
#include "nelvo/io/object.h"

#include <cstdint>
#include <new>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace nelvo {

class AbstractFactory {
public:
    // Registers under type_name; a newer factory of one name shadows the
    // older until it is destroyed. Null or "" registers nothing.
    explicit AbstractFactory(const char* type_name);
    AbstractFactory(const AbstractFactory&) = delete;
    AbstractFactory& operator=(const AbstractFactory&) = delete;
    virtual ~AbstractFactory();

    // Raw storage for one object (from ::operator new).
    virtual void* allocate() = 0;
    // Deletes the object; null is ignored.
    virtual void destroy(void* object) = 0;
    // A new default-constructed object.
    virtual void* create() = 0;
    // Copy-constructs source into storage; answers the object.
    virtual void* uninitialized_copy(void* storage, const void* source) = 0;

    const std::string& name() const { return m_name; }
    AbstractFactory* previous() const { return m_previous; }

private:
    std::string m_name;
    AbstractFactory* m_previous = nullptr;
};

// The factory registered under type_name; else, when shortening the
// namespaces "windows::", "graphics::", "mathematics::", "scene_graph::" and
// "direct3d::" to "win::", "g::", "math::", "sg::" and "d3d::" changes the
// name, the one registered under the short form; else null.
AbstractFactory* find_factory(const std::string& type_name);

// "Factory<name> not found".
class FactoryExc : public Exception {
public:
    explicit FactoryExc(std::string name, std::int32_t value = 0)
        : m_name(std::move(name)), m_value(value) {}

    const std::string& name() const { return m_name; }
    std::int32_t value() const { return m_value; }

    void describe(char* buffer) const noexcept override;

private:
    std::string m_name;
    std::int32_t m_value;
};

// The type name under which the newest living factory of the class with this
// type_info is registered; null when none lives. Writers of shared objects
// name an object's dynamic class with it.
const char* registered_type_name(const std::type_info& type);

namespace detail {
void add_class_factory(const std::type_info& type, const AbstractFactory* factory);
void remove_class_factory(const std::type_info& type, const AbstractFactory* factory);
} // namespace detail

// Reports a FactoryExc for name and throws it.
[[noreturn]] void throw_factory_exception(const char* name);

// The text of a factory that cannot copy.
inline constexpr char no_copy_text[] =
    "n::Factory::uninitialized_copy(): The factory does not support this method.";

// The factory of class T, registered under T::type_name unless given a name.
template <class T, int Kind = 3>
class Factory : public AbstractFactory {
    static_assert(Kind == 3, "only the creating, copying factory exists");

public:
    Factory() : AbstractFactory(T::type_name) { detail::add_class_factory(typeid(T), this); }
    explicit Factory(const char* type_name) : AbstractFactory(type_name)
    {
        detail::add_class_factory(typeid(T), this);
    }
    ~Factory() override { detail::remove_class_factory(typeid(T), this); }

    void* allocate() override { return ::operator new(sizeof(T)); }

    void destroy(void* object) override { delete from_pointer(object); }

    void* create() override { return to_pointer(new T()); }

    void* uninitialized_copy(void* storage, const void* source) override
    {
        if constexpr (std::is_copy_constructible_v<T>) {
            const T* original = from_pointer(const_cast<void*>(source));
            return to_pointer(new (storage) T(*original));
        } else {
            (void)storage;
            (void)source;
            throw_factory_exception(no_copy_text);
        }
    }

    static void* to_pointer(T* object)
    {
        if constexpr (std::is_base_of_v<io::Object, T>)
            return static_cast<io::Object*>(object);
        else
            return object;
    }

    static T* from_pointer(void* object)
    {
        if (!object)
            return nullptr;
        if constexpr (std::is_base_of_v<io::Object, T>)
            return dynamic_cast<T*>(static_cast<io::Object*>(object));
        else
            return static_cast<T*>(object);
    }
};

} // namespace nelvo
