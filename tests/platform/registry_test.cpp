// The settings store behind the registry calls: exact round trips seen from a
// fresh process, the documented answers, atomic replacement, the file as
// outside input, and two writing processes.
#include "platform/registry.h"

#include "process.h"

#include "support/env_guard.h"
#include "support/files.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace registry_test {

namespace {

using namespace platform;
using testing_support::EnvGuard;
using testing_support::path_exists;
using testing_support::read_bytes;
using testing_support::TempDir;
using testing_support::write_bytes;

// The two parts after SOFTWARE name the store's folders below the configuration home, as folder()
// builds them.
constexpr char kKey[] = "SOFTWARE\\Varnholt\\Brannoc";
// A key below the product has no file of its own: it is a section of registry.txt under the header
// [Test3D].
constexpr char kTest3D[] = "SOFTWARE\\Varnholt\\Brannoc\\Test3D";

// Gives each test an empty configuration home of its own, so a test begins with no store file and
// cannot see values another one wrote. The helpers wrap the registry calls with the checks that
// would otherwise be repeated.
class RegistryTest : public testing::Test {
protected:
    RegistryTest() { m_env.set("XDG_CONFIG_HOME", m_home.path()); }

    std::string folder() const { return m_home.path() + "/Varnholt/Brannoc"; }
    std::string file() const { return folder() + "/registry.txt"; }

    // The caller closes the key. A failure here is recorded but does not stop the test.
    HKEY create(const char* path = kKey, DWORD access = KEY_ALL_ACCESS)
    {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr,
                                 &key, nullptr),
                  ERROR_SUCCESS);
        return key;
    }
    // Stores the four bytes as they lie in memory, which is why the dumps show the number 2 as
    // 02000000, low byte first.
    static LONG set_dword(HKEY key, const char* name, DWORD value)
    {
        return RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
    }
    static DWORD get_dword(HKEY key, const char* name)
    {
        // size goes in as the room in value, so it has to be set before the call.
        DWORD value = 0, type = 0, size = 4;
        EXPECT_EQ(RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS)
            << name;
        EXPECT_EQ(type, REG_DWORD);
        return value;
    }
    // Reads the key in another process, so the result can come only from the file, not from
    // anything this process remembers. Each line of output is the name, the type's number and the
    // data in hex.
    static std::string dump(const char* path)
    {
        platform_testing::ProcessResult result = platform_testing::run_process({BRANNOC_PLATFORM_PROBE, "regdump", path});
        EXPECT_EQ(result.exit_code, 0);
        return result.output;
    }

    // Writes the store's file as an old file on disk: its modification time
    // an hour back, so the store may keep what it read of it.
    void write_old_file(const std::string& text)
    {
        std::filesystem::create_directories(folder());
        write_bytes(file(), text);
        struct timespec times[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, file().c_str(), times, 0), 0);
    }
    // Builds a line in the file's own form, with eight hex digits: 77 under the name V0 gives
    // "V0"=dword:0000004d.
    static std::string dword_line(const std::string& name, unsigned value)
    {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%08x", value);
        return "\"" + name + "\"=dword:" + digits + "\n";
    }
    // The names of key's values in order, each read back by name too.
    static std::vector<std::string> list(HKEY key)
    {
        std::vector<std::string> names;
        for (DWORD index = 0;; ++index) {
            char name[kRegistryMaxNameLength + 1];
            // Set anew on each pass, since the call takes the room in these variables and gives
            // the lengths back. With four bytes for the data, only keys that hold nothing larger
            // can be listed.
            DWORD name_size = sizeof name, type = 0, value = 0, size = 4;
            LONG status = RegEnumValue(key, index, name, &name_size, nullptr, &type, reinterpret_cast<BYTE*>(&value),
                                       &size);
            // This is the normal end of the list.
            if (status == ERROR_NO_MORE_ITEMS)
                return names;
            EXPECT_EQ(status, ERROR_SUCCESS);
            // Any other failure ends the listing too, or the loop could go on without end.
            if (status != ERROR_SUCCESS)
                return names;
            names.emplace_back(name, name_size);
        }
    }

    // Declared before m_env and so destroyed after it: the folder outlasts the guard of the
    // variable that names it.
    TempDir m_home;
    EnvGuard m_env;
};

