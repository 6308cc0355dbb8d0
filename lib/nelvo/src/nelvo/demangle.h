#pragma once
// Readable type names for logs and exception captions. The compiler's raw
// typeid spelling differs between compilers; these helpers give one form.
#include <string>
#include <typeinfo>

namespace nelvo {

// The qualified C++ name of a mangled type name ("nelvo::io::Failure").
// Library-internal inline namespaces (std::__cxx11, std::__1) are dropped.
// A name that cannot be demangled is returned unchanged.
std::string demangle(const char* mangled);

// "class " followed by the qualified name of the type, the caption used by
// exception messages and failure reports ("class nelvo::Exception").
std::string class_caption(const std::type_info& type);

} // namespace nelvo
