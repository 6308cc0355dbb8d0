#pragma once
// Lets weak handles find out whether an object still exists. The object
// derives from VitalityInformer; a handle taken from it shares a small
// counted block with the informer. When the object is destroyed the block is
// marked dead and handles taken earlier yield no pointer any more; whoever
// drops the last count frees the block.
//
//     nelvo::WeakHandle<Control> handle(control);
//     delete control;
//     handle.get();   // null
//
// Not thread-safe: objects and handles live on one thread.
#include <cstdint>
#include <utility>

namespace nelvo {

struct VitalityBlock {
    std::int32_t count;
    bool alive;
};

class VitalityInformer {
public:
    VitalityInformer() = default;
    // A copy is another object: it gets a block of its own when asked.
    VitalityInformer(const VitalityInformer&) {}
    VitalityInformer& operator=(const VitalityInformer&) { return *this; }
    virtual ~VitalityInformer();

    // The block with one more count for the caller; made on the first
    // request with a count of 2 (the informer and the caller).
    VitalityBlock* acquire_vitality() const;
    // Drops one count of block and frees it when none is left.
    static void release_vitality(VitalityBlock* block);

private:
    mutable VitalityBlock* m_block = nullptr;
};

// A weak handle to a T that derives from VitalityInformer.
template <class T>
class WeakHandle {
public:
    WeakHandle() = default;
    explicit WeakHandle(T* object)
        : m_block(object ? object->acquire_vitality() : nullptr), m_object(object)
    {
    }
    WeakHandle(const WeakHandle& other) { copy_from(other); }
    WeakHandle(WeakHandle&& other) noexcept
        : m_block(std::exchange(other.m_block, nullptr)), m_object(std::exchange(other.m_object, nullptr))
    {
    }
    WeakHandle& operator=(const WeakHandle& other)
    {
        if (this != &other) {
            reset();
            copy_from(other);
        }
        return *this;
    }
    WeakHandle& operator=(WeakHandle&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_block = std::exchange(other.m_block, nullptr);
            m_object = std::exchange(other.m_object, nullptr);
        }
        return *this;
    }
    ~WeakHandle() { reset(); }

    bool alive() const { return m_block && m_block->alive; }
    // The object while it lives, else null.
    T* get() const { return alive() ? m_object : nullptr; }

    void reset()
    {
        if (m_block)
            VitalityInformer::release_vitality(m_block);
        m_block = nullptr;
        m_object = nullptr;
    }

private:
    // A copy of a handle whose object is gone is empty.
    void copy_from(const WeakHandle& other)
    {
        if (!other.alive())
            return;
        m_block = other.m_block;
        ++m_block->count;
        m_object = other.m_object;
    }

    VitalityBlock* m_block = nullptr;
    T* m_object = nullptr;
};

} // namespace nelvo
