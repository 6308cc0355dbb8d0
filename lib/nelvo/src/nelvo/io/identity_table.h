#pragma once
// The flat tables an object stream keeps its identities in: which addresses
// it has written under which tag, which tags it has read as which object,
// which shared objects it holds. A stream makes one entry per object and
// throws the whole table away at its end, so the tables are single arrays
// with open addressing (linear probing, a power-of-two size, at most half
// full), never a node per entry.
//
// A Pool keeps records whose addresses must not change.
//
// Entry is a struct with a member `key`: an address or a tag, never
// 0 (0 marks a free slot), with a default constructor that leaves key 0.
//
//     IdentityTable<Entry> table;
//     auto [entry, added] = table.insert(address);
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace nelvo::io::stream {

// Storage for the tables and pools, kept by each thread between its streams:
// a stream's tables grow to the same sizes as the last one's, and memory the
// system has to hand out afresh costs far more than clearing it again. Up to
// block_cache_limit bytes are kept; the rest goes back at once.
inline constexpr std::size_t block_cache_limit = std::size_t(64) << 20;
// A block of bytes, zero-filled when asked; throws std::bad_alloc.
void* take_block(std::size_t bytes, bool zeroed);
void give_block(void* block, std::size_t bytes) noexcept;
// Asks the system to back a large block of fresh memory with large pages
// where it can (nothing otherwise).
void ask_large_pages(void* data, std::size_t bytes) noexcept;

// The slot a key wants in a table of 2^bits slots.
//
// Tags (read from files, so possibly crafted) go through Fibonacci hashing.
// Addresses keep their neighbourhoods: the 16-byte granules of one window of
// 2^bits granules take consecutive slots, from a start that Fibonacci hashing
// of the window's number picks. Objects made one after another, as the
// objects of one save mostly are, then fill the table in order rather than
// all over it.
inline std::size_t identity_slot(std::uint64_t key, unsigned bits)
{
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - bits));
}

inline std::size_t identity_slot(const void* key, unsigned bits)
{
    const std::uint64_t granule = reinterpret_cast<std::uintptr_t>(key) >> 4;
    const std::uint64_t mask = (std::uint64_t(1) << bits) - 1;
    return static_cast<std::size_t>((granule + identity_slot(granule >> bits, bits)) & mask);
}

template <class Entry>
class IdentityTable {
public:
    using Key = decltype(Entry::key);
    static_assert(std::is_trivially_copyable_v<Entry> && std::is_trivially_destructible_v<Entry>,
                  "entries are moved as bytes, and all-zero bytes are a free slot");

    IdentityTable() = default;
    IdentityTable(const IdentityTable&) = delete;
    IdentityTable& operator=(const IdentityTable&) = delete;
    ~IdentityTable() { release(); }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    // The entry of key, or null.
    Entry* find(Key key)
    {
        if (m_size == 0)
            return nullptr;
        for (std::size_t i = identity_slot(key, m_bits);; i = (i + 1) & mask()) {
            Entry& slot = m_slots[i];
            if (slot.key == key)
                return &slot;
            if (slot.key == Key())
                return nullptr;
        }
    }
    const Entry* find(Key key) const { return const_cast<IdentityTable*>(this)->find(key); }

    // The entry of key, made (all fields zero) when there is none; true when
    // made. The entry stays where it is until the next insert or erase.
    std::pair<Entry*, bool> insert(Key key)
    {
        if ((m_size + 1) * 2 > capacity())
            rehash(m_slots ? m_bits + 1 : min_bits);
        std::size_t i = identity_slot(key, m_bits);
        for (;; i = (i + 1) & mask()) {
            Entry& slot = m_slots[i];
            if (slot.key == key)
                return {&slot, false};
            if (slot.key == Key())
                break;
        }
        m_slots[i].key = key;
        ++m_size;
        return {&m_slots[i], true};
    }

    // Removes key's entry, moving back the entries probed past it so that
    // every key stays reachable from its own slot.
    bool erase(Key key)
    {
        Entry* found = find(key);
        if (!found)
            return false;
        std::size_t hole = static_cast<std::size_t>(found - m_slots);
        for (std::size_t i = (hole + 1) & mask(); m_slots[i].key != Key(); i = (i + 1) & mask()) {
            const std::size_t home = identity_slot(m_slots[i].key, m_bits);
            // The entry may fill the hole unless its home lies in (hole, i].
            if (((i - home) & mask()) >= ((i - hole) & mask())) {
                m_slots[hole] = m_slots[i];
                hole = i;
            }
        }
        m_slots[hole] = Entry();
        --m_size;
        return true;
    }

    // Drops every entry and the storage.
    void clear()
    {
        release();
        m_slots = nullptr;
        m_bits = 0;
        m_size = 0;
    }

private:
    static constexpr unsigned min_bits = 6;

    std::size_t capacity() const { return m_slots ? std::size_t(1) << m_bits : 0; }
    void release() noexcept
    {
        if (m_slots)
            give_block(m_slots, capacity() * sizeof(Entry));
    }
    std::size_t mask() const { return capacity() - 1; }

