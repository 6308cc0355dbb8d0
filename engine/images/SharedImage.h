#pragma once
// Counted references to images the application shares by name. The record
// lives in the application's shared-image table; a record whose count falls
// to zero is not deleted here: the application's sweep after the next update
// deletes it with its image, unless it was taken again meanwhile.
#include <atomic>
#include <cstdint>

namespace Vivra {

class MemoryImage;

struct SharedImageRecord {
    MemoryImage* image = nullptr;
    // Changed by handles on the main and the loading thread.
    std::atomic<int32_t> refCount{0};
};

class SharedImageHandle {
public:
    SharedImageRecord* sharedRecord = nullptr;
    MemoryImage* ownImage = nullptr;   // a private image, instead of or beside a shared one
    bool ownsImage = false;            // set by the holder: Release then deletes ownImage

    SharedImageHandle() = default;
    explicit SharedImageHandle(SharedImageRecord* record);
    // The same record (counted) and the same own image, which the copy never
    // deletes.
    SharedImageHandle(const SharedImageHandle& other);
    ~SharedImageHandle();

    // Takes the other's record only: the own image is left behind.
    SharedImageHandle& operator=(const SharedImageHandle& other);
    SharedImageHandle& operator=(SharedImageRecord* record);
    // Own image = image, no record; the owns flag keeps its value.
    SharedImageHandle& operator=(MemoryImage* image);

    // Deletes an owned own image, counts the record down (asking for a sweep
    // when it reaches 0) and leaves the handle empty; the owns flag stays.
    void Release();

    // The own image, else the record's image, else null.
    MemoryImage* Get() const;
    // The record's image, or null without a record.
    MemoryImage* SharedPart() const;

private:
    static SharedImageRecord* Retain(SharedImageRecord* record);
};

} // namespace Vivra
