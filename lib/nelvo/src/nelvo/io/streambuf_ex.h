#pragma once
// A stream buffer that can say which file it serves and why it failed; the
// object streams use both to describe their failures.
#include "nelvo/exception.h"

#include <streambuf>

namespace nelvo::io {

class StreamBufEx : public std::streambuf {
public:
    // The error details of the underlying file, or null.
    virtual const ErrorInfo* error_info() const { return nullptr; }
    // Why the file refused the last write, flush or replacement (the
    // system's reason, "No space left on device"), or null when nothing was
    // refused since the file was opened.
    virtual const ErrorInfo* write_error() const { return nullptr; }
    // The file's name as it was given, possibly "".
    virtual const char* name() const { return ""; }
};

} // namespace nelvo::io
