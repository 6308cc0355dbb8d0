#pragma once
// The process-wide allocator of raw stream blocks. Making an allocator makes
// it current until it is destroyed, when the one before it is current again;
// a default allocator over the general heap is made at the first use.
//
// The current allocator is process-wide and unguarded: it is changed and used
// from the main thread only.
#include <cstddef>

namespace nelvo {

class Allocator {
public:
    Allocator();
    Allocator(const Allocator&) = delete;
    Allocator& operator=(const Allocator&) = delete;
    // Makes previous current again.
    virtual ~Allocator();

    // Memory from the general heap; null when there is none.
    virtual void* do_allocate(std::size_t size);
    virtual void do_deallocate(void* memory);

    // Asks the current allocator; when it gives nothing, reports and throws
    // nelvo::Exception "Allocator: Memory allocation failed.".
    static void* allocate(std::size_t size);
    // Gives memory back to the current allocator; null is ignored.
    static void deallocate(void* memory);

    static Allocator& current();
    Allocator* previous() const { return m_previous; }

private:
    Allocator* m_previous = nullptr;
};

} // namespace nelvo
