/* Preloaded into the game by tools/kill_loop.py: ends the process with
 * SIGKILL right before its Nth rename, fsync or write of a file below the
 * given folders, so that a save is cut between writing its bytes, syncing
 * them and putting the new file in place. Calls on other files (the screen
 * probes, the log) are not counted.
 *
 *   KILL_IN_SAVE_CALL    rename | fsync | write
 *   KILL_IN_SAVE_N       the number of the call that is not made
 *   KILL_IN_SAVE_PLACES  folders, separated by ':'
 *   KILL_IN_SAVE_MATCH   optional: only files whose path holds this text
 *
 * Before the kill one line names the call on standard error; with
 * KILL_IN_SAVE_TRACE set, every counted call is named there.
 *
 *   cc -shared -fPIC -O2 -o kill_in_save.so tools/kill_in_save.c -ldl
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

static int counter;

static int watched_path(const char* path)
{
    const char* places = getenv("KILL_IN_SAVE_PLACES");
    if (!places || !path)
        return 0;
    char resolved[4096];
    if (path[0] != '/') {
        if (!getcwd(resolved, sizeof resolved - 1))
            return 0;
        size_t n = strlen(resolved);
        snprintf(resolved + n, sizeof resolved - n, "/%s", path);
        path = resolved;
    }
    const char* p = places;
    while (*p) {
        const char* end = strchr(p, ':');
        size_t n = end ? (size_t)(end - p) : strlen(p);
        if (n > 0 && strncmp(path, p, n) == 0 && (path[n] == '/' || path[n] == '\0'))
            return 1;
        if (!end)
            break;
        p = end + 1;
    }
    return 0;
}

static int watched_descriptor(int fd, char* path, size_t size)
{
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return 0;
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, path, size - 1);
    if (n <= 0)
        return 0;
    path[n] = '\0';
    return watched_path(path);
}

/* Whether a call of this kind on this file is one that counts. */
static int counted(const char* call, const char* what)
{
    const char* wanted = getenv("KILL_IN_SAVE_CALL");
    if (!wanted || !getenv("KILL_IN_SAVE_N") || strcmp(wanted, call) != 0)
        return 0;
    const char* match = getenv("KILL_IN_SAVE_MATCH");
    return !(match && *match && !strstr(what, match));
}

static void say(const char* text)
{
    size_t n = strlen(text);
    (void)!syscall(SYS_write, 2, text, n);
}

/* Counts a call that counts; the Nth is not made: the process is killed.
 * before, when given, runs first (a write's first half). */
static void maybe_kill(const char* call, const char* what, void (*before)(void*), void* context)
{
    if (!counted(call, what))
        return;
    const int count = __atomic_add_fetch(&counter, 1, __ATOMIC_SEQ_CST);
    char line[4400];
    if (getenv("KILL_IN_SAVE_TRACE")) {
        snprintf(line, sizeof line, "kill_in_save: %s #%d of %s\n", call, count, what);
        say(line);
    }
    if (count != atoi(getenv("KILL_IN_SAVE_N")))
        return;
    if (before)
        before(context);
    snprintf(line, sizeof line, "kill_in_save: SIGKILL before %s #%d of %s\n", call, count, what);
    say(line);
    kill(getpid(), SIGKILL);
}

int rename(const char* from, const char* to)
{
    static int (*real)(const char*, const char*);
    if (!real)
        real = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
    if (watched_path(to))
        maybe_kill("rename", to, NULL, NULL);
    return real(from, to);
}

int renameat(int from_folder, const char* from, int to_folder, const char* to)
{
    static int (*real)(int, const char*, int, const char*);
    if (!real)
        real = (int (*)(int, const char*, int, const char*))dlsym(RTLD_NEXT, "renameat");
    if (to_folder == AT_FDCWD && watched_path(to))
        maybe_kill("rename", to, NULL, NULL);
    return real(from_folder, from, to_folder, to);
}

int fsync(int fd)
{
    static int (*real)(int);
    if (!real)
        real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
    char path[4096];
    if (watched_descriptor(fd, path, sizeof path))
        maybe_kill("fsync", path, NULL, NULL);
    return real(fd);
}

struct half_write {
    ssize_t (*real)(int, const void*, size_t);
    int fd;
    const void* data;
    size_t size;
};

/* Half of the bytes go out first: the file is cut inside a write. */
static void write_half(void* context)
{
    struct half_write* w = context;
    if (w->size > 1)
        w->real(w->fd, w->data, w->size / 2);
}

ssize_t write(int fd, const void* data, size_t size)
{
    static ssize_t (*real)(int, const void*, size_t);
    if (!real)
        real = (ssize_t (*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    char path[4096];
    if (fd > 2 && watched_descriptor(fd, path, sizeof path)) {
        struct half_write w = {real, fd, data, size};
        maybe_kill("write", path, write_half, &w);
    }
    return real(fd, data, size);
}