TEST_F(RegistryTest, ValuesComeBackExactlyInAFreshProcess)
{
    HKEY test3d = create(kTest3D);
    HKEY product = create();
    ASSERT_EQ(set_dword(test3d, "Version", 2), ERROR_SUCCESS);
    // Among these bytes are zero, a quote, a backslash, both line end characters, brackets and an
    // equals sign, which would upset a text file if they were written raw.
    const unsigned char guid[16] = {0x00, 0xff, 0x22, 0x5c, 0x0a, 0x0d, 0x7f, 0x80,
                                    0x41, 0x5b, 0x5d, 0x3d, 0x20, 0x00, 0xc0, 0x01};
    ASSERT_EQ(RegSetValueEx(test3d, "DisplayGUID", 0, REG_BINARY, guid, 16), ERROR_SUCCESS);
    // A quote, a backslash, byte 0xC0 and no terminating zero.
    const char jump[] = {'1', '"', '\\', '\xC0', '2'};
    ASSERT_EQ(RegSetValueEx(product, "DemoJumpTime", 0, REG_SZ, reinterpret_cast<const BYTE*>(jump), 5),
              ERROR_SUCCESS);
    RegCloseKey(test3d);
    RegCloseKey(product);

    EXPECT_EQ(dump(kTest3D), "Version|4|02000000\n"
                             "DisplayGUID|3|00ff225c0a0d7f80415b5d3d2000c001\n");
    EXPECT_EQ(dump(kKey), "DemoJumpTime|1|31225cc032\n");
}

TEST_F(RegistryTest, NamesIgnoreCaseAndKeepTheirFirstSpelling)
{
    HKEY key = create();
    ASSERT_EQ(set_dword(key, "MusicVolume", 85), ERROR_SUCCESS);
    // The second spelling finds the first value and replaces it; no second value is added.
    ASSERT_EQ(set_dword(key, "MUSICVOLUME", 40), ERROR_SUCCESS);
    EXPECT_EQ(get_dword(key, "musicvolume"), 40u);
    RegCloseKey(key);

    HKEY other = nullptr;
    // Case is ignored in the key's path as well.
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "software\\varnholt\\brannoc", 0, KEY_READ, &other), ERROR_SUCCESS);
    EXPECT_EQ(get_dword(other, "MusicVolume"), 40u);
    RegCloseKey(other);
    // The name is still spelled as it was first written. 40 is hex 28, stored low byte first.
    EXPECT_EQ(dump(kKey), "MusicVolume|4|28000000\n");
}

