#!/usr/bin/env python3
"""Careless random input for the game under Xvfb: a "monkey" that clicks,
drags, scrolls and hammers keys on whatever screen is on top, to find
crashes, hangs, sanitizer reports and screens a player cannot leave.

Not run by CI. It drives a game the caller has laid out (a copy of the run
folder: data/, config/ and the program) on an X display the caller started:

    Xvfb :87 -screen 0 1024x768x24 &
    DISPLAY=:87 XDG_DATA_HOME=... XDG_CONFIG_HOME=... SDL_AUDIODRIVER=dummy \
      tools/monkey.py --game /tmp/m/program/brannoc --seed 7 --seconds 180 \
                      --out /tmp/m/round-7 [--cheat]

Input comes from one random generator seeded by --seed, so a round can be
played again (timing differs, so a replay is close, not exact); every action
is written to <out>/actions.log with the screen the probe file reported.
The game is restarted whenever it ends; each end is recorded with its exit
status and its standard error kept (a sanitizer report halts the
program, so a non-zero status with "ERROR: AddressSanitizer" or "runtime
error" in it is a finding). A game whose probe step does not advance for
--hang seconds while its window is mapped counts as hung: a screenshot is
kept, the threads' states are noted and it is ended.

The probe files (BRANNOC_SCREEN_PROBES, set here) name the screen and its
controls, so about a third of the clicks go to a named control, which
moves the monkey from screen to screen; mini-game lines (gears, points,
cells, drags) get drags of their own. --cheat adds the developer keys that
finish or fail a level (C, X), which walk the campaign quickly; it needs a
configuration with "debug/@cheating". --dive P: on the screens before a
level (a name, Play, Next, a level button, the demo's things in a level)
the monkey takes the player's way in with probability P (0 by default, 0.6
with --aim), so that the deeper screens (levels, mini-games, the editor's
F4) get their share. --aim SCREEN (gears, pipe, puzzle, wobbin, designer or
editor) takes it to that screen on purpose and keeps it mostly there
(docs/developer.md says how).

Xvfb runs no window manager, so the window's close request and a focus taken
away (mid-drag too) are made here through libX11 (ctypes), and the focus is
given back as a click on the window would (the game rests while it has no
focus, which is no hang).

A round needs fresh or kept per-user folders (XDG_DATA_HOME, XDG_CONFIG_HOME
and XDG_RUNTIME_DIR, absolute: a relative one is ignored) and, to catch
sanitizer reports, a build with BRANNOC_SANITIZE; the log beside the program
(a "brannoc.log.ini" of "[!] +*" and "[*] +*") tells what the game saw.
"""
import argparse
import ctypes
import ctypes.util
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import time


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


def only_unloaded_library_leaks(err):
    """Whether the sanitizers' only report is LeakSanitizer's, and every
    block it lists was allocated from a library unloaded by then (its first
    frame past the allocator an "<unknown module>"): the game's own code is
    linked in, never such a module."""
    if "runtime error" in err or re.search(r"ERROR: (Address|Undefined|Thread|Memory)Sanitizer", err):
        return False
    if "ERROR: LeakSanitizer" not in err:
        return False
    records = re.findall(r"leak of \d+ byte\(s\) in \d+ object\(s\) allocated from:\n(?:.*\n){1}(.*)\n", err)
    return bool(records) and all("<unknown module>" in r for r in records)


class X11:
    """The two things a window manager would do for the monkey."""

    def __init__(self):
        x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XCreateSimpleWindow.restype = ctypes.c_ulong
        x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + \
            [ctypes.c_uint] * 3 + [ctypes.c_ulong] * 2
        x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                 ctypes.POINTER(_XEvent)]
        for name in ("XMapRaised", "XDestroyWindow"):
            getattr(x, name).argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        # A window gone meanwhile (the game restarted) must not end the
        # monkey: Xlib's default handler exits on any error.
        self._on_error = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
        x.XSetErrorHandler(self._on_error)
        self.x = x
        self.d = x.XOpenDisplay(None)
        if not self.d:
            raise SystemExit("no X display (DISPLAY=%s)" % os.environ.get("DISPLAY"))

    def close(self, window):
        e = _XEvent()
        e.xclient.type = 33  # ClientMessage
        e.xclient.window = int(window)
        e.xclient.message_type = self.x.XInternAtom(self.d, b"WM_PROTOCOLS", 0)
        e.xclient.format = 32
        e.xclient.data[0] = self.x.XInternAtom(self.d, b"WM_DELETE_WINDOW", 0)
        self.x.XSendEvent(self.d, int(window), 0, 0, ctypes.byref(e))
        self.x.XSync(self.d, 0)

    def steal_focus(self, milliseconds):
        w = self.x.XCreateSimpleWindow(self.d, self.x.XDefaultRootWindow(self.d), 0, 0, 300, 200, 0, 0, 0x808080)
        self.x.XMapRaised(self.d, w)
        self.x.XSync(self.d, 0)
        time.sleep(0.02)
        self.x.XSetInputFocus(self.d, w, 2, 0)  # RevertToParent, CurrentTime
        self.x.XSync(self.d, 0)
        time.sleep(milliseconds / 1000.0)
        self.x.XDestroyWindow(self.d, w)
        self.x.XSync(self.d, 0)


