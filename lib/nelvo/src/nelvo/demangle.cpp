/*
 * Turns compiler type names into readable C++ names, with class_caption passing a type's raw name
 * through demangle.
 */
#include "nelvo/demangle.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace nelvo {

namespace {

void erase_all(std::string& text, const std::string& piece)
{
    // The search resumes at the erased spot, so adjoining pieces go too: "std::__cxx11::string"
    // becomes "std::string".
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at))
        text.erase(at, piece.size());
}

} // namespace

std::string demangle(const char* mangled)
{
    if (!mangled)
        return std::string();
    int status = 0;
    // __cxa_demangle allocates with malloc, so free must release it.
    std::unique_ptr<char, void (*)(void*)> plain(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string name = (status == 0 && plain) ? std::string(plain.get()) : std::string(mangled);
    erase_all(name, "__cxx11::");
    erase_all(name, "__1::");
    return name;
}

std::string class_caption(const std::type_info& type)
{
    return "class " + demangle(type.name());
}

} // namespace nelvo
