#pragma once
// Where the Ogg data of a file ends, for the Ogg Vorbis readers.
//
// To learn a stream's length the Ogg Vorbis library looks for the file's last
// page by stepping back from the end, and at each step it reads forward again
// to the end of the file. Bytes after the last page (a damaged or zero-filled
// tail) therefore cost the square of their length: over a second for 16 MiB,
// minutes for a hundred, on the thread that opens the file. The readers hand
// the library a view of the file that ends where OggDataEnd says, found in
// one backward pass.
#include <cstddef>
#include <cstdint>
#include <functional>

namespace platform::audio {

// Reads up to count bytes at offset into buffer; answers how many it read.
using ReadAt = std::function<std::size_t(std::uint64_t offset, void* buffer, std::size_t count)>;

// Just past the last page of the size bytes read_at gives whose checksum
// holds; 0 when there is none, or when so many false page starts follow it
// that checking them would read more than about twice the file.
std::uint64_t OggDataEnd(std::uint64_t size, const ReadAt& read_at);

} // namespace platform::audio
