#!/usr/bin/env python3
"""Samples a running game from /proc every few seconds, for long sessions:
does anything keep growing while a player goes in and out of screens?

Not a test and not run by CI: a measuring tool for soak runs by hand.

    tools/soak_sample.py --program /tmp/s/program/brannoc --every 5 \
        --watch /tmp/s/program --watch /tmp/s/data --watch /tmp/s/config \
        --out /tmp/s/samples.tsv [--files /tmp/s/files.tsv] [--seconds N]

It follows the newest process whose executable is --program (a game that
is restarted is picked up again; the pid column tells starts apart) and
writes one line per sample:

    time  elapsed  pid  rss_kb  anon_kb  heap_kb  vm_kb  fds  threads  cpu_s
    files  file_bytes  largest_file_bytes

rss_kb and vm_kb are VmRSS and VmSize; anon_kb is the anonymous resident
memory (smaps_rollup), heap_kb the resident part of the brk heap (the
"[heap]" mapping: the main arena of glibc's malloc; other threads' arenas
are anonymous mappings, counted in anon_kb); fds the entries of
/proc/PID/fd, threads those of /proc/PID/task, cpu_s the user and system
time of every thread so far. files, file_bytes and largest_file_bytes
count the regular files under the --watch folders (logs, saves, caches,
screenshots). With --files, each watched file's size is written there
whenever it changes ("time path size", "-1" once it is gone), so a file
that grows without end shows at once.

A sample whose process is gone between two reads is skipped. It stops
after --seconds (default: never) or on Ctrl+C.
"""
import argparse
import os
import sys
import time


def find_pid(program):
    best, best_start = None, -1
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            if os.readlink("/proc/%s/exe" % name) != program:
                continue
            # Field 22 of stat, the start time in clock ticks; the command
            # name (field 2) may hold spaces, so split after its ')'.
            start = int(open("/proc/%s/stat" % name).read().rsplit(")", 1)[1].split()[19])
        except (OSError, ValueError, IndexError):
            continue
        if start > best_start:
            best, best_start = int(name), start
    return best


def status_kb(pid, keys):
    out = {}
    for line in open("/proc/%d/status" % pid):
        k, _, v = line.partition(":")
        if k in keys:
            out[k] = int(v.split()[0])
    return out


def heap_kb(pid):
    """The resident kB of the "[heap]" mapping (0 when there is none)."""
    inside = False
    for line in open("/proc/%d/smaps" % pid):
        if line[0] in "0123456789abcdef" and "-" in line.split(" ", 1)[0]:
            inside = line.rstrip().endswith("[heap]")
        elif inside and line.startswith("Rss:"):
            return int(line.split()[1])
    return 0


def anon_kb(pid):
    for line in open("/proc/%d/smaps_rollup" % pid):
        if line.startswith("Anonymous:"):
            return int(line.split()[1])
    return 0


def cpu_seconds(pid):
    f = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
    return (int(f[11]) + int(f[12])) / os.sysconf("SC_CLK_TCK")


def watched_files(folders):
    sizes = {}
    for top in folders:
        for root, _, names in os.walk(top):
            for n in names:
                p = os.path.join(root, n)
                try:
                    st = os.lstat(p)
                except OSError:
                    continue
                if os.path.isfile(p) and not os.path.islink(p):
                    sizes[p] = st.st_size
    return sizes


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--program", required=True, help="the game's executable (absolute path)")
    p.add_argument("--every", type=float, default=5)
    p.add_argument("--seconds", type=float, default=0)
    p.add_argument("--watch", action="append", default=[])
    p.add_argument("--out", required=True)
    p.add_argument("--files")
    a = p.parse_args()
    program = os.path.realpath(a.program)
    out = open(a.out, "a", buffering=1)
    if out.tell() == 0:
        out.write("time\telapsed\tpid\trss_kb\tanon_kb\theap_kb\tvm_kb\tfds\tthreads\tcpu_s"
                  "\tfiles\tfile_bytes\tlargest_file_bytes\n")
    files_out = open(a.files, "a", buffering=1) if a.files else None
    known = {}
    t0 = time.time()
    try:
        while not a.seconds or time.time() - t0 < a.seconds:
            now = time.time()
            sizes = watched_files(a.watch)
            if files_out:
                for path, size in sorted(sizes.items()):
                    if known.get(path) != size:
                        files_out.write("%.1f\t%s\t%d\n" % (now, path, size))
                for path in sorted(set(known) - set(sizes)):
                    files_out.write("%.1f\t%s\t-1\n" % (now, path))
                known = sizes
            pid = find_pid(program)
            if pid is not None:
                try:
                    st = status_kb(pid, ("VmRSS", "VmSize"))
                    row = (pid, st.get("VmRSS", 0), anon_kb(pid), heap_kb(pid), st.get("VmSize", 0),
                           len(os.listdir("/proc/%d/fd" % pid)), len(os.listdir("/proc/%d/task" % pid)),
                           cpu_seconds(pid))
                except OSError:
                    row = None
                if row:
                    out.write("%s\t%.0f\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%.2f\t%d\t%d\t%d\n" % (
                        (time.strftime("%H:%M:%S", time.gmtime(now)), now - t0) + row +
                        (len(sizes), sum(sizes.values()), max(sizes.values(), default=0))))
            time.sleep(max(0.0, a.every - (time.time() - now)))
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
