#include "nelvo/brisko/skin.h"

namespace nelvo::brisko {

namespace {

// Function-local, so that a global object of another unit may read the
// setting before this unit's globals are made.
std::string& texts_file_setting()
{
    static std::string file;
    return file;
}

} // namespace

void set_skin_texts_file(const char* file)
{
    texts_file_setting() = file ? file : "";
}

const std::string& skin_texts_file()
{
    return texts_file_setting();
}

} // namespace nelvo::brisko