def full_screen_picture(width, height):
    """Where the game's 800 x 600 picture lies on a full-screen display of
    width x height: (left, top, scale). The game keeps the picture's aspect,
    centred between black bars, so on a wide display a probe's position
    stretched over the whole width would miss its control."""
    scale = min(width / 800.0, height / 600.0)
    return int((width - 800 * scale) / 2), int((height - 600 * scale) / 2), scale


def sh(*args, **kw):
    return subprocess.run(list(args), capture_output=True, text=True, **kw)


# --aim: the mini-game each aim plays (None: the level editor).
AIMS = {"pipe": "pipe", "gears": "gears", "puzzle": "puzzle", "wobbin": "wobbin", "designer": "gears",
        "editor": None}
# The four-lock level of the demo campaign, its map button, and the chest
# each mini-game locks ("<level>/<chest>" in the demo's probe file).
LOCK_LEVEL = "four_locks"
LOCK_BUTTON = "level-button/chapter0/button8"
# The level editor's panel (as tools/make_demo_content/editor_content.cpp
# lays it out): 220 pixels wide, at x 580 until F5 docks it at 0; its push
# buttons, check buttons, edit boxes and lists, relative to the panel.
PANEL_WIDTH = 220
PANEL_PARTS = [
    ("obj_up", 8, 48, 48, 18), ("obj_down", 62, 48, 48, 18), ("delete", 116, 48, 48, 18),
    ("add-key", 108, 134, 48, 18), ("del-key", 160, 134, 48, 18), ("save", 8, 508, 48, 18),
    ("plane_inc", 60, 508, 48, 18), ("plane_dec", 112, 508, 48, 18), ("reread-objs", 164, 508, 48, 18),
    ("visible", 8, 70, 16, 16), ("obj_light_on", 30, 70, 16, 16), ("reflection_hor", 52, 70, 16, 16),
    ("reflection_ver", 74, 70, 16, 16), ("colouring", 96, 70, 16, 16),
    ("parent-id", 8, 4, 204, 18), ("coord_x", 8, 26, 60, 18), ("coord_y", 72, 26, 60, 18),
    ("level", 136, 26, 40, 18), ("key-curr", 8, 134, 96, 18), ("lighting_image", 8, 486, 204, 18),
    ("keys-list", 8, 90, 150, 40), ("groups-list", 8, 156, 100, 60), ("group-list", 112, 156, 100, 60),
    ("shadows", 8, 220, 204, 40), ("levels", 8, 262, 204, 40), ("sliders", 8, 304, 204, 180),
]


def set_debug_switches(config, switches):
    """Sets attributes of the <debug> element of the application
    configuration (added before </root> when missing)."""
    text = open(config, encoding="latin-1").read()
    m = re.search(r"<debug\b[^>]*?/?>", text)
    if m:
        element = m.group(0)
        for k, v in switches.items():
            if re.search(r"\b%s=\"[^\"]*\"" % k, element):
                element = re.sub(r"\b%s=\"[^\"]*\"" % k, '%s="%s"' % (k, v), element)
            else:
                element = element.replace("<debug", '<debug %s="%s"' % (k, v), 1)
        text = text[:m.start()] + element + text[m.end():]
    else:
        attrs = " ".join('%s="%s"' % kv for kv in switches.items())
        if "</root>" not in text:
            raise SystemExit("%s has no </root>" % config)
        text = text.replace("</root>", "  <debug %s/>\n</root>" % attrs, 1)
    tmp = config + ".monkey-tmp"
    open(tmp, "w", encoding="latin-1").write(text)
    os.replace(tmp, config)


def lock_group(campaign):
    """The four-lock level's group in the first chapter of campaign.xml:
    the last group element before the level's game action."""
    text = open(campaign, encoding="latin-1").read()
    m = re.search(r"<chapter0\b.*?</chapter0>", text, re.S)
    if not m:
        return None
    group = None
    for t in re.finditer(r'<group(\d+)|fname="%s"' % LOCK_LEVEL, m.group(0)):
        if t.group(1) is not None:
            group = t.group(1)
        else:
            return group
    return None


