#!/usr/bin/env python3
"""Kills the game at random moments while a careless player plays it, starts
it again over what it left behind, and checks that nothing was lost.

Not run by CI. The player is tools/monkey.py's (a name, the map, levels,
things found, options, levels left and continued, the editor's saves with
--editor); the caller lays out the program copy and the X display as for the
monkey:

    Xvfb :82 -screen 0 1024x768x24 -fp built-ins -nolisten tcp &
    cp -r build/game/run /tmp/k/program
    printf '[!] +*\\n[*] +*\\n' > /tmp/k/program/brannoc.log.ini
    DISPLAY=:82 XDG_DATA_HOME=/tmp/k/data XDG_CONFIG_HOME=/tmp/k/config \\
      XDG_RUNTIME_DIR=/tmp/k/run SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software \\
      tools/kill_loop.py --game /tmp/k/program/brannoc --out /tmp/k/round \\
                         --seed 5 --kills 300 [--editor]

The log settings file beside the program is needed: the checks read the
game's log. Each round ends the game with SIGKILL, in one of three ways:

  random   after 0.2 to 12 s of play, wherever the game is;
  save     inside a save: tools/kill_in_save.c, preloaded (built here with
           cc), sends the game SIGKILL right before its Nth rename of a
           file in the watched folders (after the new file's bytes were
           written and synced, before it takes the old one's place) or its
           Nth fsync there (the bytes written, not yet synced), N drawn at
           random; a game still running after 15 s of play is quit (Escape,
           Alt+F4, Return), so the saves made at exit are cut too;
  write    the same before its Nth write there, half of whose bytes go out
           first: a file half-written.

Before each kill the per-user folders (and the program's configuration and
levels, which the editor and the application configuration write) are
noted; after the next start, once a screen is settled, it checks:

  - the start's log has no line saying a file could not be read whole or
    was kept aside (a save that is replaced in one step leaves no damage),
    and no "<file>.damaged" appeared;
  - no temporary file (".tmp-XXXXXX", ".tmp") is left: the start removes
    the ones killed saves left;
  - the options the player had saved (every attribute of the user
    configuration) are those the restarted game wrote back;
  - every player of the profiles file before the kill is still in it;
  - the game started and reached a screen.

Every finding is written to <out>/findings.txt with the round's number; the
round's game log is kept as <out>/log-<round>.txt when it has a finding.
"""
import argparse
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import time
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import monkey  # noqa: E402

# The kinds of files a kill inside a save aims at.
TARGETS = ["profiles.dat", "stats.dat", "config_user.cfg.xml", "/autosave/", "registry.txt", "properties",
           "/levels/", "config.cfg.xml"]
TEMPORARY = re.compile(r"\.tmp-[A-Za-z0-9]{6}$|\.tmp$|\.monkey-tmp$")
DAMAGE = re.compile(r"could not be read whole|kept as '|cannot be kept aside|is not written over|"
                    r"Cannot load application|Cannot save|not saved:|could not be saved", re.I)


def files_below(roots):
    out = {}
    for root in roots:
        for folder, _, names in os.walk(root):
            for n in names:
                p = os.path.join(folder, n)
                if os.path.isfile(p) and not os.path.islink(p):
                    out[p] = p
    return out


def options_of(path):
    """Every attribute of the user configuration, as element/@name: value."""
    try:
        root = ET.parse(path).getroot()
    except (OSError, ET.ParseError) as e:
        return {"!unreadable": str(e)}
    out = {}

    def walk(node, prefix):
        for k, v in node.attrib.items():
            out["%s/@%s" % (prefix, k)] = v
        for child in node:
            walk(child, prefix + "/" + child.tag if prefix else child.tag)
    walk(root, "")
    return out


def players_of(path):
    """The names the monkey gives its players ("Monkey", typed once or more,
    perhaps with other keys) as they stand in the profiles file. Only used
    to compare the same file before and after, so a rough reading is
    enough."""
    try:
        data = open(path, "rb").read()
    except OSError:
        return set()
    return set(m.group(0).decode("latin-1") for m in re.finditer(rb"Monkey[A-Za-z0-9]*", data))


