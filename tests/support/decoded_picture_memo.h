#pragma once
// Decoded pictures kept for the rest of the test process, so that the many
// tests that start the game over the demo content decode each of its
// pictures once rather than once a test.
//
// Nothing kept is visible to a test: an entry is found by the decoder and the
// file's whole bytes (whatever its name or folder), is never changed once
// made, and every caller gets a copy of its own. The first time a file is
// met the engine's decoder reads it as always; a file that gives no picture
// is never kept, so it fails (and logs) every time. Installed only for the
// life of a fixture (ScopedDecodeMemo): the decoders' own tests never see it.
#include "engine/imagelib/ImageFile.h"
#include "engine/imagelib/ImageLib.h"

#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace testing_support {

class DecodedPictureMemo : public ImageLib::DecodeMemo {
public:
    // One memo a process, shared by the tests that install it.
    static DecodedPictureMemo& instance()
    {
        static DecodedPictureMemo memo;
        return memo;
    }

    std::unique_ptr<ImageLib::Image> Decode(const std::string& fileName, Reader read) override
    {
        // The file's bytes go to a buffer kept from an earlier decode: a
        // fresh one a file would cost more in page faults than the reading.
        Buffer bytes(*this);
        {
            // Opened as the decoder opens it: a file that is not there gives
            // nothing, as the decoder would.
            ImageLib::PakFileHandle file(fileName);
            if (!file)
                return nullptr;
            if (!read_all(file.get(), bytes.text))
                return std::unique_ptr<ImageLib::Image>(read(fileName));
        }
        const Key key{read, std::hash<std::string_view>()(bytes.text)};
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (const ImageLib::Image* kept = find(key, bytes.text))
                return copy_of(*kept);
        }
        std::unique_ptr<ImageLib::Image> image(read(fileName));
        if (!image || !image->bits)
            return image;
        const size_t size = image->PixelCount() * sizeof(uint32_t) + bytes.text.size();
        std::lock_guard<std::mutex> lock(m_lock);
        // Another thread may have kept the same file meanwhile.
        if (m_kept + size <= kMaxKept && !find(key, bytes.text)) {
            m_entries.emplace(key, Entry{bytes.text, copy_of(*image)});
            m_kept += size;
        }
        return image;
    }

private:
    // Far above the demo content's pictures decoded (about 100 MB): a bound,
    // not a budget.
    static constexpr size_t kMaxKept = size_t(512) << 20;

    struct Key {
        Reader read;
        size_t hash;
        bool operator==(const Key& other) const { return read == other.read && hash == other.hash; }
    };
    struct KeyHash {
        size_t operator()(const Key& key) const
        {
            return key.hash ^ std::hash<const void*>()(reinterpret_cast<const void*>(key.read));
        }
    };
    struct Entry {
        std::string bytes;
        std::unique_ptr<const ImageLib::Image> picture;
    };

    // A byte buffer taken from the memo's spares and given back when done.
    struct Buffer {
        explicit Buffer(DecodedPictureMemo& memo) : memo(memo)
        {
            std::lock_guard<std::mutex> lock(memo.m_lock);
            if (!memo.m_spares.empty()) {
                text = std::move(memo.m_spares.back());
                memo.m_spares.pop_back();
            }
            text.clear();
        }
        ~Buffer()
        {
            std::lock_guard<std::mutex> lock(memo.m_lock);
            memo.m_spares.push_back(std::move(text));
        }
        DecodedPictureMemo& memo;
        std::string text;
    };

    // Under the lock.
    const ImageLib::Image* find(const Key& key, const std::string& bytes) const
    {
        auto [first, last] = m_entries.equal_range(key);
        for (; first != last; ++first)
            if (first->second.bytes == bytes)
                return first->second.picture.get();
        return nullptr;
    }

    static bool read_all(PakFile* file, std::string& bytes)
    {
        char buffer[65536];
        for (;;) {
            const int got = Vivra::PakRead(buffer, 1, sizeof buffer, file);
            if (got < 0)
                return false;
            bytes.append(buffer, size_t(got));
            if (size_t(got) < sizeof buffer)
                return true;
        }
    }

    static std::unique_ptr<ImageLib::Image> copy_of(const ImageLib::Image& picture)
    {
        auto copy = std::make_unique<ImageLib::Image>();
        copy->width = picture.width;
        copy->height = picture.height;
        copy->bits = ImageLib::NewPixelBlock(picture.PixelCount(), false);
        if (!copy->bits)
            throw std::bad_alloc();
        std::memcpy(copy->bits.get(), picture.bits.get(), picture.PixelCount() * sizeof(uint32_t));
        return copy;
    }

    std::mutex m_lock;
    std::unordered_multimap<Key, Entry, KeyHash> m_entries;
    std::vector<std::string> m_spares;
    size_t m_kept = 0;
};

// The memo installed for the life of the object, the direct decoders again
// after.
class ScopedDecodeMemo {
public:
    ScopedDecodeMemo() { ImageLib::SetDecodeMemoForTesting(&DecodedPictureMemo::instance()); }
    ~ScopedDecodeMemo() { ImageLib::SetDecodeMemoForTesting(nullptr); }
    ScopedDecodeMemo(const ScopedDecodeMemo&) = delete;
    ScopedDecodeMemo& operator=(const ScopedDecodeMemo&) = delete;
};

} // namespace testing_support
