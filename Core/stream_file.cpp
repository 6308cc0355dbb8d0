#include "Core/stream_file.h"

#include "nelvo/exception.h"
#include "nelvo/io/fstream.h"

namespace nelvo::brannoc::core {

void read_stream_file(const std::string& path, const std::function<void(nelvo::io::IStream&)>& body)
{
    try {
        nelvo::io::IFStream in(path.c_str(), nelvo::mode_in, nelvo::io::Stream::default_exceptions);
        body(in);
    } catch (const nelvo::io::Failure& failure) {
        // Past the open the stream no longer knows its file; the reader does.
        const std::string text = failure.what();
        if (text.find(path) != std::string::npos)
            throw;
        nelvo::TextualErrorInfo cause(text.c_str());
        nelvo::ErrorInfo named(path.c_str(), &cause);
        throw nelvo::io::Failure(named);
    }
}

} // namespace nelvo::brannoc::core
