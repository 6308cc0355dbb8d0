#!/usr/bin/env python3
"""Plays the demo game round and round for a long session, the way a player
spends an evening: a level opened, some of its objects found, the hint, the
level editor, a mini-game from the four-lock level, the map, the options and
their credits, Best results, and the game left idle in a level and in the
main menu. With tools/soak_sample.py beside it, it shows whether anything
keeps growing from one round to the next.

Not a test and not run by CI. It drives a game the caller laid out (a copy
of the run folder) on an X display the caller started, with fresh per-user
folders in the environment:

    Xvfb :91 -screen 0 1024x768x24 -fp built-ins -nolisten tcp &
    DISPLAY=:91 XDG_DATA_HOME=/tmp/s/data XDG_CONFIG_HOME=/tmp/s/config \
      XDG_RUNTIME_DIR=/tmp/s/run SDL_AUDIODRIVER=dummy \
      tools/soak_play.py --game /tmp/s/program/brannoc --out /tmp/s/play \
                         --seconds 3600 [--cpus 4,5] [--idle-level 60] [--idle-menu 60]

It writes the developer switches it needs into the copy's
"config/config.cfg.xml" ("debug/@cheating" for the editor's F4, and
"@start_group_index" at the four-lock level's group, so the new player's
map starts there), starts the game once (pinned with taskset to --cpus),
names a new player and then plays rounds until --seconds have passed. No
level is ever completed (the last object of each is left), so every round
finds the same map and plays the same screens: a round's figures compare
with the one before. Every third round idles --idle-level seconds in a
level, every fourth --idle-menu seconds in the main menu.

The game reports its screen in the probe files (BRANNOC_SCREEN_PROBES and
BRANNOC_SCENE_PROBES, set here into --out); each step waits for the
screen it needs and fails the round's step after --wait seconds. The
rounds' start and end times go to <out>/rounds.tsv, to line up with the
sampler's figures. At the end the game is closed as a player would (Alt+F4,
Return) and its exit status printed.
"""
import argparse
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import monkey  # noqa: E402  (the four-lock group and the switches' writer)


class Stuck(Exception):
    pass


