#pragma once
// File streams and the archive stream.
//
// IFStream and OFStream are object streams over a FileBuf of their own,
// opened with (name, open mode, exception mask): the input stream reads and
// checks the stream header, the output stream writes it (unless the stream's
// flags hold no_header). The game reads with mode in (0x8) and writes with
// out and trunc (0x30), with the mask 0xd.
//
// An OFStream opened with trunc never writes into the target itself: it
// writes a temporary file in the target's folder, and closing (or destroying)
// the stream in a sound state flushes it to the disk and renames it over the
// target. A stream that failed, or one destroyed while an exception unwinds,
// removes the temporary file and the old file stays as it was.
//
//     nelvo::io::OFStream out("saves/profile.dat", 0x30, 0xd);
//     out << std::uint32_t(1) << name;
//     out.close();   // the new file takes the old one's place
#include "nelvo/file.h"
#include "nelvo/io/filebuf.h"
#include "nelvo/io/stream.h"

#include <cstdint>
#include <memory>
#include <streambuf>
#include <string>

namespace nelvo::io {

// The part of the file streams that holds their file buffer.
class FStreamMixin {
public:
    FileBuf& file_buffer() { return m_file_buffer; }
    const FileBuf& file_buffer() const { return m_file_buffer; }
    bool is_open() const { return m_file_buffer.is_open(); }

protected:
    FileBuf m_file_buffer;
};

class IFStream : public FStreamMixin, public IStream {
public:
    IFStream();
    IFStream(const char* name, int mode = mode_in, std::uint32_t exceptions = default_exceptions);
    ~IFStream() override;

    void open(const char* name, int mode = mode_in, std::uint32_t exceptions = default_exceptions);
    // Closes the file, then forgets every object read and the header.
    void close();
};

class OFStream : public FStreamMixin, public OStream {
public:
    OFStream();
    OFStream(const char* name, int mode = mode_out | mode_truncate,
             std::uint32_t exceptions = default_exceptions);
    ~OFStream() override;

    void open(const char* name, int mode = mode_out | mode_truncate,
              std::uint32_t exceptions = default_exceptions);
    // Creates every missing folder of path, then opens it. When the folders
    // cannot be made the file is not opened and the stream fails (thrown
    // when masked) with a detail naming path and the system's reason.
    void open_with_dirs(const char* path, int mode = mode_out | mode_truncate,
                        std::uint32_t exceptions = default_exceptions);
    // Closes the file (a replacement takes the target's place when the
    // stream is sound, else it is dropped), then forgets every object
    // written and the header. A replacement that cannot be put in place
    // sets fail (thrown when masked).
    void close();

private:
    // Steps shared by open and open_with_dirs before the file is opened.
    void start_afresh(std::uint32_t exceptions);
    // Ends a pending replacement: committed when the stream is sound.
    bool finish_file(bool sound);

    std::string m_target;
    int m_unwinding = 0;
};

// The part of IArcStream that holds the buffer it opened.
class ArcStreamMixin {
protected:
    std::unique_ptr<std::streambuf> m_arc_buffer;
};

class IArcStream : public ArcStreamMixin, public IStream {
public:
    IArcStream();
    ~IArcStream() override;

    // Opens name through the archive-format manager; mode is not used.
    void open(const char* name, int mode = mode_in, std::uint32_t exceptions = default_exceptions);
};

// Opens named sources for reading: members of registered archive formats or
// plain files. No archive format is registered in this system, so every name
// is opened as a file (through the file layer's path resolver).
class ArcFormatsManager {
public:
    static ArcFormatsManager& instance();

    ArcFormatsManager(const ArcFormatsManager&) = delete;
    ArcFormatsManager& operator=(const ArcFormatsManager&) = delete;
    ~ArcFormatsManager();

    // A new buffer, owned by the caller, or null when name cannot be opened.
    std::streambuf* open(const char* name);
    std::size_t format_count() const;

private:
    ArcFormatsManager();

    class Impl_;
    std::unique_ptr<Impl_> m_impl;
};

} // namespace nelvo::io
