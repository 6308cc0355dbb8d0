#pragma once
// Reading one of the game's binary data files as an object stream.
#include <functional>
#include <string>

namespace nelvo::io {
class IStream;
}

namespace nelvo::brannoc::core {

// Opens path as an input object stream (header checked, failures thrown) and
// hands it to body. A stream failure, wherever in the file it happens, is
// thrown again with the file's name: "i/o error ('<path>')".
void read_stream_file(const std::string& path, const std::function<void(nelvo::io::IStream&)>& body);

} // namespace nelvo::brannoc::core
