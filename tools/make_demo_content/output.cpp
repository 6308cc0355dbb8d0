/*
 * Writes named content files below one root folder and keeps the set of names written. Both
 * writers take the same path: the name is checked, its folders are made, the file is written, and
 * only then is it given its mode and recorded, so a name whose write threw is not in the set. A
 * writer that needs a plain path calls path() first and mark_written() once its file is there.
 */
#include "tools/make_demo_content/output.h"

#include "nelvo/codepage.h"
#include "nelvo/file_replacement.h"

#include <stdexcept>
#include <sys/stat.h>

namespace demo {

const char kUtf8Bom[] = "\xEF\xBB\xBF";

Output::Output(std::string root) : m_root(std::move(root))
{
    // Stops at one character, so the root "/" stays as it is.
    while (m_root.size() > 1 && m_root.back() == '/')
        m_root.pop_back();
}

void Output::check_name(const std::string& name) const
{
    bool safe = !name.empty() && name.front() != '/' && name.find('\\') == std::string::npos;
    std::size_t start = 0;
    // The <= lets a trailing slash give one last empty segment: "a/" yields "a", then "", and is
    // refused, as "a//b" is.
    while (safe && start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string segment = name.substr(start, end - start);
        safe = !segment.empty() && segment != "." && segment != "..";
        start = end + 1;
    }
    for (char c : name)
        safe = safe && !(c >= 'A' && c <= 'Z');
    if (!safe)
        throw std::runtime_error("not a safe content name: " + name);
}

void Output::make_folders(const std::string& name) const
{
    // For "a/b/c.png" this makes "a", then "a/b"; the last segment is the file's. The root itself
    // must already exist.
    for (std::size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1)) {
        const std::string folder = m_root + "/" + name.substr(0, slash);
        if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
            throw std::runtime_error("cannot make the folder " + folder);
    }
}

std::string Output::path(const std::string& name) const
{
    check_name(name);
    return m_root + "/" + name;
}

void Output::write(const std::string& name, const std::string& bytes)
{
    check_name(name);
    make_folders(name);
    if (!nelvo::write_file_replacing(m_root + "/" + name, bytes))
        throw std::runtime_error("cannot write " + m_root + "/" + name);
    shareable(name);
}

void Output::write_png(const std::string& name, ImageLib::Image& image)
{
    check_name(name);
    make_folders(name);
    if (!ImageLib::WritePngImage(m_root + "/" + name, &image))
        throw std::runtime_error("cannot write " + m_root + "/" + name);
    shareable(name);
}

void Output::mark_written(const std::string& name)
{
    shareable(name);
}

void Output::shareable(const std::string& name)
{
    // The writers make private files; content is read by every user of an
    // installation.
    chmod((m_root + "/" + name).c_str(), 0644);
    m_written.insert(name);
}

std::string xml_escape(const std::string& text)
{
    std::string out;
    // A single pass, so the & of an added entity is not escaped again. Apostrophes pass unchanged,
    // so attribute values need double quotes.
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string to_cp1251(const std::string& utf8)
{
    return nelvo::narrow(nelvo::from_utf8(utf8));
}

} // namespace demo