class KillLoop(monkey.Monkey):
    def __init__(self, a):
        a.aim = "editor" if a.editor else None
        a.hang = 40
        super().__init__(a)
        # The developer keys that finish or fail a level walk the campaign
        # faster, and the logo is no save.
        monkey.set_debug_switches(os.path.join(os.path.dirname(os.path.abspath(a.game)), "config", "config.cfg.xml"),
                                  {"cheating": "true", "skip_logo": "true"})
        self.findings_file = open(os.path.join(a.out, "findings.txt"), "a", buffering=1)
        self.program = os.path.dirname(os.path.abspath(a.game))
        env = os.environ
        self.roots = [p for p in (env.get("XDG_DATA_HOME"), env.get("XDG_CONFIG_HOME")) if p]
        self.watched = self.roots + [os.path.join(self.program, "config"),
                                     os.path.join(self.program, "data", "logic", "levels")]
        self.round = 0
        self.kinds = {}
        # The preloaded library that kills the game inside a save.
        self.shim = os.path.join(a.out, "kill_in_save.so")
        source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "kill_in_save.c")
        subprocess.run(["cc", "-shared", "-fPIC", "-O2", "-o", self.shim, source, "-ldl"], check=True)

    # -- the game ----------------------------------------------------------
    def start_traced(self, kind):
        """Starts the game, with the killing library for a kill inside a
        save."""
        self.start_no += 1
        self.err_path = os.path.join(self.a.out, "stderr.txt")
        try:
            os.remove(self.probe)
        except FileNotFoundError:
            pass
        game = os.path.abspath(self.a.game)
        env = dict(os.environ)
        if kind != "random":
            call = {"save": self.rng.choice(["rename", "fsync"]), "write": "write"}[kind]
            # The first few are the start's own saves, the later ones the
            # play's (levels, options, the editor).
            # Half of the kills aim at one kind of file: the engine's
            # settings are written so often that they would take most.
            target = self.rng.choice(TARGETS) if self.rng.random() < 0.5 else ""
            if target:
                n = self.rng.randint(1, 3)
            else:
                n = self.rng.randint(1, 6) if self.rng.random() < 0.3 else self.rng.randint(6, 100)
            if call == "write":
                n *= 3
            env.update(LD_PRELOAD=self.shim, KILL_IN_SAVE_CALL=call, KILL_IN_SAVE_N=str(n),
                       KILL_IN_SAVE_PLACES=":".join(self.watched), KILL_IN_SAVE_MATCH=target)
            self.note("kill inside: %s number %d%s" % (call, n, " of " + target if target else ""))
        command = [game]
        self.proc = subprocess.Popen(command, cwd=self.program, env=env, stdout=subprocess.DEVNULL,
                                     stderr=open(self.err_path, "w"))
        self.note("START %d pid %d (%s)" % (self.start_no, self.proc.pid, kind))
        if not self.wait_for_window(600):
            return False
        return self.win is not None

    def last_traced(self):
        """The call the kill inside a save stopped, as the library wrote it."""
        try:
            lines = open(self.err_path, errors="replace").read().splitlines()
        except OSError:
            return "-"
        calls = [l for l in lines if l.startswith("kill_in_save:")]
        return calls[-1][:300] if calls else "(the game ended before that call)"

    def log_text(self):
        try:
            return open(os.path.join(self.program, "brannoc.log"), encoding="latin-1").read()
        except OSError:
            return ""

    def finding(self, text):
        line = "round %d: %s" % (self.round, text)
        self.findings.append(line)
        self.findings_file.write(line + "\n")
        print(line, flush=True)
        shutil.copy(os.path.join(self.program, "brannoc.log"), os.path.join(self.a.out, "log-%d.txt" % self.round)) \
            if os.path.exists(os.path.join(self.program, "brannoc.log")) else None

    def snapshot(self):
        files = files_below(self.watched)
        options = {}
        players = set()
        for p in files:
            if p.endswith("config_user.cfg.xml") and p.startswith(tuple(self.roots)):
                options[p] = options_of(p)
            if p.endswith("profiles.dat"):
                players |= players_of(p)
        return {"files": files, "options": options, "players": players}

    def settle(self, seconds):
        """Plays until a screen is settled (or the time is up); False when
        the game ended."""
        end = time.time() + seconds
        while time.time() < end:
            if self.proc.poll() is not None:
                return False
            probe = self.read_probe()
            if probe.get("settled") == "1" and probe.get("screen"):
                return True
            time.sleep(0.1)
        return self.proc.poll() is None

    def play(self, seconds):
        end = time.time() + seconds
        while time.time() < end and self.proc.poll() is None:
            probe = self.read_probe()
            self.current = probe.get("screen", "-")
            self.screens[self.current] = self.screens.get(self.current, 0) + 1
            try:
                self.act(probe)
            except subprocess.TimeoutExpired:
                pass
            time.sleep(self.rng.choice((0, 0.02, 0.05, 0.1, 0.3)))

    def quit(self):
        self.note("quit")
        self.close_as_player(3)

    def kill(self):
        if self.proc is not None and self.proc.poll() is None:
            for pid in self.game_pids():
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            self.proc.kill()
        if self.proc is not None:
            self.proc.wait()
        # No copy of the game left over from this round.
        for _ in range(50):
            if not any(os.path.exists("/proc/%d" % pid) for pid in self.game_pids()[1:]):
                break
            time.sleep(0.1)

    def game_pids(self):
        if self.proc is None:
            return []
        out = []
        todo = [self.proc.pid]
        while todo:
            pid = todo.pop()
            out.append(pid)
            try:
                children = open("/proc/%d/task/%d/children" % (pid, pid)).read().split()
            except OSError:
                children = []
            todo += [int(c) for c in children]
        return out

    def check_after_start(self, before, log):
        files = files_below(self.watched)
        new_damage = [p for p in files if p.endswith(".damaged") and p not in before["files"]]
        for p in new_damage:
            self.finding("a file was kept aside after a kill: %s" % p)
        for line in log.splitlines():
            if DAMAGE.search(line):
                self.finding("log: %s" % line.strip()[:400])
        left = [p for p in files if TEMPORARY.search(p)]
        for p in left:
            # A save of this start may be in progress: only an old one counts.
            if os.path.exists(p) and os.path.getmtime(p) < self.started_at:
                self.finding("temporary file left after the start: %s" % p)
        for path, old in before["options"].items():
            new = options_of(path)
            if "!unreadable" in new:
                self.finding("user configuration unreadable after the start: %s" % new["!unreadable"])
                continue
            changed = {k: (v, new.get(k)) for k, v in old.items() if new.get(k) != v}
            if changed:
                self.finding("options went back in %s: %s" % (path, changed))
        after_players = set()
        for p in files:
            if p.endswith("profiles.dat"):
                after_players |= players_of(p)
        lost = before["players"] - after_players
        if lost:
            self.finding("players lost from the profiles: %s" % sorted(lost))

    def run(self):
        for self.round in range(1, self.a.kills + 1):
            kind = self.rng.choices(["random", "save", "write"], weights=[5, 4, 1])[0]
            self.kinds[kind] = self.kinds.get(kind, 0) + 1
            before = self.snapshot()
            self.started_at = time.time()
            started = self.start_traced(kind)
            log = ""
            if started and self.settle(60):
                log = self.log_text()
                self.check_after_start(before, log)
            elif self.proc.poll() is None or kind == "random":
                self.finding("the game showed no settled screen (%s)" % ("no window" if not started else "no screen"))
            if self.proc.poll() is None:
                self.play(self.rng.uniform(0.2, 12.0) if kind == "random" else 15)
            if kind != "random" and self.proc.poll() is None:
                # The saves made at exit (statistics, players, options) get
                # their kills too: the player quits.
                self.quit()
            self.note("KILL round %d (%s), ended by itself: %s" % (self.round, kind, self.proc.poll() is not None))
            if kind != "random" and self.proc.poll() is not None:
                self.note("killed at: %s" % self.last_traced())
            self.kill()
            self.proc = None
            if self.round % 10 == 0:
                print("round %d, %d findings, kinds %s" % (self.round, len(self.findings), self.kinds), flush=True)
        # A last start over what the last kill left, checked as the others.
        before = self.snapshot()
        self.round += 1
        self.started_at = time.time()
        if self.start_traced("random") and self.settle(60):
            self.check_after_start(before, self.log_text())
        self.kill()
        with open(os.path.join(self.a.out, "summary.txt"), "w") as s:
            s.write("seed %d, %d kills %s\n" % (self.a.seed, self.a.kills, self.kinds))
            for k, v in sorted(self.screens.items(), key=lambda kv: -kv[1]):
                s.write("screen %s %d\n" % (k, v))
            for f in self.findings:
                s.write("FINDING %s\n" % f)
        print(open(os.path.join(self.a.out, "summary.txt")).read())


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--game", required=True)
    p.add_argument("--seed", type=int, required=True)
    p.add_argument("--kills", type=int, default=100)
    p.add_argument("--out", required=True)
    p.add_argument("--editor", action="store_true", help="aim at the level editor (its saves)")
    p.add_argument("--dive", type=float, default=0.6)
    a = p.parse_args()
    a.cheat = True
    a.seconds = 0
    loop = KillLoop(a)
    try:
        loop.run()
    finally:
        loop.kill()
    return 1 if loop.findings else 0


if __name__ == "__main__":
    sys.exit(main())
