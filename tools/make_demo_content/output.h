#pragma once
// Where the generator writes: one folder, every file named relative to it in
// lower case, never absolute and never with a ".." segment. Files are written
// whole (temporary file, then rename), and the names written are kept so that
// the run can say what it made.
#include "engine/imagelib/ImageLib.h"

#include <set>
#include <string>

namespace demo {

class Output {
public:
    explicit Output(std::string root);

    // Writes bytes to root/name, creating the folders; throws
    // std::runtime_error naming the file when it cannot, or when the name is
    // not a safe relative lower-case name.
    void write(const std::string& name, const std::string& bytes);
    void write_png(const std::string& name, ImageLib::Image& image);

    // root/name, for writers that need a path (the level companions).
    std::string path(const std::string& name) const;
    const std::set<std::string>& written() const { return m_written; }
    // Records a file another writer put at path(name).
    void mark_written(const std::string& name);

private:
    void check_name(const std::string& name) const;
    void make_folders(const std::string& name) const;
    void shareable(const std::string& name);

    std::string m_root;
    std::set<std::string> m_written;
};

// Text helpers for the XML files: an attribute value escaped, the UTF-8
// byte-order mark, and text in windows-1251.
std::string xml_escape(const std::string& utf8);
extern const char kUtf8Bom[];
std::string to_cp1251(const std::string& utf8);

} // namespace demo
