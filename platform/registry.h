#pragma once
// The per-user settings store behind the registry calls the engine makes.
//
// Only HKEY_CURRENT_USER exists. The key "SOFTWARE\<company>\<product>" is the
// file $XDG_CONFIG_HOME/<company>/<product>/registry.txt (default ~/.config;
// folders made with mode 0700, the file 0600); deeper sub-keys such as
// "Test3D" are sections inside that file. Key and value names compare without
// regard to ASCII case and keep the spelling of their first write. Values keep
// their exact bytes and length; a text need not end in a zero.
//
// Every change re-reads the file under an exclusive lock, applies itself and
// replaces the file atomically, so a crash leaves the old or the new file and
// two processes never lose each other's values. Queries read the file once
// per change of it. The file is outside input: a line that cannot be read is
// skipped with a warning. The calls may be made from any thread.
#include "platform/win32.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

struct RegistryKey;
typedef RegistryKey* HKEY;

inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u));

// Limits of the store's line format: longer names or larger values are
// refused with ERROR_INVALID_PARAMETER.
constexpr DWORD kRegistryMaxNameLength = 255;
constexpr DWORD kRegistryMaxValueSize = 16000;
// Limits of the store as a whole: a new value past the most a key holds, or a
// change that would make the file larger than its limit, is refused with
// ERROR_NOT_ENOUGH_QUOTA. Reading, the values past the first ones of a key
// and the bytes past the size limit are skipped with a warning.
constexpr std::size_t kRegistryMaxValuesPerKey = 16384;
constexpr std::size_t kRegistryMaxFileSize = 16 * 1024 * 1024;

// The documented calls; parameters the store has no use for (reserved words,
// the key class, options, security attributes) are accepted and ignored.
LONG RegCreateKeyEx(HKEY key, const char* sub_key, DWORD reserved, const char* key_class, DWORD options,
                    DWORD access, const void* security, HKEY* result, DWORD* disposition);
LONG RegOpenKeyEx(HKEY key, const char* sub_key, DWORD options, DWORD access, HKEY* result);
LONG RegQueryValueEx(HKEY key, const char* name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
LONG RegSetValueEx(HKEY key, const char* name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LONG RegDeleteValue(HKEY key, const char* name);
// A wide name is narrowed to the system code page first.
LONG RegDeleteValue(HKEY key, const char16_t* name);
// The value at index (file order). name_size: in, the buffer's characters
// with room for the terminator; out, the name's length without it.
LONG RegEnumValue(HKEY key, DWORD index, char* name, DWORD* name_size, DWORD* reserved, DWORD* type,
                  BYTE* data, DWORD* size);
LONG RegCloseKey(HKEY key);

// Makes every later change fail after the new file was written and before it
// replaces the old one, as a full disk or a crash would. For tests.
void SetRegistryFailBeforeReplaceForTesting(bool fail);

} // namespace platform