    void rehash(unsigned bits)
    {
        // Zeroed storage is a table of free slots.
        auto* slots = static_cast<Entry*>(take_block((std::size_t(1) << bits) * sizeof(Entry), true));
        Entry* old = m_slots;
        const std::size_t old_capacity = capacity();
        m_slots = slots;
        m_bits = bits;
        for (std::size_t j = 0; j < old_capacity; ++j) {
            if (old[j].key == Key())
                continue;
            std::size_t i = identity_slot(old[j].key, m_bits);
            while (m_slots[i].key != Key())
                i = (i + 1) & mask();
            m_slots[i] = old[j];
        }
        if (old)
            give_block(old, old_capacity * sizeof(Entry));
    }

    Entry* m_slots = nullptr;
    unsigned m_bits = 0;
    std::size_t m_size = 0;
};

} // namespace nelvo::io::stream

namespace nelvo::io::stream {

// Records a stream makes and keeps to its end: they never move once made
// (their addresses are identities), come in chunks rather than one
// allocation each, and are destroyed together, in the order they were made.
template <class T>
class Pool {
public:
    Pool() = default;
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;
    ~Pool() { clear(); }

    template <class... Args>
    T* make(Args&&... args)
    {
        if (m_chunks.empty() || m_chunks.back().used == m_chunks.back().capacity) {
            const std::size_t capacity =
                m_chunks.empty() ? first_chunk : std::min(m_chunks.back().capacity * 2, last_chunk);
            m_chunks.reserve(m_chunks.size() + 1);
            auto* storage = static_cast<Storage*>(take_block(capacity * sizeof(Storage), false));
            m_chunks.push_back(Chunk{storage, 0, capacity});
        }
        Chunk& chunk = m_chunks.back();
        T* made = ::new (static_cast<void*>(&chunk.storage[chunk.used])) T(std::forward<Args>(args)...);
        ++chunk.used;
        ++m_size;
        return made;
    }

    std::size_t size() const { return m_size; }

    // Visits every record in the order made.
    template <class Visit>
    void for_each(Visit&& visit)
    {
        for (Chunk& chunk : m_chunks) {
            for (std::size_t i = 0; i < chunk.used; ++i)
                visit(*at(chunk, i));
        }
    }

    // Destroys every record, first made first.
    void clear()
    {
        for (Chunk& chunk : m_chunks) {
            for (std::size_t i = 0; i < chunk.used; ++i)
                at(chunk, i)->~T();
            give_block(chunk.storage, chunk.capacity * sizeof(Storage));
        }
        m_chunks.clear();
        m_size = 0;
    }

private:
    static constexpr std::size_t first_chunk = 32;
    // Chunks grow to 8 MiB, past the size from which take_block asks for
    // large pages: a stream of a million records faults them in a few
    // dozen large pages rather than some sixteen thousand small ones, and a
    // stream of a few thousand never gets that far.
    static constexpr std::size_t last_chunk = std::max<std::size_t>(4096, (std::size_t(8) << 20) / sizeof(T));

    struct alignas(T) Storage {
        unsigned char bytes[sizeof(T)];
    };
    struct Chunk {
        Storage* storage;
        std::size_t used;
        std::size_t capacity;
    };

    static T* at(Chunk& chunk, std::size_t i)
    {
        return std::launder(reinterpret_cast<T*>(&chunk.storage[i]));
    }

    std::vector<Chunk> m_chunks;
    std::size_t m_size = 0;
};

} // namespace nelvo::io::stream

namespace nelvo::io::stream {

// A growing array of plain entries whose storage, like the tables', comes
// from and goes back to the thread's block cache: one stream after another
// reuses it rather than faulting in fresh pages. Entries are moved as bytes.
template <class T>
class BlockArray {
public:
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "entries are moved as bytes");

    BlockArray() = default;
    BlockArray(const BlockArray&) = delete;
    BlockArray& operator=(const BlockArray&) = delete;
    ~BlockArray() { give_block(m_data, m_capacity * sizeof(T)); }

    std::size_t size() const { return m_size; }
    T& operator[](std::size_t i) { return m_data[i]; }
    const T& operator[](std::size_t i) const { return m_data[i]; }
    T& back() { return m_data[m_size - 1]; }

    void push_back(const T& value)
    {
        if (m_size == m_capacity)
            grow();
        m_data[m_size++] = value;
    }

    // Drops every entry and the storage.
    void clear()
    {
        give_block(m_data, m_capacity * sizeof(T));
        m_data = nullptr;
        m_capacity = 0;
        m_size = 0;
    }

private:
    void grow()
    {
        const std::size_t capacity = m_capacity ? m_capacity * 2 : 64;
        auto* data = static_cast<T*>(take_block(capacity * sizeof(T), false));
        if (m_size)
            std::memcpy(static_cast<void*>(data), static_cast<const void*>(m_data), m_size * sizeof(T));
        give_block(m_data, m_capacity * sizeof(T));
        m_data = data;
        m_capacity = capacity;
    }

    T* m_data = nullptr;
    std::size_t m_capacity = 0;
    std::size_t m_size = 0;
};

} // namespace nelvo::io::stream
