#pragma once
// Buffered binary stream buffers over nelvo::File.
//
// BasicFileBuf serves a file it does not own; FileBuf owns its file. One
// internal buffer (4096 bytes rounded up to the page size, made on first use)
// serves reading or writing, switching with a flush or a seek; one character
// can always be put back. Seeks flush pending output first, except those that
// land inside the bytes the buffer holds, which only move its pointers.
//
// FileBuf can also replace a file atomically (nelvo::FileReplacement):
// open_replacing writes to a temporary file in the target's folder, close puts
// it in the target's place (flushed to the disk first) and discard removes it,
// leaving the old file.
#include "nelvo/file.h"
#include "nelvo/file_replacement.h"
#include "nelvo/io/streambuf_ex.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace nelvo::io {

class BasicFileBuf : public StreamBufEx {
public:
    BasicFileBuf();
    ~BasicFileBuf() override;
    BasicFileBuf(const BasicFileBuf&) = delete;
    BasicFileBuf& operator=(const BasicFileBuf&) = delete;

    // A file is attached and open.
    bool is_open() const;
    // Flushes pending output, closes the file and frees the internal buffer;
    // null when the flush or the close failed (or nothing was open).
    BasicFileBuf* close();

    // The attached file's error details, null without a file.
    const ErrorInfo* error_info() const override;
    const ErrorInfo* write_error() const override;
    // The recorded file name, possibly "".
    const char* name() const override { return m_name.c_str(); }

    File* file() const { return m_file; }
    int mode() const { return m_mode; }
    // The buffer size used: 4096 rounded up to a multiple of the page size.
    static std::size_t buffer_size();

protected:
    // Serves file (open, not owned) with mode from now on.
    void attach(File* file, int mode);
    void detach();
    void set_name(std::string name) { m_name = std::move(name); }
    // Writes pending output; false when not all of it reached the file.
    bool flush_output();
    // The file's last error is the reason of a refused write from now on.
    void note_write_error() { m_write_failed = true; }

    int sync() override;
    std::streamsize showmanyc() override;
    int_type underflow() override;
    int_type pbackfail(int_type ch) override;
    int_type overflow(int_type ch) override;
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction,
                     std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

private:
    bool ensure_buffer();
    // The position of the next byte read or written.
    std::int64_t logical_position();
    // Moves the file to position after output was flushed; drops the get area.
    bool move_file_to(std::int64_t position);
    std::int64_t file_size() const;
    void note_put_end();

    File* m_file = nullptr;
    int m_mode = 0;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_size = 0;
    std::string m_name;
    // Where the file is: the first byte after the get area, or the place of
    // the put area's first byte.
    std::int64_t m_file_pos = 0;
    // The end of what was written into the put area (the put pointer can be
    // moved back over it by a seek).
    char* m_put_end = nullptr;
    // A write, flush or replacement was refused since the file was attached:
    // the file's last error says why.
    bool m_write_failed = false;
};

class FileBuf : public BasicFileBuf {
public:
    // A closed buffer with no name.
    FileBuf();
    // Opens name (the name is recorded whether or not the open succeeded).
    FileBuf(const char* name, int mode);
    // Adopts an open descriptor; no name.
    FileBuf(int descriptor, int mode);
    ~FileBuf() override;

    // Opens name with mode (binary added); the buffer, or null when the file
    // did not open. The name is not recorded.
    FileBuf* open(const char* name, int mode);
    // Opens a new temporary file beside name (its mode copied from the file
    // there, 0600 otherwise) that close puts in name's place. Null when it
    // could not be made.
    FileBuf* open_replacing(const char* name, int mode);
    // Flushes and closes; a pending replacement is then flushed to the disk
    // and renamed over its target, or removed when any step failed. Null on
    // failure.
    FileBuf* close();
    // Closes a pending replacement and removes its temporary file, leaving
    // the target as it was. A plain open file is just closed.
    void discard();

    bool replacing() const { return m_replacement.pending(); }
    // The temporary file of a pending replacement ("" when none).
    const std::string& temporary_path() const { return m_replacement.temporary_path(); }

private:
    File m_own;
    FileReplacement m_replacement;
    int m_unwinding = 0;
};

} // namespace nelvo::io
