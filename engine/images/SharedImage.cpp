/*
 * Keeps a handle's counted record and its optional private image in step. Constructors and
 * assignments count a record up through Retain, and Release counts it down. The step from one to
 * zero only asks ImageServices for a sweep; the one thing deleted here is an owned private image.
 */
#include "engine/images/SharedImage.h"

#include "engine/images/ImageServices.h"
#include "engine/images/MemoryImage.h"

namespace Vivra {

SharedImageRecord* SharedImageHandle::Retain(SharedImageRecord* record)
{
    if (record)
        record->refCount.fetch_add(1);
    return record;
}

SharedImageHandle::SharedImageHandle(SharedImageRecord* record) : sharedRecord(Retain(record)) {}

SharedImageHandle::SharedImageHandle(const SharedImageHandle& other)
    : sharedRecord(Retain(other.sharedRecord)), ownImage(other.ownImage), ownsImage(false)
{
}

SharedImageHandle::~SharedImageHandle()
{
    Release();
}

SharedImageHandle& SharedImageHandle::operator=(const SharedImageHandle& other)
{
    if (&other == this)
        return *this;
    // Counted before the release, so that taking the record this handle
    // already holds never lets its count touch zero.
    SharedImageRecord* record = Retain(other.sharedRecord);
    Release();
    sharedRecord = record;
    return *this;
}

SharedImageHandle& SharedImageHandle::operator=(SharedImageRecord* record)
{
    // Counted before the release here too: reassigning a record held once takes its count 1, 2, 1,
    // never through 0 and a needless sweep request.
    SharedImageRecord* taken = Retain(record);
    Release();
    sharedRecord = taken;
    return *this;
}

SharedImageHandle& SharedImageHandle::operator=(MemoryImage* image)
{
    if (image && image == ownImage) {
        // The image this handle already holds: keep it, drop only the record.
        const bool owns = ownsImage;
        // Release deletes ownImage only while this flag is set, so it is lowered for the call and
        // put back afterwards.
        ownsImage = false;
        Release();
        ownsImage = owns;
    } else {
        Release();
    }
    ownImage = image;
    sharedRecord = nullptr;
    return *this;
}

void SharedImageHandle::Release()
{
    if (ownsImage && ownImage)
        delete ownImage;
    ownImage = nullptr;
    if (sharedRecord) {
        // fetch_sub returns the count before the subtraction, so 1 marks the last reference, and
        // of two threads releasing together just one sees it.
        if (sharedRecord->refCount.fetch_sub(1) == 1)
            ImageServices::Current().SetSweepSharedImages();
        sharedRecord = nullptr;
    }
}

MemoryImage* SharedImageHandle::Get() const
{
    if (ownImage)
        return ownImage;
    return sharedRecord ? sharedRecord->image : nullptr;
}

MemoryImage* SharedImageHandle::SharedPart() const
{
    return sharedRecord ? sharedRecord->image : nullptr;
}

} // namespace Vivra
