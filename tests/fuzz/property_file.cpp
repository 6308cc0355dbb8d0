// The layout property file over arbitrary bytes: loading must stop, never
// read out of bounds, and what it loads must survive a save and a second
// load. A file's own element names are renumbered by the first save ("x.5"
// is written "x." and read back as "x.1"), so the saved form is compared
// with its own reading: load, save, load, save, load; the last two agree.
#include "nelvo/brisko/path_manager.h"
#include "nelvo/brisko/property_file.h"
#include "tests/fuzz/fuzz_files.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Manager = nelvo::brisko::BriskoPropertyManager;

// The reader lets through some names that XML does not allow, which the
// writer then writes as they are; only sets named in XML's own terms are
// compared.
bool xml_name(const std::string& name)
{
    auto start = [](unsigned char ch) { return std::isalpha(ch) || ch == '_' || ch == ':' || ch >= 0x80; };
    auto inner = [&](unsigned char ch) { return start(ch) || std::isdigit(ch) || ch == '.' || ch == '-'; };
    if (name.empty() || !start(static_cast<unsigned char>(name[0])))
        return false;
    for (char ch : name)
        if (!inner(static_cast<unsigned char>(ch)))
            return false;
    return true;
}

bool xml_path(const std::string& name)
{
    std::size_t start = 0;
    while (true) {
        std::size_t slash = name.find('/', start);
        if (!xml_name(name.substr(start, slash == std::string::npos ? slash : slash - start)))
            return false;
        if (slash == std::string::npos)
            return true;
        start = slash + 1;
    }
}

std::vector<std::string> contents(const Manager& manager)
{
    std::vector<std::string> out;
    for (const auto& [name, set] : manager.sets()) {
        if (set->properties().empty() || !xml_path(name))
            continue;  // written without attributes, so never read back
        out.push_back(name);
        for (const auto* property : set->properties())
            if (xml_name(property->name()))
                out.push_back(" " + property->name() + "=" + property->value());
    }
    return out;
}

// Opens the per-user copy of file under program, saves the sets to out.
void pass(Manager& manager, const std::string& file, const std::string& out)
{
    manager.open(file);
    manager.save(out);
    manager.set_modified(false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string& folder = fuzz_files::private_folder("property-file-fuzz");
    static const std::string program = [] {
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
        nelvo::brisko::PathManager::reset_for_testing(folder + "/program/game");
        nelvo::brisko::PathManager::set_postfix("user");
        std::filesystem::create_directories(folder + "/program");
        return folder + "/program/";
    }();
    // The input lies in the program folder and has no per-user copy.
    fuzz_files::write_file(program + "input.xml", data, size);

    Manager first;
    pass(first, program + "input.xml", program + "once.xml");
    Manager second;
    pass(second, program + "once.xml", program + "twice.xml");
    Manager third;
    third.open(program + "twice.xml");
    const auto saved = contents(second);
    const auto reread = contents(third);
    if (saved != reread) {
        for (const auto* list : {&saved, &reread}) {
            std::fprintf(stderr, "----\n");
            for (const std::string& line : *list)
                std::fprintf(stderr, "%s\n", line.c_str());
        }
        std::abort();
    }
    return 0;
}
