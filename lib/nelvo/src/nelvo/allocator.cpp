/*
 * Serves raw memory through a process-wide chain of allocators, each remembering the one that was
 * current before it. The static calls go to whichever is current at that moment, so a block is
 * given back to the allocator current at its release, not necessarily to the one that made it.
 */
#include "nelvo/allocator.h"

#include "nelvo/exception.h"
#include "nelvo/report.h"

#include <cstdlib>

namespace nelvo {

namespace {

const SourceLocation allocation_site{"lib/nelvo/src/nelvo/allocator.cpp", 25,
                                     "nelvo::Allocator::allocate"};

Allocator* g_current = nullptr;

} // namespace

Allocator::Allocator() : m_previous(g_current)
{
    g_current = this;
}

Allocator::~Allocator()
{
    // Destroy allocators in the reverse order of their making, since m_previous links are never
    // mended.
    if (g_current == this)
        g_current = m_previous;
}

void* Allocator::do_allocate(std::size_t size)
{
    // malloc(0) may answer null, which allocate() would take for a failure.
    return std::malloc(size ? size : 1);
}

void Allocator::do_deallocate(void* memory)
{
    std::free(memory);
}

Allocator& Allocator::current()
{
    // The default lives as long as the process, so that blocks it gave out
    // can be given back during static destruction.
    if (!g_current) {
        static Allocator* fallback = new Allocator;
        if (!g_current)
            g_current = fallback;
    }
    return *g_current;
}

void* Allocator::allocate(std::size_t size)
{
    void* memory = current().do_allocate(size);
    if (!memory) {
        Exception error("Allocator: Memory allocation failed.");
        if (report_exception(allocation_site, error))
            break_into_debugger();
        throw error;
    }
    return memory;
}

void Allocator::deallocate(void* memory)
{
    if (memory)
        current().do_deallocate(memory);
}

} // namespace nelvo
