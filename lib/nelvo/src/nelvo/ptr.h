#pragma once
// The library's counted pointer and its count block.
//
// A count block holds `use` (strong references) and `weak` (all references,
// strong ones included). Releasing a pointer drops both; the object goes when
// `use` falls below 1, the block when `weak` does. Counts are plain integers:
// counted pointers are used on one thread.
//
//     nelvo::Ptr<Mission> mission(new Mission);
//     nelvo::Ptr<Mission> other = mission;     // use 2, weak 2
#include "nelvo/io/object.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace nelvo {

struct PtrRefsData {
    std::int32_t use = 0;
    std::int32_t weak = 0;
};

class PtrRefs : public PtrRefsData {
public:
    PtrRefs() = default;
    PtrRefs(const PtrRefs&) = delete;
    PtrRefs& operator=(const PtrRefs&) = delete;

    // Deletes the owned object.
    virtual void dispose() = 0;
    // Deletes the block itself.
    virtual void destroy() { delete this; }
    virtual ~PtrRefs() = default;

    // The owned object as the stream layer names it (its io::Object part for
    // serialisable classes), null once disposed.
    virtual const void* identity() const = 0;

    void add_ref()
    {
        ++use;
        ++weak;
    }
    void release()
    {
        if (--use < 1)
            dispose();
        if (--weak < 1)
            destroy();
    }

    // The counts, whose address is the block's identity in a stream.
    PtrRefsData* counts() { return this; }
    static PtrRefs* from_counts(PtrRefsData* counts) { return static_cast<PtrRefs*>(counts); }
};

template <class T>
struct CheckedDeleter {
    static_assert(sizeof(T) > 0, "CheckedDeleter needs a complete type");
    void operator()(T* object) const { delete object; }
};

template <class Pointer, class Deleter>
class PtrRefsImpl;

template <class T, class Deleter>
class PtrRefsImpl<T*, Deleter> : public PtrRefs {
public:
    explicit PtrRefsImpl(T* object) : m_object(object) {}

    void dispose() override
    {
        T* object = m_object;
        m_object = nullptr;
        if (object)
            Deleter()(object);
    }

    const void* identity() const override
    {
        if constexpr (std::is_base_of_v<io::Object, T>)
            return static_cast<const io::Object*>(m_object);
        else
            return m_object;
    }

    T* object() const { return m_object; }

private:
    T* m_object;
};

template <class T>
class Ptr {
public:
    Ptr() = default;
    // Owns object with a new block (use 1, weak 1); null gives an empty pointer.
    explicit Ptr(T* object) : m_object(object)
    {
        if (object) {
            m_refs = new PtrRefsImpl<T*, CheckedDeleter<T>>(object);
            m_refs->add_ref();
        }
    }
    // Takes one reference of refs for object.
    Ptr(T* object, PtrRefs* refs) : m_object(object), m_refs(refs)
    {
        if (m_refs)
            m_refs->add_ref();
    }
    Ptr(const Ptr& other) : Ptr(other.m_object, other.m_refs) {}
    Ptr(Ptr&& other) noexcept : m_object(other.m_object), m_refs(other.m_refs)
    {
        other.m_object = nullptr;
        other.m_refs = nullptr;
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ptr(const Ptr<U>& other) : Ptr(other.get(), other.refs())
    {
    }
    ~Ptr() { reset(); }

    Ptr& operator=(Ptr other) noexcept
    {
        swap(other);
        return *this;
    }

    void reset()
    {
        PtrRefs* refs = m_refs;
        m_object = nullptr;
        m_refs = nullptr;
        if (refs)
            refs->release();
    }
    void swap(Ptr& other) noexcept
    {
        std::swap(m_object, other.m_object);
        std::swap(m_refs, other.m_refs);
    }

    T* get() const { return m_object; }
    T& operator*() const { return *m_object; }
    T* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

    PtrRefs* refs() const { return m_refs; }
    std::int32_t use_count() const { return m_refs ? m_refs->use : 0; }

private:
    T* m_object = nullptr;
    PtrRefs* m_refs = nullptr;
};

} // namespace nelvo