class Player:
    def __init__(self, a):
        self.a = a
        os.makedirs(a.out, exist_ok=True)
        self.screen_file = os.path.join(a.out, "screen.tsv")
        self.scene_file = os.path.join(a.out, "scene.tsv")
        os.environ["BRANNOC_SCREEN_PROBES"] = self.screen_file
        os.environ["BRANNOC_SCENE_PROBES"] = self.scene_file
        self.log = open(os.path.join(a.out, "play.log"), "a", buffering=1)
        self.rounds = open(os.path.join(a.out, "rounds.tsv"), "a", buffering=1)
        self.t0 = time.time()
        self.proc = None
        self.win = None
        self.level_turn = 0
        self.chest_turn = 0
        self.xdo = subprocess.Popen(["xdotool", "-"], stdin=subprocess.PIPE, text=True)

    def note(self, text):
        self.log.write("%8.1f %s\n" % (time.time() - self.t0, text))

    # -- the probes -------------------------------------------------------
    @staticmethod
    def read(path):
        d = {"control": [], "click": [], "ok": [], "parts": []}
        try:
            lines = open(path).read().splitlines()
        except OSError:
            return d
        for line in lines:
            f = line.split("\t")
            if f[0] == "control" and len(f) >= 7:
                d["control"].append((f[1], float(f[2]), float(f[3]), float(f[4]), float(f[5]), f[6] == "1"))
            elif f[0] in ("click", "ok"):
                d[f[0]].append(f[1:])
            elif f[0] in ("gear", "point", "cell", "drag"):
                d["parts"].append(f)
            elif len(f) > 1:
                d[f[0]] = f[1]
        return d

    def screen(self):
        return self.read(self.screen_file)

    def scene(self):
        return self.read(self.scene_file)

    # -- input --------------------------------------------------------------
    def send(self, *commands):
        self.xdo.stdin.write("\n".join(commands) + "\n")
        self.xdo.stdin.flush()

    def click(self, x, y, button=1):
        self.send("mousemove --window %s %d %d" % (self.win, int(x), int(y)), "click %d" % button)
        time.sleep(0.15)
        self.send("mousemove --window %s 795 595" % self.win)

    def drag(self, x1, y1, x2, y2):
        self.send("mousemove --window %s %d %d" % (self.win, x1, y1), "mousedown 1")
        for i in range(1, 5):
            time.sleep(0.05)
            self.send("mousemove --window %s %d %d" % (self.win, x1 + (x2 - x1) * i // 4, y1 + (y2 - y1) * i // 4))
        self.send("mouseup 1")

    def key(self, k):
        self.send("key --clearmodifiers %s" % k)

    def press(self, s, name):
        """Clicks the first enabled control whose name holds name."""
        for c in s["control"]:
            if name in c[0] and c[5]:
                self.click(c[1] + c[3] / 2, c[2] + c[4] / 2)
                self.note("control %s" % c[0])
                return True
        return False

    # -- the way through ------------------------------------------------------
    def alive(self):
        if self.proc.poll() is not None:
            raise SystemExit("the game ended with status %s" % self.proc.returncode)

    def common(self, s):
        """The screens that come between others: answered the same way
        whatever the round wants. True when it acted."""
        name = s.get("screen", "")
        if s.get("settled") != "1":
            return False
        if self.press(s, "menu/tutor/tooltip/ok"):
            return True
        if name == "menu/new-player":
            self.send("type --delay 60 Ann", "key Return")
            return True
        if name == "menu/continue-saved-game":
            return self.press(s, "load-saved-game")
        if name == "menu/comics":
            return self.press(s, "comics/next")
        if name == "menu/LevelCompleteScreen":
            return self.press(s, "continue")
        if name == "menu/game-pause":
            # The pause screen has no button: a key or a click ends it.
            self.key("space")
            return True
        if name == "menu/confirm-close-game":
            return self.press(s, "cancel")
        return False

    def until(self, what, done, act=None):
        """Reads the probes until done(screen) holds; meanwhile answers the
        common screens and otherwise calls act(screen)."""
        start = time.time()
        while time.time() - start < self.a.wait:
            self.alive()
            s = self.screen()
            if done(s):
                return s
            if not self.common(s) and act and s.get("settled") == "1":
                act(s)
            time.sleep(0.7)
        subprocess.run(["import", "-window", "root", os.path.join(self.a.out, "stuck-%d.png" % int(time.time()))])
        raise Stuck("%s: still on %s after %d s" % (what, self.screen().get("screen"), self.a.wait))

    @staticmethod
    def on(name):
        return lambda s: s.get("screen") == name and s.get("settled") == "1"

    def in_level(self, s):
        if not (s.get("screen") == "menu/game" and s.get("settled") == "1" and "level" in s):
            return False
        sc = self.scene()
        return sc.get("screen") == "menu/game" and "left" in sc and not sc["ok"]

    def step_out(self, s, n):
        """One step off options or credits, out of a mini-game, the editor or
        a level (to the map); False on any other screen."""
        if n in ("menu/options-screen", "menu/credits"):
            self.press(s, "/ok")
        elif "mini" in s:
            self.press(s, "close_dyn_obj")
        elif n == "menu/game":
            if self.scene().get("editing") == "1":
                self.key("F4")
            else:
                self.press(s, "interface/campaign")
        else:
            return False
        return True

    def to_main(self):
        def back(s):
            n = s.get("screen", "")
            if n == "menu/campaign":
                self.press(s, "campaign/back")
            elif n == "menu/game-break":
                self.press(s, "game-break/exit")
            elif n == "menu/best-results":
                self.press(s, "cancel")
            else:
                self.step_out(s, n)
        return self.until("the main menu", self.on("menu/main"), back)

    def to_map(self):
        def go(s):
            n = s.get("screen", "")
            if n == "menu/main":
                self.press(s, "main/play")
            elif self.step_out(s, n):
                pass
            elif n == "menu/game-break":
                self.press(s, "continue")
        return self.until("the map", self.on("menu/campaign"), go)

    def open_level(self, which):
        s = self.to_map()
        buttons = [c for c in s["control"] if "level-button" in c[0] and c[5]]
        if which == "lock":
            buttons = [c for c in buttons if c[0].endswith(monkey.LOCK_BUTTON)]
        else:
            buttons = [c for c in buttons if not c[0].endswith(monkey.LOCK_BUTTON)] or buttons
        if not buttons:
            raise Stuck("no level button on the map")
        c = buttons[self.level_turn % len(buttons)] if which != "lock" else buttons[0]
        self.level_turn += which != "lock"
        # The level's probe file is written once its scene draws: the one
        # of the level before must not count.
        try:
            os.remove(self.scene_file)
        except FileNotFoundError:
            pass
        self.click(c[1] + c[3] / 2, c[2] + c[4] / 2)
        self.note("level %s" % c[0])
        return self.until("the level", self.in_level)

    def find_some(self, s):
        """Clicks the objects the hint would point at, leaving the last one
        of the level unfound."""
        found = 0
        for _ in range(12):
            self.alive()
            self.common(self.screen())
            sc = self.scene()
            if sc["ok"]:
                self.click(float(sc["ok"][0][0]), float(sc["ok"][0][1]))
            elif int(sc.get("left", "0") or 0) <= 1:
                break
            elif sc["click"]:
                x, y, name = sc["click"][0][:3]
                self.note("find %s" % name)
                self.click(float(x), float(y))
                found += 1
            time.sleep(1.2)
        if not found:
            self.note("found nothing: left %s, click %s" % (sc.get("left"), sc["click"]))

    def play_level(self, rnd):
        s = self.open_level("plain")
        self.find_some(s)
        self.press(self.screen(), "interface/tip")
        time.sleep(2)
        self.until("the level after the hint", self.in_level)
        # The editor: into it, its modes and the dock, a place selected, out.
        self.key("F4")
        self.until("the editor", lambda s: self.scene().get("editing") == "1")
        for k in ("d", "t", "m", "F5", "F5"):
            self.key(k)
            time.sleep(0.4)
        for x, y in ((200, 300), (400, 250), (300, 450)):
            self.click(x, y)
            time.sleep(0.3)
        self.key("F4")
        self.until("the level after the editor", lambda s: self.in_level(s) and self.scene().get("editing") == "0")
        if rnd % 3 == 2:
            self.note("idle in the level %d s" % self.a.idle_level)
            time.sleep(self.a.idle_level)
            self.until("the level after idling", self.in_level)

    def play_mini(self):
        s = self.open_level("lock")
        chests = ["chest_pipe", "chest_puzzle", "chest_wobbin", "chest_gears"]
        chest = chests[self.chest_turn % len(chests)]
        self.chest_turn += 1
        box = {"chest_pipe": (250, 400), "chest_puzzle": (430, 400), "chest_wobbin": (610, 400),
               "chest_gears": (70, 400)}[chest]

        def open_chest(s):
            if s.get("screen") == "menu/game" and not self.scene()["ok"]:
                self.click(box[0] + 48, box[1] + 36)
        s = self.until("the mini-game " + chest, lambda s: "mini" in s and s.get("settled") == "1", open_chest)
        self.note("mini-game %s" % s["mini"])
        end = time.time() + 20
        while time.time() < end:
            self.alive()
            s = self.screen()
            if "mini" not in s:
                break
            self.common(s)
            for f in s["parts"][:3]:
                if f[0] == "cell":
                    self.click(float(f[5]), float(f[6]))
                elif f[0] == "drag":
                    # Beside the piece's place, not on it: a solved game
                    # would open its chest for good.
                    self.drag(int(float(f[1])), int(float(f[2])), int(float(f[3])) + 90, int(float(f[4])) + 70)
                elif f[0] == "gear":
                    points = [p for p in s["parts"] if p[0] == "point"]
                    if points:
                        self.drag(int(float(f[2])), int(float(f[3])), int(float(points[0][2])),
                                  int(float(points[0][3])))
                time.sleep(0.5)
            time.sleep(1)

    def menus(self, rnd):
        s = self.to_main()
        self.press(s, "main/options")
        s = self.until("the options", self.on("menu/options-screen"))
        self.press(s, "credits")
        s = self.until("the credits", self.on("menu/credits"))
        self.press(s, "credits/ok")
        s = self.until("the options again", self.on("menu/options-screen"))
        self.press(s, "options-screen/ok")
        s = self.until("the main menu after the options", self.on("menu/main"))
        self.press(s, "main/results")
        s = self.until("Best results", self.on("menu/best-results"))
        time.sleep(1)
        self.press(s, "cancel")
        self.until("the main menu after Best results", self.on("menu/main"))
        if rnd % 4 == 3:
            self.note("idle in the main menu %d s" % self.a.idle_menu)
            time.sleep(self.a.idle_menu)

    # -- the session -----------------------------------------------------------
    def start(self):
        program = os.path.dirname(os.path.abspath(self.a.game))
        group = monkey.lock_group(os.path.join(program, "data", "logic", "levels", "campaign.xml"))
        if group is None:
            raise SystemExit("the campaign's first chapter has no four-lock level")
        monkey.set_debug_switches(os.path.join(program, "config", "config.cfg.xml"),
                                  {"cheating": "true", "start_group_index": group})
        command = [os.path.abspath(self.a.game)]
        if self.a.cpus:
            command = ["taskset", "-c", self.a.cpus] + command
        self.proc = subprocess.Popen(command, cwd=program,
                                     stdout=open(os.path.join(self.a.out, "stdout.txt"), "w"),
                                     stderr=open(os.path.join(self.a.out, "stderr.txt"), "w"))
        for _ in range(600):
            self.alive()
            ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Brannoc$"],
                                 capture_output=True, text=True).stdout.split()
            if ids:
                self.win = ids[-1]
                break
            time.sleep(0.1)
        if not self.win:
            raise SystemExit("no window")
        self.note("started pid %d window %s" % (self.proc.pid, self.win))

        def skip_logos(s):
            if "logo" in s or not s.get("screen"):
                self.key("space")
        self.until("the main menu at the start", self.on("menu/main"), skip_logos)

    def run(self):
        self.start()
        rnd = 0
        stuck = 0
        while time.time() - self.t0 < self.a.seconds:
            began = time.time()
            try:
                self.play_level(rnd)
                self.play_mini()
                self.menus(rnd)
                stuck = 0
            except Stuck as e:
                self.note("STUCK %s" % e)
                stuck += 1
                if stuck >= 3:
                    raise SystemExit("stuck three rounds in a row: %s" % e)
                self.key("Escape")
            self.rounds.write("%d\t%.1f\t%.1f\t%s\n" % (rnd, began, time.time(), "ok" if not stuck else "stuck"))
            self.note("round %d over in %.0f s" % (rnd, time.time() - began))
            rnd += 1
        self.to_main()
        for _ in range(10):
            if self.proc.poll() is not None:
                break
            self.key("alt+F4")
            time.sleep(2)
            self.key("Return")
            time.sleep(3)
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(30)
        print("rounds %d, the game ended with status %s" % (rnd, self.proc.returncode))
        return 0 if self.proc.returncode == 0 else 1


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--game", required=True)
    p.add_argument("--out", required=True)
    p.add_argument("--seconds", type=float, default=3600)
    p.add_argument("--cpus", default="")
    p.add_argument("--idle-level", type=float, default=60)
    p.add_argument("--idle-menu", type=float, default=60)
    p.add_argument("--wait", type=float, default=60)
    a = p.parse_args()
    player = Player(a)
    try:
        return player.run()
    finally:
        if player.proc is not None and player.proc.poll() is None:
            player.proc.kill()
            player.proc.wait()


if __name__ == "__main__":
    sys.exit(main())
