// The registry calls over the settings store: key handles, key paths, and
// the documented answers of each call.
#include "platform/registry.h"

#include "platform/registry_store.h"

#include "nelvo/codepage.h"
#include "nelvo/folders.h"
#include "nelvo/path.h"

#include <cstring>
#include <mutex>
#include <set>
#include <string_view>
#include <vector>

namespace platform {

// What an HKEY points to, except HKEY_CURRENT_USER, which is a bare number and must not be
// dereferenced. It names a place in the store and holds no open file.
struct RegistryKey {
    std::string folder;     // $XDG_CONFIG_HOME/<company>/<product>
    std::string file;       // folder + "/registry.txt"
    std::string section;    // sub-key below the product key, '\'-separated; "" for the key itself
    DWORD access = 0;
};

namespace {

using registry_internal::change_store;
using registry_internal::current_store;
using registry_internal::same_name;
using registry_internal::Section;
using registry_internal::split_key_path;
using registry_internal::Store;
using registry_internal::Value;

constexpr char kFileName[] = "registry.txt";

// Live handles, so that a stale or foreign handle is an error, not a crash.
std::mutex g_handles_lock;
std::set<RegistryKey*> g_handles;

// Compares the pointer without dereferencing it, so a closed handle can be passed.
// HKEY_CURRENT_USER is never in the set; calls that accept it test for it first.
bool valid_handle(HKEY key)
{
    std::lock_guard<std::mutex> hold(g_handles_lock);
    return g_handles.count(key) != 0;
}

// ---------------------------------------------------------------------------
// Key paths

enum class Resolve { ok, malformed, unmapped };

// The full path of sub_key below key: folder, file and section of the store.
Resolve resolve_key(HKEY key, const char* sub_key, RegistryKey& out)
{
    std::vector<std::string> parts;
    if (!split_key_path(sub_key ? sub_key : "", parts))
        return Resolve::malformed;
    std::size_t first = 0;
    // A handle already has its folder and file, so all of sub_key extends its section: "Test3D"
    // below a handle with section "A" gives "A\Test3D".
    if (key != HKEY_CURRENT_USER) {
        out.folder = key->folder;
        out.file = key->file;
        out.section = key->section;
    } else {
        // From the root, the first three parts choose the file and the rest the section:
        // "SOFTWARE\Company\Product\Test3D" gives the folder Company/Product and the section
        // "Test3D".
        if (parts.size() < 3 || !same_name(parts[0], "SOFTWARE"))
            return Resolve::unmapped;
        std::string home = nelvo::xdg_config_home();
        if (home.empty())
            return Resolve::unmapped;
        // Company and product folders match without regard to case, like the keys.
        out.folder = nelvo::resolve_path(home + "/" + parts[1] + "/" + parts[2]);
        out.file = nelvo::resolve_path(out.folder + "/" + kFileName);
        out.section.clear();
        first = 3;
    }
    for (std::size_t i = first; i < parts.size(); ++i)
        out.section += (out.section.empty() ? "" : "\\") + parts[i];
    return Resolve::ok;
}

// The common start of opening and creating a key: the result cleared, the
// base checked and the path resolved. unmapped is the answer for a path
// outside the store.
LONG resolve_for_open(HKEY key, const char* sub_key, HKEY* result, LONG unmapped, RegistryKey& path)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    // Must come before resolve_key, which reads the fields of any key but HKEY_CURRENT_USER.
    if (key != HKEY_CURRENT_USER && !valid_handle(key))
        return ERROR_INVALID_HANDLE;
    switch (resolve_key(key, sub_key, path)) {
    case Resolve::malformed:
        return ERROR_INVALID_PARAMETER;
    case Resolve::unmapped:
        return unmapped;
    case Resolve::ok:
        break;
    }
    return ERROR_SUCCESS;
}

// Enters a new copy of key in g_handles; the caller owns it until RegCloseKey. access is recorded
// as asked for and checked later by readable_store and writable.
HKEY new_handle(const RegistryKey& key, DWORD access)
{
    RegistryKey* handle = new RegistryKey(key);
    handle->access = access;
    std::lock_guard<std::mutex> hold(g_handles_lock);
    g_handles.insert(handle);
    return handle;
}

// The handle's store when it may be read; status says why not.
registry_internal::Snapshot readable_store(HKEY key, LONG& status)
{
    status = ERROR_SUCCESS;
    // The access test reads through the pointer, so the handle must be found valid first.
    if (!valid_handle(key))
        status = ERROR_INVALID_HANDLE;
    else if (!(key->access & KEY_QUERY_VALUE))
        status = ERROR_ACCESS_DENIED;
    return status == ERROR_SUCCESS ? current_store(key->file) : nullptr;
}

// Whether the handle may change its values.
LONG writable(HKEY key)
{
    if (!valid_handle(key))
        return ERROR_INVALID_HANDLE;
    if (!(key->access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

// Copies a value's type and bytes out with the documented size rules.
LONG copy_out(const Value& value, DWORD* type, BYTE* data, DWORD* size)
{
    if (data && !size)
        return ERROR_INVALID_PARAMETER;
    if (type)
        *type = value.type;
    if (!size)
        return ERROR_SUCCESS;
    DWORD needed = static_cast<DWORD>(value.data.size());
    // With a value of 10 bytes and a buffer of 4, size becomes 10 and no bytes are copied. A null
    // data skips this test and just asks for the length.
    if (data && *size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    if (data && needed)
        std::memcpy(data, value.data.data(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

} // namespace

// Hands out a handle only after change_store has succeeded; on failure a non-null result receives
// null and disposition is left alone. A path outside the store answers ERROR_ACCESS_DENIED, where
// RegOpenKeyEx answers ERROR_FILE_NOT_FOUND.
LONG RegCreateKeyEx(HKEY key, const char* sub_key, DWORD, const char*, DWORD, DWORD access, const void*,
                    HKEY* result, DWORD* disposition)
{
    RegistryKey path;
    LONG status = resolve_for_open(key, sub_key, result, ERROR_ACCESS_DENIED, path);
    if (status != ERROR_SUCCESS)
        return status;
    bool existed = false;
    status = change_store(path.folder, path.file, [&](Store& store) -> LONG {
        // An existing key is left as it is; writing it again does no harm.
        existed = nelvo::file_exists(path.file) && store.has_key(path.section);
        // Runs after existed is set, or a new key could count as an existing one. An empty section
        // is the product key itself, which needs no section.
        if (!path.section.empty())
            store.get(path.section);
        return ERROR_SUCCESS;
    });
    if (status != ERROR_SUCCESS)
        return status;
    if (disposition)
        *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    *result = new_handle(path, access);
    return ERROR_SUCCESS;
}

// Adds nothing to the store: both the file and the key in it must already be there. The access
// asked for is not judged here but at each later query or change.
LONG RegOpenKeyEx(HKEY key, const char* sub_key, DWORD, DWORD access, HKEY* result)
{
    RegistryKey path;
    LONG status = resolve_for_open(key, sub_key, result, ERROR_FILE_NOT_FOUND, path);
    if (status != ERROR_SUCCESS)
        return status;
    bool exists = false;
    registry_internal::Snapshot store = current_store(path.file, &exists);
    if (!exists || !store->has_key(path.section))
        return ERROR_FILE_NOT_FOUND;
    *result = new_handle(path, access);
    return ERROR_SUCCESS;
}

// A null name looks for the value with the empty name. A missing section and a missing value give
// the same ERROR_FILE_NOT_FOUND.
LONG RegQueryValueEx(HKEY key, const char* name, DWORD*, DWORD* type, BYTE* data, DWORD* size)
{
    LONG status;
    registry_internal::Snapshot store = readable_store(key, status);
    if (!store)
        return status;
    const Section* section = store->find(key->section);
    const Value* value = section ? section->find(name ? name : "") : nullptr;
    if (!value)
        return ERROR_FILE_NOT_FOUND;
    return copy_out(*value, type, data, size);
}

// Callers count index up from 0 until ERROR_NO_MORE_ITEMS, which a missing section answers at
// once. Each call takes the current store, so a change between calls can shift what an index
// means.
LONG RegEnumValue(HKEY key, DWORD index, char* name, DWORD* name_size, DWORD*, DWORD* type, BYTE* data,
                  DWORD* size)
{
    LONG status;
    registry_internal::Snapshot store = readable_store(key, status);
    if (!store)
        return status;
    if (!name || !name_size)
        return ERROR_INVALID_PARAMETER;
    const Section* section = store->find(key->section);
    if (!section || index >= section->values().size())
        return ERROR_NO_MORE_ITEMS;
    const Value& value = section->values()[index];
    // The terminator needs room too, hence <=: a name of 5 characters needs a name_size of at
    // least 6.
    if (*name_size <= value.name.size()) {
        *name_size = static_cast<DWORD>(value.name.size());
        return ERROR_MORE_DATA;
    }
    // Done before the name is copied, so that when the data does not fit, name and name_size are
    // still as the caller gave them.
    status = copy_out(value, type, data, size);
    if (status != ERROR_SUCCESS)
        return status;
    std::memcpy(name, value.name.data(), value.name.size());
    name[value.name.size()] = '\0';
    *name_size = static_cast<DWORD>(value.name.size());
    return ERROR_SUCCESS;
}

// Refuses a bad handle, missing access or oversized input before change_store runs, so those
// errors leave the file alone.
LONG RegSetValueEx(HKEY key, const char* name, DWORD, DWORD type, const BYTE* data, DWORD size)
{
    LONG status = writable(key);
    if (status != ERROR_SUCCESS)
        return status;
    std::string value_name = name ? name : "";
    // Null data passes only with size 0, which stores an empty value. The limits themselves are
    // allowed: a name of 255 characters and 16000 bytes still pass.
    if (value_name.size() > kRegistryMaxNameLength || size > kRegistryMaxValueSize || (!data && size))
        return ERROR_INVALID_PARAMETER;
    std::string bytes(reinterpret_cast<const char*>(data), data ? size : 0);
    const RegistryKey& path = *key;
    return change_store(path.folder, path.file, [&](Store& store) -> LONG {
        return store.get(path.section).put(Value{value_name, type, bytes}) ? ERROR_SUCCESS
                                                                           : ERROR_NOT_ENOUGH_QUOTA;
    });
}

LONG RegDeleteValue(HKEY key, const char* name)
{
    LONG status = writable(key);
    if (status != ERROR_SUCCESS)
        return status;
    std::string value_name = name ? name : "";
    const RegistryKey& path = *key;
    return change_store(path.folder, path.file, [&](Store& store) -> LONG {
        // find can answer null, and a missing section then gives the same error as a missing
        // value.
        Section* section = store.find(path.section);
        return section && section->erase(value_name) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

// Narrows the name and leaves the handle checks and the deletion to the overload above; a null
// name becomes the empty one.
LONG RegDeleteValue(HKEY key, const char16_t* name)
{
    std::string narrow = nelvo::narrow(name ? std::u16string_view(name) : std::u16string_view());
    return RegDeleteValue(key, narrow.c_str());
}

// HKEY_CURRENT_USER was never allocated, so closing it does nothing and succeeds.
LONG RegCloseKey(HKEY key)
{
    if (key == HKEY_CURRENT_USER)
        return ERROR_SUCCESS;
    {
        std::lock_guard<std::mutex> hold(g_handles_lock);
        // erase succeeds for one caller only, so a second or racing close of the same handle gets
        // ERROR_INVALID_HANDLE and never reaches the delete.
        if (!g_handles.erase(key))
            return ERROR_INVALID_HANDLE;
    }
    delete key;
    return ERROR_SUCCESS;
}

void SetRegistryFailBeforeReplaceForTesting(bool fail)
{
    registry_internal::set_fail_before_replace(fail);
}

} // namespace platform
