#!/usr/bin/env python3
"""Writes the seeds of the level objects fuzz target.

    tools/make_level_objects_seeds.py tests/fuzz/seeds/level_objects

Each seed is a run of shared-object records of level objects, as a saved
game holds them (without the stream header): a locked box saved during its
unlock, a cup inside a cupboard with its separate window, a clock saved
while playing that has left a feather, and a candlestick waiting for its
candle.
"""
import os
import struct
import sys

NS = "class nelvo::brannoc::logic::"


class Stream:
    def __init__(self):
        self.data = bytearray()
        self.ids = {}
        self.next_tag = 2

    def tag(self):
        tag = self.next_tag
        self.next_tag += 1
        return tag

    def pack(self, fmt, *values):
        self.data += struct.pack("<" + fmt, *values)
        return self

    def u8(self, v):
        return self.pack("B", v)

    def u32(self, v):
        return self.pack("I", v)

    def i32(self, v):
        return self.pack("i", v)

    def f32(self, v):
        return self.pack("f", v)

    def text(self, value):
        raw = value.encode("latin-1")
        self.u32(len(raw))
        self.data += raw
        return self

    def factory(self, name):
        if name in self.ids:
            return self.u32(self.ids[name])
        self.ids[name] = len(self.ids) + 1
        return self.u32(0).text(name)

    def shared(self, kind, body):
        """A new shared object: its record, then its count block."""
        self.u32(self.tag()).factory(NS + kind)
        at = len(self.data)
        self.u32(0)
        start = len(self.data)
        body(self)
        self.data[at:at + 4] = struct.pack("<I", len(self.data) - start)
        return self.u32(self.tag()).factory("long").u32(4).u32(0)

    def null(self):
        return self.u32(0).u32(0)

    def drawing_params(self):
        self.u8(5)
        for v in (0, 0, 0, 0, 0, 0, 1):
            self.f32(v)
        self.u8(0).i32(0).i32(0).i32(0)
        for v in (-64, -64, 64, -64, 64, 64, -64, 64):
            self.f32(v)
        return self.f32(128).f32(128).f32(0.5).f32(0.5).u8(0).u8(0)

    def key(self, x, y, level=0, visible=1):
        self.u8(1).u32(0).i32(0).f32(x).f32(y).i32(level).u8(visible)
        self.drawing_params().drawing_params()
        return self.text("")

    def material(self, name, x, y, parent=None, placements=()):
        self.u8(0)  # the Obj part
        self.u8(0).text(name).text("").u32(0).u32(0).key(x, y).u8(0)
        if parent is None:
            self.null()
        else:
            parent(self)
        self.u32(len(placements))
        for px, py in placements:
            self.key(px, py)
        return self


def dynamic(s, name, states, current=0, locked=0, key="", mini=("", ""),
            flags=(0, 1, 1, 0)):
    def body(b):
        b.material(name, 1, 2)
        b.u8(1).text(name).u32(len(states))
        for presentation, x, y, window in states:
            b.u8(0).text(presentation).key(x, y).u8(window)
        b.u32(current).u8(locked).text(key).text(mini[0]).text(mini[1])
        for flag in flags:
            b.u8(flag)
    return s.shared("DynamicObj", body)


def static(s, name, x, y, parent=None, placements=()):
    return s.shared("StaticObj", lambda b: b.material(name, x, y, parent, placements).u8(0))


def box():
    s = Stream()
    dynamic(s, "box", [("closed.png", 100, 100, 0), ("open.png", 100, 90, 0)],
            locked=0, key="key_small", flags=(0, 0, 1, 1))
    return s


def cupboard():
    s = Stream()
    states = [("cupboard_closed.png", 100, 100, 0), ("cupboard_open.png", 400, 300, 1)]
    static(s, "cup_a", 100, 100,
           parent=lambda b: dynamic(b, "cupboard", states, mini=("pipe", "pipe_3"), locked=1),
           placements=[(100, 100), (420, 300)])
    # The cupboard again: its two tags alone.
    s.u32(3).u32(4)
    return s


def clock():
    s = Stream()

    def body(b):
        b.material("clock", 100, 100)
        b.u8(0).text("")
        b.u8(0).u32(2)
        for presentation, animation, new in (("clock_0.png", "clock_anim.png", "feather"),
                                             ("clock_1.png", "clock_chime.png", "")):
            b.u8(0).text(presentation).text(animation).f32(2).text(new).f32(10).f32(5).u32(1)
        b.i32(0).u32(2)
        static(b, "feather", 110, 105)
        b.u32(1)
        b.null().u32(0)
        b.u8(1).f32(1.5).u32(1)
    return s.shared("AnimatedObj", body)


def candlestick():
    s = Stream()

    def body(b):
        b.material("candlestick", 100, 100)
        b.u8(0).u32(1).text("candle").text("candlestick_lit.png").text("candlestick.png")
    return s.shared("CompoundObj", body)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "tests/fuzz/seeds/level_objects"
    os.makedirs(folder, exist_ok=True)
    for name, make in (("box", box), ("cupboard", cupboard), ("clock", clock),
                       ("candlestick", candlestick)):
        with open(os.path.join(folder, name + ".dat"), "wb") as out:
            out.write(make().data)


if __name__ == "__main__":
    main()