class Monkey:
    def __init__(self, a):
        a.out = os.path.abspath(a.out)
        self.a = a
        self.rng = random.Random(a.seed)
        os.makedirs(a.out, exist_ok=True)
        self.probe = os.path.join(a.out, "screen.tsv")
        os.environ["BRANNOC_SCREEN_PROBES"] = self.probe
        os.environ.setdefault("BRANNOC_SCENE_PROBES", os.path.join(a.out, "scene.tsv"))
        self.log = open(os.path.join(a.out, "actions.log"), "a", buffering=1)
        self.proc = None
        self.win = None
        self.geo = (0, 0, 800, 600)
        self.scale = (1.0, 1.0)
        self.origin = (0, 0)
        self.start_no = 0
        self.screens = {}
        self.findings = []
        self.unmapped = False
        self.last_step = None
        self.last_step_time = time.time()
        self.t0 = time.time()
        self.held = False
        self.editing = False
        self.x11 = X11()
        # The demo's probe file beside the program: its things' rectangles.
        self.things = []
        try:
            lines = open(os.path.join(os.path.dirname(os.path.abspath(a.game)), "demo_probes.tsv")).readlines()
        except OSError:
            lines = []
        for line in lines:
            f = line.rstrip("\n").split("\t")
            # The file starts with a header line ("# probe x y ..."), which
            # must not end the reading of the lines after it.
            if line.startswith("#") or len(f) < 5 or f[0].endswith("/open"):
                continue
            try:
                self.things.append((f[0], int(f[1]), int(f[2]), int(f[3]), int(f[4])))
            except ValueError:
                continue
        self.aim_hits = 0
        self.aim_last_start = 0
        if a.aim:
            self.set_up_aim()

    def set_up_aim(self):
        program = os.path.dirname(os.path.abspath(self.a.game))
        switches = {"cheating": "true", "skip_logo": "true"}
        if AIMS[self.a.aim]:
            group = lock_group(os.path.join(program, "data", "logic", "levels", "campaign.xml"))
            if group is None:
                raise SystemExit("--aim %s: the campaign's first chapter has no %s level" % (self.a.aim, LOCK_LEVEL))
            switches["start_group_index"] = group
        set_debug_switches(os.path.join(program, "config", "config.cfg.xml"), switches)
        data = os.environ.get("XDG_DATA_HOME", "")
        self.user_folder = os.path.join(data, "Varnholt", "Brannoc") if os.path.isabs(data) else None
        self.scene = os.environ["BRANNOC_SCENE_PROBES"]

    def read_scene(self):
        """The level's probe file: "editing" and the open lessons' ok
        buttons ("ok", a list of points)."""
        s = {"ok": []}
        try:
            lines = open(self.scene).read().splitlines()
        except OSError:
            return s
        for line in lines:
            f = line.split("\t")
            if f[0] == "ok" and len(f) >= 3:
                s["ok"].append((int(float(f[1])), int(float(f[2]))))
            elif len(f) > 1:
                s[f[0]] = f[1]
        return s

    def on_aim(self, probe, scene=None):
        """True while the aimed screen is on top."""
        want = AIMS.get(self.a.aim or "", "-")
        if want is None:
            if probe.get("screen") != "menu/game":
                return False
            return (scene or self.read_scene()).get("editing") == "1"
        return probe.get("mini_type") == want

    # -- the game -------------------------------------------------------
    def note(self, text):
        self.log.write("%8.2f %s %s\n" % (time.time() - self.t0, self.screen_name(), text))

    def start(self):
        self.start_no += 1
        if self.a.aim and self.user_folder and self.start_no - max(self.aim_last_start, 1) >= 3 \
                and os.path.isdir(self.user_folder):
            # The aimed screen out of reach (a chest opened, the level
            # done): a new player starts at the way in again; the old
            # folder is kept for a look.
            kept = os.path.join(self.a.out, "user-%d" % self.start_no)
            shutil.move(self.user_folder, kept)
            self.aim_last_start = self.start_no
            self.log.write("%8.2f - per-user data folder moved to %s\n" % (time.time() - self.t0, kept))
        self.err_path = os.path.join(self.a.out, "stderr-%d.txt" % self.start_no)
        try:
            os.remove(self.probe)
        except FileNotFoundError:
            pass
        game = os.path.abspath(self.a.game)
        self.proc = subprocess.Popen([game], cwd=os.path.dirname(game),
                                     stdout=open(os.path.join(self.a.out, "stdout-%d.txt" % self.start_no), "w"),
                                     stderr=open(self.err_path, "w"))
        self.note("START %d pid %d" % (self.start_no, self.proc.pid))
        if not self.wait_for_window(1200):
            return False
        self.note("WINDOW %s %s" % (self.win, self.geo))
        return self.win is not None

    def wait_for_window(self, tries):
        """Waits up to tries tenths of a second for the game's window and its
        geometry; False when the game ended first."""
        self.win = None
        for _ in range(tries):
            if self.proc.poll() is not None:
                return False
            ids = sh("xdotool", "search", "--onlyvisible", "--name", "^Brannoc$").stdout.split()
            if ids:
                self.win = ids[-1]
                if self.read_geometry():
                    break
            time.sleep(0.1)
        self.unmapped = False
        self.last_step = None
        self.last_step_time = time.time()
        return True

    def read_geometry(self):
        ids = sh("xdotool", "search", "--onlyvisible", "--name", "^Brannoc$").stdout.split()
        if ids:
            self.win = ids[-1]
        g = sh("xdotool", "getwindowgeometry", "--shell", self.win).stdout
        v = dict(l.split("=", 1) for l in g.split() if "=" in l)
        if "X" not in v:
            return False
        self.geo = (int(v["X"]), int(v["Y"]), int(v["WIDTH"]), int(v["HEIGHT"]))
        self.scale = (1.0, 1.0)
        self.origin = self.geo[:2]
        if self.geo[:2] == (0, 0):
            # Full screen: the game's picture (and the probes' positions)
            # is scaled to the display. The game's own size is 800 x 600,
            # whatever size the server reports for its window while the
            # mode changes.
            d = sh("xdotool", "getdisplaygeometry").stdout.split()
            if len(d) == 2:
                left, top, s = full_screen_picture(int(d[0]), int(d[1]))
                self.scale = (s, s)
                self.origin = (left, top)
                self.geo = (0, 0, int(d[0]), int(d[1]))
        return True

    def keep_log(self):
        # The game's log beside it is replaced at each start: kept per start.
        log = os.path.splitext(os.path.abspath(self.a.game))[0] + ".log"
        try:
            with open(log, "rb") as f, open(os.path.join(self.a.out, "log-%d.txt" % self.start_no), "wb") as out:
                out.write(f.read())
        except OSError:
            pass

    def ended(self):
        self.keep_log()
        code = self.proc.returncode
        err = open(self.err_path, errors="replace").read()
        bad = code != 0 or "Sanitizer" in err or "runtime error" in err
        if bad and code == 1 and only_unloaded_library_leaks(err):
            # Mesa's driver, loaded for the 3D display the options choose by
            # default, keeps a few blocks until it is unloaded before the
            # leak check: not ours, and at every end, so not a finding.
            self.note("END status 1, leaks of an unloaded library only")
            self.proc = None
            return
        self.note("END status %s%s" % (code, " FINDING" if bad else ""))
        if bad:
            self.findings.append("start %d ended with status %s; stderr %s" % (self.start_no, code, self.err_path))
        self.proc = None

    def read_probe(self):
        try:
            lines = open(self.probe).read().splitlines()
        except OSError:
            return {}
        p = {"controls": [], "mini": []}
        for line in lines:
            f = line.split("\t")
            if f[0] == "control" and len(f) >= 7:
                p["controls"].append((f[1], int(float(f[2])), int(float(f[3])), int(float(f[4])),
                                      int(float(f[5])), f[6] == "1"))
            elif f[0] in ("gear", "point", "cell", "drag"):
                p["mini"].append(f)
            elif f[0] == "mini" and len(f) > 1:
                p["mini_type"] = f[1]
            elif len(f) > 1:
                p[f[0]] = f[1]
        return p

    def screen_name(self):
        return getattr(self, "current", "-")

    # -- input ------------------------------------------------------------
    def xdo(self, *args):
        sh("xdotool", *[str(x) for x in args])

    def point(self, margin=0):
        x0, y0, w, h = self.geo
        return (x0 + self.rng.randint(-margin, w - 1 + margin), y0 + self.rng.randint(-margin, h - 1 + margin))

    def abs_(self, x, y):
        return self.origin[0] + int(x * self.scale[0]), self.origin[1] + int(y * self.scale[1])

    def act(self, probe):
        r = self.rng
        controls = [c for c in probe.get("controls", []) if c[5]]
        mini = probe.get("mini", [])
        choices = [
            ("control", 30 if controls else 0), ("click", 25), ("right", 4), ("double", 5), ("middle", 1),
            ("drag", 8), ("wheel", 4), ("key", 22), ("hammer", 3), ("type", 2), ("altf4", 1.2),
            ("close", 0.6), ("minimise", 0.6), ("steal", 0.8),
            ("mini", 25 if mini else 0), ("pause", 2), ("fullscreen", 0.3),
        ]
        scene = self.read_scene() if self.a.aim and probe.get("screen") == "menu/game" else {}
        self.editing = scene.get("editing") == "1"
        there = self.a.aim and self.on_aim(probe, scene)
        if there:
            self.aim_hits += 1
            self.aim_last_start = self.start_no
            if self.a.aim == "editor":
                choices.append(("editor", 60))
            elif self.a.aim == "designer":
                choices.append(("designer", 8))
        if self.a.dive and ("mini_type" in probe or there):
            # Inside a mini-game (or the aimed screen) a diving monkey stays
            # longer: its close button and Escape come less often.
            choices = [(n, w / 5 if n in ("control", "key", "hammer", "altf4", "close") else w)
                       for n, w in choices]
        total = sum(w for _, w in choices)
        pick = r.uniform(0, total)
        for name, w in choices:
            pick -= w
            if pick < 0:
                break
        if self.unmapped and r.random() < 0.5:
            name = "restore"
        elif self.a.dive and r.random() < self.a.dive and self.dive(probe, controls, scene):
            return
        getattr(self, "do_" + name)(probe, controls, mini)

    # The way in, for --dive: on the screens before a level and its
    # mini-games the monkey mostly takes the player's path (a name, Play,
    # the saved game, Next, a level button, a thing of the level the demo's
    # probe file names), so that its careless input reaches the deeper
    # screens too. False where it has no path to take.
    PATH = {
        "menu/main": "menu/main/play",
        "menu/continue-saved-game": "menu/continue-saved-game/load-saved-game",
        "menu/comics": "menu/comics/next",
        "menu/select-game-mode": "campaign",
        "menu/confirm-close-game": "menu/confirm-close-game/cancel",
        "menu/game-pause": "continue",
        "menu/game-break": "continue",
    }

    def dive(self, probe, controls, scene):
        screen = probe.get("screen", "")
        if probe.get("settled") != "1":
            return False
        if self.a.aim and self.aim_dive(probe, controls, scene):
            return True
        if screen == "menu/new-player":
            self.note("dive: a name")
            self.xdo("type", "--delay", 20, "Monkey")
            self.xdo("key", "Return")
            return True
        want = self.PATH.get(screen)
        if screen == "menu/campaign":
            want = "level-button"
        if want:
            found = [c for c in controls if want in c[0]]
            if not found:
                return False
            c = self.rng.choice(found)
            x, y = self.abs_(c[1] + c[3] // 2, c[2] + c[4] // 2)
            self.note("dive: %s at %d,%d" % (c[0], x, y))
            self.xdo("mousemove", x, y, "click", 1)
            return True
        level = os.path.basename(probe.get("level", ""))
        things = [t for t in self.things if level and t[0].startswith(level + "/")]
        if screen == "menu/game" and things and self.rng.random() < 0.5:
            t = self.rng.choice(things)
            x, y = self.abs_(t[1] + t[3] // 2, t[2] + t[4] // 2)
            self.note("dive: %s at %d,%d" % (t[0], x, y))
            self.xdo("mousemove", x, y, "click", 1)
            return True
        return False

    def aim_dive(self, probe, controls, scene):
        """The aimed screen's way in, where it differs from --dive's."""
        screen = probe.get("screen", "")
        mini = AIMS[self.a.aim]
        r = self.rng
        if screen == "menu/campaign" and mini:
            found = [c for c in controls if c[0].endswith(LOCK_BUTTON)]
            if found:
                c = found[0]
                x, y = self.abs_(c[1] + c[3] // 2, c[2] + c[4] // 2)
                self.note("aim: %s at %d,%d" % (c[0], x, y))
                self.xdo("mousemove", x, y, "click", 1)
                return True
        if screen == "menu/game":
            # A lesson's tooltip holds the level's play and its clicks.
            if scene.get("ok") and r.random() < 0.7:
                x, y = self.abs_(*r.choice(scene["ok"]))
                self.note("aim: lesson ok at %d,%d" % (x, y))
                self.xdo("mousemove", x, y, "click", 1)
                return True
            if mini is None:
                if scene.get("editing") == "0" and r.random() < 0.5:
                    self.note("aim: F4")
                    self.xdo("key", "--clearmodifiers", "F4")
                    return True
                return False
            level = os.path.basename(probe.get("level", ""))
            chest = [t for t in self.things if t[0] == "%s/chest_%s" % (LOCK_LEVEL, mini)]
            if level == LOCK_LEVEL and chest:
                t = chest[0]
                x, y = self.abs_(t[1] + r.randint(0, t[3] - 1), t[2] + r.randint(0, t[4] - 1))
                self.note("aim: %s at %d,%d" % (t[0], x, y))
                self.xdo("mousemove", x, y, "click", 1)
                return True
        if self.a.aim == "designer" and probe.get("mini_type") == "gears" and r.random() < 0.1:
            self.note("aim: designer E")
            self.xdo("key", "--clearmodifiers", "e")
            return True
        return False

    def do_designer(self, *_):
        k = self.rng.choice("eeeppgggs")
        self.note("designer %s" % k)
        self.xdo("key", "--clearmodifiers", k)

    # The editor's own input, besides the careless kind: its keys, the
    # panel's parts, drags from the places' markers and right presses.
    EDITOR_KEYS = list("dtmsecvzxzz=-") + ["Delete", "Delete", "F5", "F6", "F7", "shift+F5"]

    def do_editor(self, probe, controls, mini):
        r = self.rng
        what = r.choice(("key", "key", "panel", "panel", "marker", "marker", "right", "type"))
        if what == "key":
            k = r.choice(self.EDITOR_KEYS)
            n = r.choice((1, 1, 1, 4))
            self.note("editor key %s x%d" % (k, n))
            self.xdo("key", "--clearmodifiers", "--delay", 20, *([k] * n))
        elif what == "panel":
            name, x, y, w, h = r.choice(PANEL_PARTS)
            left = 0 if r.random() < 0.3 else 800 - PANEL_WIDTH
            x, y = self.abs_(left + x + r.randint(0, w - 1), y + r.randint(0, h - 1))
            n = r.choice((1, 1, 2))
            self.note("editor panel %s at %d,%d x%d" % (name, x, y, n))
            self.xdo("mousemove", x, y, "click", "--repeat", n, "--delay", 60, 1)
            if name in ("parent-id", "coord_x", "coord_y", "level", "key-curr", "lighting_image") \
                    and r.random() < 0.6:
                text = r.choice(("0", "-1", "99999", "99999999999", "-3e38", "12", "", "abc", "1e9", "..", "/",
                                 "shadow_round", "%s" % r.randint(-500, 1500)))
                self.note("editor type %r" % text)
                self.xdo("key", "--clearmodifiers", "ctrl+a", "BackSpace")
                if text:
                    self.xdo("type", "--delay", 10, text)
                self.xdo("key", r.choice(("Return", "Tab", "Escape")))
        elif what == "marker":
            level = os.path.basename(probe.get("level", "") or "")
            marks = [t for t in self.things if t[0].startswith("editor/")]
            mine = [t for t in marks if level and t[0].startswith("editor/%s/" % level)]
            if mine or marks:
                t = r.choice(mine or marks)
                x1, y1 = self.abs_(t[1] + t[3] // 2, t[2] + t[4] // 2)
            else:
                x1, y1 = self.point()
            x2, y2 = self.point(margin=60 if r.random() < 0.2 else 0)
            self.note("editor drag %d,%d -> %d,%d" % (x1, y1, x2, y2))
            self.drag_path(x1, y1, x2, y2, 1)
        elif what == "right":
            x, y = self.point()
            self.note("editor right drag at %d,%d" % (x, y))
            self.drag_path(x, y, x + r.randint(-80, 80), y + r.randint(-80, 80), 3)
        else:
            self.do_type()

    def do_control(self, probe, controls, mini):
        c = self.rng.choice(controls)
        x, y = self.abs_(c[1] + self.rng.randint(0, max(0, c[3] - 1)), c[2] + self.rng.randint(0, max(0, c[4] - 1)))
        self.note("control %s at %d,%d" % (c[0], x, y))
        self.xdo("mousemove", x, y, "click", 1)

    def do_click(self, *_):
        x, y = self.point()
        self.note("click %d,%d" % (x, y))
        self.xdo("mousemove", x, y, "click", 1)

    def do_right(self, *_):
        x, y = self.point()
        self.note("right %d,%d" % (x, y))
        self.xdo("mousemove", x, y, "click", 3)

    def do_middle(self, *_):
        x, y = self.point()
        self.note("middle %d,%d" % (x, y))
        self.xdo("mousemove", x, y, "click", 2)

    def do_double(self, probe, controls, mini):
        if controls and self.rng.random() < 0.5:
            c = self.rng.choice(controls)
            x, y = self.abs_(c[1] + c[3] // 2, c[2] + c[4] // 2)
        else:
            x, y = self.point()
        self.note("double %d,%d" % (x, y))
        self.xdo("mousemove", x, y, "click", "--repeat", 2, "--delay", 40, 1)

    def drag_path(self, x1, y1, x2, y2, button=1, steal=False):
        self.xdo("mousemove", x1, y1, "mousedown", button)
        n = self.rng.randint(1, 6)
        for i in range(1, n + 1):
            self.xdo("mousemove", x1 + (x2 - x1) * i // n, y1 + (y2 - y1) * i // n)
            if steal and i == n // 2 + 1:
                self.x11.steal_focus(self.rng.randint(50, 800))
        if self.rng.random() < 0.9 or steal:
            self.xdo("mouseup", button)

    def do_drag(self, *_):
        x1, y1 = self.point()
        x2, y2 = self.point(margin=150 if self.rng.random() < 0.3 else 0)
        b = 1 if self.rng.random() < 0.85 else 3
        self.note("drag %d,%d -> %d,%d button %d" % (x1, y1, x2, y2, b))
        self.drag_path(x1, y1, x2, y2, b)

    def do_wheel(self, *_):
        x, y = self.point()
        b = self.rng.choice((4, 5))
        n = self.rng.randint(1, 8)
        self.note("wheel %d x%d at %d,%d" % (b, n, x, y))
        self.xdo("mousemove", x, y, "click", "--repeat", n, "--delay", 10, b)

    KEYS = ["Escape"] * 6 + ["Return"] * 6 + ["space"] * 5 + ["Tab"] * 2 + ["BackSpace", "Delete", "Home", "End"] + \
        ["Left", "Right", "Up", "Down"] * 2 + ["F%d" % i for i in range(1, 13)] + \
        ["alt+Return", "shift+Tab", "ctrl+a", "ctrl+v", "KP_Enter", "Prior", "Next"]

    def key_choice(self):
        r = self.rng.random()
        if r < 0.2:
            letters = "abcdefghijklmnopqrstuvwyz0123456789"
            if self.a.cheat:
                letters += "cccxc"
            elif self.a.aim and not self.editing:
                letters = letters.replace("c", "")
            return self.rng.choice(letters)
        k = self.rng.choice(self.KEYS)
        # With the developer keys on, F10 freezes the game's steps (the step
        # mode) and F2 and F8 open message boxes: developer tools, not play.
        if self.a.cheat and k in ("F2", "F8", "F10"):
            k = "F1"
        if k == "alt+Return" and self.rng.random() < 0.8:
            k = "Return"
        return k

    def do_key(self, *_):
        k = self.key_choice()
        self.note("key %s" % k)
        self.xdo("key", "--clearmodifiers", k)
        if k == "alt+Return":
            time.sleep(0.5)
            self.read_geometry()

    def do_hammer(self, *_):
        k = self.rng.choice(["Escape", "Return", "space", "Escape Return", "Return space"])
        n = self.rng.randint(4, 20)
        self.note("hammer %s x%d" % (k, n))
        self.xdo("key", "--delay", self.rng.choice((1, 10, 40)), *(k.split() * n))

    def do_type(self, *_):
        text = "".join(self.rng.choice("abcdefghijklmnopqrstuvwxyz ABCXYZ0123456789_-.,!?'\"<>&") for _ in
                       range(self.rng.randint(1, 40)))
        if self.a.aim and not self.a.cheat and not self.editing:
            # C and X would complete or fail the level on the way in.
            text = text.translate({ord(ch): None for ch in "cCxX"})
        self.note("type %r" % text)
        self.xdo("type", "--delay", 5, text)

    def do_altf4(self, *_):
        self.note("alt+F4")
        self.xdo("key", "--clearmodifiers", "alt+F4")

    def do_close(self, *_):
        self.note("close request")
        self.x11.close(self.win)

    def do_minimise(self, *_):
        self.note("unmap")
        self.xdo("windowunmap", self.win)
        self.unmapped = True

    def do_restore(self, *_):
        self.note("map")
        self.xdo("windowmap", self.win)
        self.xdo("windowfocus", self.win)
        self.unmapped = False

    def do_steal(self, probe, controls, mini):
        if self.rng.random() < 0.5:
            x1, y1 = self.point()
            x2, y2 = self.point()
            self.note("steal focus during drag %d,%d -> %d,%d" % (x1, y1, x2, y2))
            self.drag_path(x1, y1, x2, y2, 1, steal=True)
        else:
            self.note("steal focus")
            self.x11.steal_focus(self.rng.randint(50, 1500))
        # Xvfb has no window manager to give the focus back on a click, and
        # the game rests while it has no focus: the monkey does what a
        # player's click would.
        self.xdo("windowfocus", self.win)

    def do_pause(self, *_):
        t = self.rng.uniform(0.2, 2.5)
        self.note("pause %.1f" % t)
        time.sleep(t)

    def do_fullscreen(self, *_):
        self.note("alt+Return")
        self.xdo("key", "--clearmodifiers", "alt+Return")
        time.sleep(0.5)
        self.read_geometry()

    def do_mini(self, probe, controls, mini):
        f = self.rng.choice(mini)
        r = self.rng
        if f[0] == "gear":
            points = [m for m in mini if m[0] == "point"]
            x1, y1 = self.abs_(int(float(f[2])), int(float(f[3])))
            if points and r.random() < 0.8:
                p = r.choice(points)
                x2, y2 = self.abs_(int(float(p[2])), int(float(p[3])))
            else:
                x2, y2 = self.point(margin=100)
            self.note("gear drag %d,%d -> %d,%d" % (x1, y1, x2, y2))
            self.drag_path(x1, y1, x2, y2, 1, steal=r.random() < 0.05)
        elif f[0] == "cell":
            x, y = self.abs_(int(float(f[5])), int(float(f[6])))
            n = r.choice((1, 1, 2, 3))
            self.note("cell click %d,%d x%d" % (x, y, n))
            self.xdo("mousemove", x, y, "click", "--repeat", n, "--delay", r.choice((5, 60)), r.choice((1, 1, 3)))
        elif f[0] == "drag":
            x1, y1 = self.abs_(int(float(f[1])), int(float(f[2])))
            x2, y2 = self.abs_(int(float(f[3])), int(float(f[4])))
            if r.random() < 0.3:
                x2, y2 = self.point(margin=100)
            self.note("probe drag %d,%d -> %d,%d" % (x1, y1, x2, y2))
            self.drag_path(x1, y1, x2, y2, 1, steal=r.random() < 0.05)
        else:
            self.do_click()

    # -- watch ------------------------------------------------------------
    def check_hang(self, probe):
        step = probe.get("step")
        now = time.time()
        if step != self.last_step or self.unmapped:
            self.last_step = step
            self.last_step_time = now
            return False
        if now - self.last_step_time < self.a.hang:
            return False
        pid = self.proc.pid
        shot = os.path.join(self.a.out, "hang-%d.png" % self.start_no)
        sh("import", "-window", "root", shot)
        try:
            stat = open("/proc/%d/stat" % pid).read().split()
            cpu = "utime %s stime %s state %s" % (stat[13], stat[14], stat[2])
        except OSError:
            cpu = "?"
        stack = sh("gdb", "-p", str(pid), "-batch", "-ex", "thread apply all bt 30", timeout=120).stdout \
            if os.path.exists("/usr/bin/gdb") else ""
        open(os.path.join(self.a.out, "hang-%d.txt" % self.start_no), "w").write(cpu + "\n" + stack)
        self.findings.append("start %d: no update step for %d s on %s (%s); %s" %
                             (self.start_no, self.a.hang, self.current, cpu, shot))
        self.note("HANG FINDING %s" % cpu)
        self.proc.kill()
        self.proc.wait()
        self.keep_log()
        self.proc = None
        return True

    def close_as_player(self, tries):
        """Restores the window and asks the game to close as a player would
        (Escape, Alt+F4, Return), up to tries times, each given two seconds
        to end."""
        self.xdo("windowmap", self.win)
        self.xdo("windowfocus", self.win)
        for _ in range(tries):
            if self.proc.poll() is not None:
                return
            self.xdo("key", "--clearmodifiers", "Escape")
            time.sleep(0.3)
            self.xdo("key", "--clearmodifiers", "alt+F4")
            time.sleep(0.8)
            self.xdo("key", "Return")
            deadline = time.monotonic() + 2
            while self.proc.poll() is None and time.monotonic() < deadline:
                time.sleep(0.1)

    def run(self):
        end = self.t0 + self.a.seconds
        while time.time() < end:
            if self.proc is None:
                if not self.start():
                    if self.proc.poll() is not None:
                        self.ended()
                        continue
                    self.findings.append("start %d: no window" % self.start_no)
                    self.proc.kill()
                    self.proc.wait()
                    self.proc = None
                    continue
            if self.proc.poll() is not None:
                self.ended()
                continue
            probe = self.read_probe()
            self.current = probe.get("screen", "-")
            if "mini_type" in probe:
                self.current += ":" + probe["mini_type"]
            if self.editing:
                self.current += ":editing"
            self.screens[self.current] = self.screens.get(self.current, 0) + 1
            if self.check_hang(probe):
                continue
            try:
                self.act(probe)
            except subprocess.TimeoutExpired:
                pass
            time.sleep(self.rng.choice((0, 0.02, 0.05, 0.1, 0.3)))
        if self.proc is not None:
            # The round's end: a game that stays after asking is ended.
            self.close_as_player(6)
            if self.proc.poll() is None:
                self.note("round over: game left running, terminated")
                self.proc.send_signal(signal.SIGTERM)
                try:
                    self.proc.wait(30)
                except subprocess.TimeoutExpired:
                    self.proc.kill()
                    self.proc.wait()
                self.proc = None
            else:
                self.ended()
        with open(os.path.join(self.a.out, "summary.txt"), "w") as s:
            s.write("seed %d, %d s, %d starts\n" % (self.a.seed, self.a.seconds, self.start_no))
            if self.a.aim:
                s.write("aim %s: on it for %d of the monkey's steps\n" % (self.a.aim, self.aim_hits))
            for k, v in sorted(self.screens.items(), key=lambda kv: -kv[1]):
                s.write("screen %s %d\n" % (k, v))
            for f in self.findings:
                s.write("FINDING %s\n" % f)
        print(open(os.path.join(self.a.out, "summary.txt")).read())


def run(monkey):
    try:
        monkey.run()
    finally:
        # A monkey that fails leaves no game behind.
        if monkey.proc is not None and monkey.proc.poll() is None:
            monkey.proc.kill()
            monkey.proc.wait()


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--game", required=True)
    p.add_argument("--seed", type=int, required=True)
    p.add_argument("--seconds", type=float, default=180)
    p.add_argument("--out", required=True)
    p.add_argument("--cheat", action="store_true")
    p.add_argument("--hang", type=float, default=40)
    p.add_argument("--dive", type=float, default=None,
                   help="how often (0-1) the monkey takes the player's way in on a screen that has one "
                        "(0, or 0.6 with --aim)")
    p.add_argument("--aim", choices=sorted(AIMS),
                   help="the deep screen to reach and play on purpose")
    a = p.parse_args()
    if a.dive is None:
        a.dive = 0.6 if a.aim else 0
    run(Monkey(a))


if __name__ == "__main__":
    sys.exit(main())
