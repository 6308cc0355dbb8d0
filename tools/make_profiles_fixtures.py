#!/usr/bin/env python3
"""Writes the small profiles files of tests/data/profiles/.

    tools/make_profiles_fixtures.py tests/data/profiles

Each file is an object stream as the profiles list writes it: the header,
the word 0, the profile count and one shared-object record per profile.
Profiles hold one test property ("class testing_support::TestProperty",
a u32 body) under the key "p", so the files do not depend on the campaign
progress record. Some files are damaged on purpose; the profiles test says
what each one loads.
"""
import os
import struct
import sys

PROFILE = "class nelvo::brannoc::core::Profile"
PROPERTY = "class testing_support::TestProperty"


class Stream:
    def __init__(self):
        self.data = bytearray()
        self.ids = {}

    def u32(self, value):
        self.data += struct.pack("<I", value)
        return self

    def text(self, value):
        raw = value.encode("latin-1")
        self.u32(len(raw))
        self.data += raw
        return self

    def header(self):
        self.data += b"nelvo::io::Stream"
        return self.u32(2)

    def factory(self, name):
        if name in self.ids:
            return self.u32(self.ids[name])
        self.ids[name] = len(self.ids) + 1
        return self.u32(0).text(name)

    def obj(self, key, name, body):
        self.u32(key).factory(name)
        at = len(self.data)
        self.u32(0)
        start = len(self.data)
        body(self)
        self.data[at:at + 4] = struct.pack("<I", len(self.data) - start)
        return self

    def count(self, key):
        return self.u32(key).factory("long").u32(4).u32(0)

    def profile(self, tag, name, value):
        def body(s):
            s.u32(0).text(name).u32(1).text("p")
            s.obj(tag + 1, PROPERTY, lambda b: b.u32(value)).count(tag + 2)
        return self.obj(tag, PROFILE, body).count(tag + 3)


def listing(names, count=None, escape=False, null_after=None):
    s = Stream().header().u32(0)
    n = len(names) + (1 if null_after is not None else 0)
    if escape:
        s.u32(0xFFFFFFFE).u32(n if count is None else count)
    else:
        s.u32(n if count is None else count)
    tag = 2
    for i, name in enumerate(names):
        s.profile(tag, name, i + 1)
        tag += 4
        if null_after == i:
            s.u32(0).u32(0)
    return s


def main(folder):
    os.makedirs(folder, exist_ok=True)
    files = {
        "empty.dat": listing([]).data,
        "one.dat": listing(["Ann"]).data,
        "three.dat": listing(["Ann", "Bob", "Cid"]).data,
        "escape_count.dat": listing(["Ann", "Bob"], escape=True).data,
        "null_record.dat": listing(["Ann", "Bob"], null_after=0).data,
    }
    one = len(listing(["Ann"], count=3).data)
    files["cut.dat"] = listing(["Ann", "Bob", "Cid"]).data[:one + 30]
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(bytes(data))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "tests/data/profiles")
