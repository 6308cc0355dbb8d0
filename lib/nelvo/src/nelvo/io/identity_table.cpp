#include "nelvo/io/identity_table.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/mman.h>
#include <utility>
#include <vector>

namespace nelvo::io::stream {

namespace {

// Set once the thread's cache is gone: storage held by objects that outlive
// it (a buffer in a static, say) then goes straight back to the system.
thread_local bool cache_gone = false;

class BlockCache {
public:
    ~BlockCache()
    {
        for (const Block& block : m_blocks)
            std::free(block.data);
        cache_gone = true;
    }

    void* take(std::size_t bytes)
    {
        for (std::size_t i = m_blocks.size(); i-- > 0;) {
            if (m_blocks[i].bytes == bytes) {
                void* data = m_blocks[i].data;
                m_kept -= bytes;
                m_blocks.erase(m_blocks.begin() + static_cast<std::ptrdiff_t>(i));
                return data;
            }
        }
        return nullptr;
    }

    void give(void* data, std::size_t bytes) noexcept
    {
        if (bytes > block_cache_limit) {
            std::free(data);
            return;
        }
        // The oldest blocks make room first.
        while (m_kept + bytes > block_cache_limit && !m_blocks.empty()) {
            std::free(m_blocks.front().data);
            m_kept -= m_blocks.front().bytes;
            m_blocks.erase(m_blocks.begin());
        }
        try {
            m_blocks.push_back(Block{data, bytes});
            m_kept += bytes;
        } catch (...) {
            std::free(data);
        }
    }

private:
    struct Block {
        void* data;
        std::size_t bytes;
    };
    std::vector<Block> m_blocks;
    std::size_t m_kept = 0;
};

BlockCache& cache()
{
    thread_local BlockCache blocks;
    return blocks;
}

} // namespace

void ask_large_pages(void* data, std::size_t bytes) noexcept
{
#ifdef MADV_HUGEPAGE
    // Fresh memory is touched a page at a time, and each first touch costs
    // a fault; in blocks of 2 MiB the whole block takes a few hundred times
    // fewer. Only the whole 2 MiB spans inside the block are asked for.
    constexpr std::uintptr_t large = std::uintptr_t(2) << 20;
    if (bytes < 2 * large)
        return;
    const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(data) + large - 1) & ~(large - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(large - 1);
    if (end > start)
        ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

void* take_block(std::size_t bytes, bool zeroed)
{
    if (void* data = cache_gone ? nullptr : cache().take(bytes)) {
        if (zeroed)
            std::memset(data, 0, bytes);
        return data;
    }
    void* data = zeroed ? std::calloc(bytes, 1) : std::malloc(bytes);
    if (!data)
        throw std::bad_alloc();
    ask_large_pages(data, bytes);
    return data;
}

void give_block(void* block, std::size_t bytes) noexcept
{
    if (block && cache_gone)
        std::free(block);
    else if (block)
        cache().give(block, bytes);
}

} // namespace nelvo::io::stream