TEST_F(RegistryTest, QueriesAnswerWithTheDocumentedCodes)
{
    HKEY key = create();
    const char text[] = "0:12.5";   // 6 bytes, stored without its zero
    ASSERT_EQ(RegSetValueEx(key, "DemoJumpTime", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), 6), ERROR_SUCCESS);

    // The nines are marks: a byte copied in spite of the error would show.
    unsigned char small[4] = {9, 9, 9, 9};
    DWORD size = sizeof small, type = 0;
    EXPECT_EQ(RegQueryValueEx(key, "DemoJumpTime", nullptr, &type, small, &size), ERROR_MORE_DATA);
    // On ERROR_MORE_DATA the size tells the caller how much room is needed.
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(small[0], 9) << "nothing is copied into a short buffer";

    size = 0;
    // Without a buffer the call is a question about the size alone and succeeds even though size
    // went in as 0.
    EXPECT_EQ(RegQueryValueEx(key, "DemoJumpTime", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 6u);

    // Six bytes are enough, because the value was stored without a zero and none is added on
    // reading. For the same reason the string below is built with its length.
    char exact[6];
    size = 6;
    EXPECT_EQ(RegQueryValueEx(key, "DemoJumpTime", nullptr, nullptr, reinterpret_cast<BYTE*>(exact), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(std::string(exact, size), "0:12.5");

    EXPECT_EQ(RegQueryValueEx(key, "Missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    // A buffer whose size is not given is refused, as the call could not know how much fits.
    EXPECT_EQ(RegQueryValueEx(key, "DemoJumpTime", nullptr, nullptr, small, nullptr), ERROR_INVALID_PARAMETER);

    // Deletes through the UTF-16 form of the call, with the name in another case.
    EXPECT_EQ(RegDeleteValue(key, u"demojumptime"), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueEx(key, "DemoJumpTime", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValue(key, "DemoJumpTime"), ERROR_FILE_NOT_FOUND);

    HKEY reader = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &reader), ERROR_SUCCESS);
    // The right to write is checked against the access the key was opened with, not against the
    // file.
    EXPECT_EQ(set_dword(reader, "Muted", 1), ERROR_ACCESS_DENIED);
    RegCloseKey(reader);
    RegCloseKey(key);
    // The closed key is used on purpose: both a change and a second close must recognise it and
    // answer with an error.
    EXPECT_EQ(set_dword(key, "Muted", 1), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, KeysExistOnlyOnceCreated)
{
    HKEY key = nullptr;
    // Opening never creates: the key stays missing and no file appears.
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(path_exists(file()));

    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    RegCloseKey(key);
    // Creating the product key does not bring the keys below it into being.
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kTest3D, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);

    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kTest3D, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    RegCloseKey(key);
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kTest3D, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    // The disposition tells the two outcomes apart: the same call reports a new key the first time
    // and an existing one the second.
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    RegCloseKey(key);
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Varnholt\\Brannoc\\test3d", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(RegistryTest, TheFileAndItsFoldersArePrivate)
{
    HKEY key = create();
    ASSERT_EQ(set_dword(key, "ScreenMode", 0), ERROR_SUCCESS);
    RegCloseKey(key);
    struct stat info;
    ASSERT_EQ(stat(file().c_str(), &info), 0);
    // The mask 0777 drops the file type bits and leaves the permissions: the owner may read and
    // write, nobody else may do anything.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(folder().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // The outer folder is made by the store too and has to be just as private.
    ASSERT_EQ(stat((m_home.path() + "/Varnholt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(RegistryTest, KeyPathsThatLeaveTheirFolderAreRefused)
{
    // Parts of a key's path become folder names, so a part that is "." or "..", one that holds a
    // slash, and an empty one are refused. A doubled, leading or trailing backslash makes an empty
    // part.
    const char* refused[] = {
        "SOFTWARE\\..\\Brannoc",
        "SOFTWARE\\Varnholt\\..",
        "SOFTWARE\\Varnholt\\.",
        "SOFTWARE\\\\Brannoc",
        "SOFTWARE\\Varn/holt\\Brannoc",
        "SOFTWARE\\Varnholt\\Brannoc\\",
        "SOFTWARE\\Varnholt\\Brannoc\\..",
        "SOFTWARE\\Varnholt\\Brannoc\\a/b",
        "\\SOFTWARE\\Varnholt\\Brannoc",
    };
    for (const char* path : refused) {
        // Null again for each path, so the check below shows that the refused call handed out no
        // key.
        HKEY key = nullptr;
        EXPECT_NE(RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS)
            << path;
        EXPECT_EQ(key, nullptr) << path;
    }
    // Keys the store has no place for.
    HKEY key = nullptr;
    // A store needs both names after SOFTWARE; with only one there is no folder to put the file
    // in.
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Varnholt", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                             nullptr),
              ERROR_ACCESS_DENIED);
    // Only paths below SOFTWARE have a store.
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SYSTEM\\Varnholt\\Brannoc", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                             &key, nullptr),
              ERROR_ACCESS_DENIED);

    // The refusal has to come before any folder is made, so the configuration home must still be
    // empty. The entries "." and ".." are in every folder and are not counted.
    DIR* dir = opendir(m_home.path().c_str());
    ASSERT_NE(dir, nullptr);
    int entries = 0;
    while (dirent* entry = readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            ++entries;
    closedir(dir);
    EXPECT_EQ(entries, 0) << "nothing was created";
}

TEST_F(RegistryTest, AWriteThatFailsBeforeTheReplaceKeepsTheOldFile)
{
    HKEY key = create();
    // A first good write provides the file that the failed ones must leave alone.
    ASSERT_EQ(set_dword(key, "SfxVolume", 85), ERROR_SUCCESS);
    std::string before = read_bytes(file());

    TempDir logs;
    testing_support::LogCapture log(logs / "log.txt");
    SetRegistryFailBeforeReplaceForTesting(true);
    // One attempt changes a known value and the next adds a new one; both have to fail.
    EXPECT_NE(set_dword(key, "SfxVolume", 10), ERROR_SUCCESS);
    EXPECT_NE(set_dword(key, "Other", 1), ERROR_SUCCESS);
    // Switched off again, or later writes in this process would fail as well.
    SetRegistryFailBeforeReplaceForTesting(false);
    // Each failure is a line of its own.
    const std::string line = "[platform] warning: " + file() + ": could not be written; it keeps its old values\n";
    EXPECT_EQ(log.text(), line + line);

    EXPECT_EQ(read_bytes(file()), before);
    // The failed change must not linger in memory either: the query gives 85, not 10.
    EXPECT_EQ(get_dword(key, "SfxVolume"), 85u);
    DIR* dir = opendir(folder().c_str());
    ASSERT_NE(dir, nullptr);
    // The new contents go to a temporary file first, and a failed write must clear it away.
    while (dirent* entry = readdir(dir))
        EXPECT_EQ(std::strstr(entry->d_name, ".tmp"), nullptr) << "temporary file left: " << entry->d_name;
    closedir(dir);
    RegCloseKey(key);
}

// A store whose folder cannot be made (a file holds a folder's name, as on a
// damaged or hand-edited home) or holds a file in the store's own place
// refuses each change and says so in the log, once a change.
TEST_F(RegistryTest, AStoreWithoutItsFolderSaysWhyNothingIsSaved)
{
    struct Case {
        const char* what;
        std::string blocked;  // made a file
        std::string line;
    };
    // In the first case the store's folder cannot be made below a file. In the second the folder's
    // own name is taken by a file, so the lock inside it cannot be opened. The system's reason is
    // the same, but the message names the step that failed.
    const std::vector<Case> cases = {
        {"the company folder is a file", m_home.path() + "/Varnholt",
         ": its folder cannot be made (Not a directory); the values are not saved\n"},
        {"the store's folder is a file", m_home.path() + "/Varnholt/Brannoc",
         ": its lock cannot be taken (Not a directory); the values are not saved\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes what the case before put in the way, whether it is a file or a folder.
        std::filesystem::remove_all(m_home.path() + "/Varnholt");
        std::filesystem::create_directories(std::filesystem::path(c.blocked).parent_path());
        write_bytes(c.blocked, "in the way");
        TempDir logs;
        testing_support::LogCapture log(logs / "log.txt");
        HKEY key = nullptr;
        EXPECT_NE(RegCreateKeyEx(HKEY_CURRENT_USER, kKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                 nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        // Comparing the whole log shows that one refused change gives exactly one line.
        EXPECT_EQ(log.text(), "[platform] warning: " + file() + c.line);
        // What stands in the way belongs to someone else and must be left as it was.
        EXPECT_EQ(read_bytes(c.blocked), "in the way");
        if (key)
            RegCloseKey(key);
    }
}

TEST_F(RegistryTest, ABadFileLoadsItsGoodLines)
{
    // Each bad line breaks one rule: bad1 has three digits where eight are needed, bad2 a digit
    // that is not hex, bad3 an unknown type, bad4 no quote after its name, bad5 an unknown escape,
    // bad6 text after the closing quote, bad7 a zero in its name. The header [..] is refused, so
    // lost belongs to no key, and trunc ends with the file before its quote closes. Reading must
    // recover at the next line each time.
    std::string text =
        "; comment\n"
        "\"good1\"=dword:00000001\n"
        "garbage line without any shape\n"
        "\"bad1\"=dword:123\n"
        "\"bad2\"=hex:0g\n"
        "\"bad3\"=word:00000001\n"
        "\"bad4=dword:00000001\n"
        "\"bad5\"=sz:\"bad escape \\q\"\n"
        "\"bad6\"=sz:\"trailing\" x\n"
        "\"bad7\\x00\"=dword:00000001\n"
        "\"huge\"=sz:\"" + std::string(1024 * 1024, 'a') + "\"\n"
        "[Test3D]\r\n"
        "\"good2\"=sz:\"x\\x41\\\"y\\\\\"\r\n"
        "\"good3\"=hex:01,02\n"
        "\"odd\"=hex(7):41,00\n"
        "[..]\n"
        "\"lost\"=dword:00000005\n"
        "[Other]\n"
        "\"good4\"=dword:0000000A\n"
        "\"trunc\"=sz:\"abc";
    std::string garbage;
    // As 37 is odd, i * 37 gives 200 different byte values, zero among them. The garbage stands
    // before the good lines, so reading has to get through it first.
    for (int i = 0; i < 200; ++i)
        garbage += std::string(1, static_cast<char>(i * 37)) + "\x01\xff[\"=\n";
    std::filesystem::create_directories(folder());
    // The name holds a real zero byte, so the string is built by size; the 1 taken off is the
    // array's own terminator.
    const char zero_in_name[] = "\"bad8\0\"=dword:00000001\n";
    garbage += std::string(zero_in_name, sizeof zero_in_name - 1);
    write_bytes(file(), garbage + text);

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(get_dword(key, "good1"), 1u);
    DWORD size = 0;
    for (const char* name : {"bad1", "bad2", "bad3", "bad4", "bad5", "bad6", "bad7", "bad8", "huge", "lost"})
        EXPECT_EQ(RegQueryValueEx(key, name, nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND) << name;
    RegCloseKey(key);

    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kTest3D, 0, KEY_READ, &key), ERROR_SUCCESS);
    char buffer[16];
    size = sizeof buffer;
    DWORD type = 0;
    ASSERT_EQ(RegQueryValueEx(key, "good2", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(std::string(buffer, size), "xA\"y\\");
    size = sizeof buffer;
    ASSERT_EQ(RegQueryValueEx(key, "good3", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size), ERROR_SUCCESS);
    EXPECT_EQ(std::string(buffer, size), std::string("\x01\x02", 2));
    size = sizeof buffer;
    ASSERT_EQ(RegQueryValueEx(key, "odd", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size), ERROR_SUCCESS);
    // The number in hex(7) is the value's type and comes back as it was written.
    EXPECT_EQ(type, REG_MULTI_SZ);
    EXPECT_EQ(std::string(buffer, size), std::string("A\0", 2));
    RegCloseKey(key);

    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Varnholt\\Brannoc\\Other", 0, KEY_READ, &key), ERROR_SUCCESS);
    // Hex digits in capitals are accepted: 0000000A is 10.
    EXPECT_EQ(get_dword(key, "good4"), 10u);
    EXPECT_EQ(RegQueryValueEx(key, "trunc", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);

    // A change rewrites the file with the good values only.
    key = create(kKey);
    ASSERT_EQ(set_dword(key, "fresh", 7), ERROR_SUCCESS);
    RegCloseKey(key);
    // The good value keeps its place and the new one follows it.
    EXPECT_EQ(dump(kKey), "good1|4|01000000\nfresh|4|07000000\n");
    EXPECT_EQ(dump(kTest3D), "good2|1|784122795c\ngood3|3|0102\nodd|7|4100\n");
    // The value of over a million characters and the garbage are gone from the rewritten file.
    EXPECT_LT(read_bytes(file()).size(), 1000u);
    // The file as it was stays beside it; the next change, of a whole file,
    // leaves that copy alone.
    EXPECT_EQ(read_bytes(file() + ".damaged"), garbage + text);
    key = create(kKey);
    ASSERT_EQ(set_dword(key, "later", 8), ERROR_SUCCESS);
    RegCloseKey(key);
    // By now the file was whole, so nothing needed keeping; a second copy would have replaced the
    // only record of the damaged text.
    EXPECT_EQ(read_bytes(file() + ".damaged"), garbage + text);
}

TEST_F(RegistryTest, ABadFileThatCannotBeKeptAsideIsNotWrittenOver)
{
    // One good line and one bad: rewriting this file would lose the bad line, so a copy is needed
    // before any change.
    const std::string text = dword_line("good", 1) + "garbage line\n";
    write_old_file(text);
    // A folder where the copy would go: no copy can be made.
    std::filesystem::create_directories(file() + ".damaged");
    // The key is there to open; every change is refused.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    // Refusing the change is the price of not losing the text. The good value can still be read.
    EXPECT_EQ(set_dword(key, "fresh", 2), ERROR_CANTWRITE);
    EXPECT_EQ(get_dword(key, "good"), 1u);
    RegCloseKey(key);
    EXPECT_EQ(read_bytes(file()), text);
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceKeepBothValues)
{
    // Both processes are started before either is waited for, so their writes overlap. Each change
    // reads the file, alters it and replaces it; unless those steps exclude the other process, one
    // could write back an older state and lose the other's value.
    pid_t first = platform_testing::start_process({BRANNOC_PLATFORM_PROBE, "regset", kKey, "First", "200"});
    pid_t second = platform_testing::start_process({BRANNOC_PLATFORM_PROBE, "regset", kKey, "Second", "200"});
    EXPECT_EQ(platform_testing::wait_process(first), 0);
    EXPECT_EQ(platform_testing::wait_process(second), 0);

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    // The probe is asked for 200 writes, and the value left at the end is 199.
    EXPECT_EQ(get_dword(key, "First"), 199u);
    EXPECT_EQ(get_dword(key, "Second"), 199u);
    RegCloseKey(key);
}

TEST_F(RegistryTest, OversizedValuesAreRefused)
{
    HKEY key = create();
    // One byte more than the limit.
    std::vector<BYTE> big(kRegistryMaxValueSize + 1, 0xAB);
    EXPECT_EQ(RegSetValueEx(key, "Big", 0, REG_BINARY, big.data(), static_cast<DWORD>(big.size())),
              ERROR_INVALID_PARAMETER);
    // The largest value, every byte escaped, still reads back.
    EXPECT_EQ(RegSetValueEx(key, "Big", 0, REG_SZ, big.data(), kRegistryMaxValueSize), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueEx(key, "Big", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, kRegistryMaxValueSize);
    // The limit on names is tested in the same way, one character over.
    std::string long_name(kRegistryMaxNameLength + 1, 'n');
    EXPECT_EQ(set_dword(key, long_name.c_str(), 1), ERROR_INVALID_PARAMETER);
    RegCloseKey(key);
}

TEST_F(RegistryTest, AnOverlongHeaderIsAnUnreadableHeader)
{
    // The values after a header too long to read belong to no key: they are
    // neither read into the key before it nor written there by a change.
    write_old_file("[Sub]\n" + dword_line("A", 1) + "[" + std::string(70000, 'h') + "]\n" + dword_line("B", 2) +
                   "[Other]\n" + dword_line("C", 3));
    HKEY sub = create("SOFTWARE\\Varnholt\\Brannoc\\Sub");
    // B follows the header that could not be read, so it must not turn up under Sub, the last key
    // before it.
    EXPECT_EQ(list(sub), std::vector<std::string>{"A"});
    ASSERT_EQ(set_dword(sub, "D", 4), ERROR_SUCCESS);
    RegCloseKey(sub);
    EXPECT_EQ(dump("SOFTWARE\\Varnholt\\Brannoc\\Sub"), "A|4|01000000\nD|4|04000000\n");
    // Reading resumes at the next good header, and C survives the rewrite caused by the change to
    // Sub.
    EXPECT_EQ(dump("SOFTWARE\\Varnholt\\Brannoc\\Other"), "C|4|03000000\n");
}

TEST_F(RegistryTest, AKeyHoldsAtMostItsLimitOfValues)
{
    // More values than a key may hold, the last of them a name seen before:
    // the first ones are read (the repeat still replaces its value), the
    // rest skipped; every one of them reads back by name.
    std::string text;
    // Five values more than the limit, named v0, v1 and so on, each holding its own number.
    for (std::size_t i = 0; i < kRegistryMaxValuesPerKey + 5; ++i)
        text += dword_line("v" + std::to_string(i), static_cast<unsigned>(i));
    // The same name as v0 but for case, so it replaces that value even though the key is already
    // full.
    text += dword_line("V0", 77);
    write_old_file(text);
    HKEY key = create();
    std::vector<std::string> names = list(key);
    ASSERT_EQ(names.size(), kRegistryMaxValuesPerKey);
    for (std::size_t i = 0; i < names.size(); ++i) {
        ASSERT_EQ(names[i], "v" + std::to_string(i));
        // Only v0 took the value of the late repeat; all the others still hold their own number.
        ASSERT_EQ(get_dword(key, names[i].c_str()), i == 0 ? 77u : i);
    }
    // A new name is refused and changes nothing; a known one is replaced.
    EXPECT_EQ(set_dword(key, "new", 1), ERROR_NOT_ENOUGH_QUOTA);
    // A replacement does not raise the count, so it is allowed in a full key.
    EXPECT_EQ(set_dword(key, "v5", 55), ERROR_SUCCESS);
    EXPECT_EQ(get_dword(key, "v5"), 55u);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueEx(key, "new", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    // Another key still takes new values.
    HKEY other = create(kTest3D);
    // The limit counts the values of one key, not of the whole file.
    EXPECT_EQ(set_dword(other, "new", 1), ERROR_SUCCESS);
    RegCloseKey(other);
    RegCloseKey(key);
}

TEST_F(RegistryTest, OnlyTheFirstBytesOfAnOversizedFileAreRead)
{
    std::string text = dword_line("before", 1);
    // Comment lines add size without adding values, so the limit on values per key plays no part
    // here.
    const std::string filler = "; " + std::string(1000, '-') + "\n";
    while (text.size() + filler.size() < kRegistryMaxFileSize - 10)
        text += filler;
    // A value cut by the limit, and one wholly past it.
    text += dword_line("cut", 2) + dword_line("after", 3);
    write_old_file(text);
    HKEY key = create();
    EXPECT_EQ(list(key), std::vector<std::string>{"before"});
    // The rewritten file keeps what was read, and is small again.
    ASSERT_EQ(set_dword(key, "fresh", 4), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(dump(kKey), "before|4|01000000\nfresh|4|04000000\n");
    // Comments are not values, so the rewrite leaves the filler out.
    EXPECT_LT(read_bytes(file()).size(), 1000u);
}

TEST_F(RegistryTest, AnEditOfTheFileIsSeenByTheNextQuery)
{
    // Edited in place to the same size and given back its old modification
    // time: the next query still reads the new value.
    write_old_file(dword_line("Value", 1));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(get_dword(key, "Value"), 1u);
    struct stat before;
    ASSERT_EQ(stat(file().c_str(), &before), 0);
    {
        // Opened with "r+b", the file is overwritten in place instead of being replaced. Both
        // lines have the same length, so its size stays the same too.
        FILE* out = std::fopen(file().c_str(), "r+b");
        ASSERT_NE(out, nullptr);
        const std::string line = dword_line("Value", 2);
        std::fwrite(line.data(), 1, line.size(), out);
        std::fclose(out);
    }
    // Size and modification time now match the earlier state, so a store that compared only these
    // two would go on answering 1.
    struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, file().c_str(), times, 0), 0);
    // The key was open all the while: an open handle must not hold on to old values.
    EXPECT_EQ(get_dword(key, "Value"), 2u);
    RegCloseKey(key);
}

TEST_F(RegistryTest, ThreadsWritingWhileAnotherListsKeepEveryValue)
{
    constexpr int kWrites = 40;
    // Both writers and the lister share this one handle.
    HKEY key = create();
    // Tells the lister when to stop; each writer takes one off after its last write.
    std::atomic<int> writers_left{2};
    auto writer = [&](const char* prefix) {
        for (int i = 0; i < kWrites; ++i)
            EXPECT_EQ(set_dword(key, (prefix + std::to_string(i)).c_str(), static_cast<DWORD>(i)), ERROR_SUCCESS);
        --writers_left;
    };
    std::thread first(writer, "A");
    std::thread second(writer, "B");
    // Values are only added, so a listing taken at any moment holds each
    // writer's values in the order written, each with its own number.
    std::thread lister([&] {
        // Lists at least once, even if both writers are done before this thread gets going.
        do {
            std::vector<std::string> names = list(key);
            // The number expected next for each writer. The list A0, B0, A1 passes, as the writers
            // may interleave freely, while A0, A2 fails because A1 is missing.
            int next[2] = {0, 0};
            for (const std::string& name : names) {
                const int which = name[0] == 'A' ? 0 : 1;
                EXPECT_EQ(name.substr(1), std::to_string(next[which])) << name;
                ++next[which];
            }
        } while (writers_left.load() > 0);
    });
    first.join();
    second.join();
    lister.join();
    // Taken after all the threads have ended, so this list is the final state.
    std::vector<std::string> names = list(key);
    EXPECT_EQ(names.size(), 2u * kWrites);
    // Putting the names in a set drops repeats, so an equal count shows that all 80 are different.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 2u * kWrites);
    // The first and last value of each writer: those numbered 0 hold 0, those numbered 39 hold 39.
    for (const char* name : {"A0", "A39", "B0", "B39"})
        EXPECT_EQ(get_dword(key, name), std::string(name) == "A0" || std::string(name) == "B0" ? 0u : 39u);
    RegCloseKey(key);
}

} // namespace

} // namespace registry_test
