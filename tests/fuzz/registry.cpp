// The settings store's file reader on arbitrary bytes: the input is the file
// of a key in a private folder; the key is opened, every value listed and read
// back, and one value set, so that what the reader kept is written and read
// again. No crash, no out-of-bounds access, and the rewritten file keeps every
// value that was listed.
#include "platform/registry.h"

#include "nelvo/folders.h"
#include "nelvo/path.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace platform;

namespace {

std::string g_folder;
std::string g_file;

struct Listed {
    std::string name;
    DWORD type;
    std::string data;
};

std::vector<Listed> list_values(HKEY key)
{
    std::vector<Listed> values;
    for (DWORD index = 0;; ++index) {
        char name[kRegistryMaxNameLength + 1];
        DWORD name_size = sizeof name;
        DWORD type = 0;
        std::vector<BYTE> data(kRegistryMaxValueSize);
        DWORD size = static_cast<DWORD>(data.size());
        LONG status = RegEnumValue(key, index, name, &name_size, nullptr, &type, data.data(), &size);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        if (status != ERROR_SUCCESS)
            std::abort();
        values.push_back(Listed{std::string(name, name_size), type,
                                std::string(reinterpret_cast<char*>(data.data()), size)});
        // Every listed value reads back the same by name.
        DWORD again_size = 0, again_type = 0;
        if (RegQueryValueEx(key, values.back().name.c_str(), nullptr, &again_type, nullptr, &again_size) !=
                ERROR_SUCCESS ||
            again_type != type)
            std::abort();
    }
    return values;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    nelvo::PathBuf temp;
    nelvo::temp_dir(temp);
    std::string pattern = std::string(temp.c_str()) + "brannoc-fuzz-registry-XXXXXX";
    char* made = mkdtemp(pattern.data());
    if (!made)
        std::abort();
    setenv("XDG_CONFIG_HOME", made, 1);
    g_folder = made;
    std::atexit([]() { nelvo::remove_folder_tree(g_folder); });
    std::string folder = std::string(made) + "/Varnholt/Brannoc";
    mkdir((std::string(made) + "/Varnholt").c_str(), 0700);
    mkdir(folder.c_str(), 0700);
    g_file = folder + "/registry.txt";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* out = std::fopen(g_file.c_str(), "wb");
    if (!out)
        std::abort();
    std::fwrite(data, 1, size, out);
    std::fclose(out);

    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Varnholt\\Brannoc", 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        std::abort();
    std::vector<Listed> before = list_values(key);
    DWORD marker = 0x2A;
    if (RegSetValueEx(key, "FuzzMarker", 0, REG_DWORD, reinterpret_cast<BYTE*>(&marker), 4) != ERROR_SUCCESS)
        std::abort();
    std::vector<Listed> after = list_values(key);
    // What was read survives the rewrite, in order, byte for byte.
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (i >= after.size())
            std::abort();
        bool marker_slot = before[i].name.size() == 10 && strncasecmp(before[i].name.c_str(), "FuzzMarker", 10) == 0;
        if (before[i].name != after[i].name || (!marker_slot && (before[i].type != after[i].type ||
                                                                  before[i].data != after[i].data)))
            std::abort();
    }
    HKEY sub = nullptr;
    if (RegOpenKeyEx(key, "Test3D", 0, KEY_READ, &sub) == ERROR_SUCCESS) {
        list_values(sub);
        RegCloseKey(sub);
    }
    RegCloseKey(key);
    return 0;
}
