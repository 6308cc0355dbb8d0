// A second process for the platform tests: a second copy of the program for
// the single-instance lock, and a fresh reader or a rival writer of the
// settings store.
//   platform_probe instance <name>              exits 0 when it found the lock held and notified
//   platform_probe regdump <key>                prints "name|type|hex bytes" per value
//   platform_probe regset <key> <name> <count>  sets name to 0 .. count-1 as DWORDs
#include "platform/registry.h"
#include "platform/single_instance.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace platform;

namespace {

int instance(const char* name)
{
    SingleInstance lock(name);
    if (lock.Acquire())
        return 2;
    return lock.NotifyFirst() ? 0 : 3;
}

int regdump(const char* path)
{
    HKEY key;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 2;
    for (DWORD index = 0;; ++index) {
        char name[512];
        DWORD name_size = sizeof name;
        DWORD type = 0;
        unsigned char data[kRegistryMaxValueSize];
        DWORD size = sizeof data;
        LONG status = RegEnumValue(key, index, name, &name_size, nullptr, &type, data, &size);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        if (status != ERROR_SUCCESS)
            return 3;
        std::printf("%s|%u|", name, static_cast<unsigned>(type));
        for (DWORD i = 0; i < size; ++i)
            std::printf("%02x", data[i]);
        std::printf("\n");
    }
    RegCloseKey(key);
    return 0;
}

int regset(const char* path, const char* name, int count)
{
    HKEY key;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return 2;
    for (int i = 0; i < count; ++i) {
        DWORD value = static_cast<DWORD>(i);
        if (RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4) != ERROR_SUCCESS)
            return 3;
    }
    RegCloseKey(key);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "instance") == 0)
        return instance(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "regdump") == 0)
        return regdump(argv[2]);
    if (argc == 5 && std::strcmp(argv[1], "regset") == 0)
        return regset(argv[2], argv[3], std::atoi(argv[4]));
    std::fprintf(stderr, "usage: platform_probe instance|regdump|regset ...\n");
    return 64;
}
