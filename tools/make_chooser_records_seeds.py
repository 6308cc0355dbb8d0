#!/usr/bin/env python3
"""Writes the seeds of the chooser records fuzz target.

    tools/make_chooser_records_seeds.py tests/fuzz/seeds/chooser_records

Each seed is one shared-object record of a chooser (without the stream
header): by titles, by keys and of differences.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_level_objects_seeds import Stream  # noqa: E402


def base(b, num, output_group):
    return b.u8(0).i32(num).i32(output_group)


def titles(b):
    base(b, 3, 2).u8(0).u32(2).text("titles/cup").text("titles/rose")


def keys(b):
    base(b, 0, 1).u8(0).u32(2)
    b.u8(0).text("groups/kitchen").u32(2).u8(0).u32(1).text("kitchen")
    b.u8(0).text("groups/metal").u32(1).u8(0).u32(2).text("kitchen").text("metal")


def differences(b):
    base(b, 2, 2).u8(0)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "tests/fuzz/seeds/chooser_records"
    os.makedirs(folder, exist_ok=True)
    for name, kind, body in (("titles", "NecessaryObjectsTitles", titles),
                             ("keys", "NecessaryObjectsKeys", keys),
                             ("differences", "NecessaryObjectsDifferences", differences)):
        s = Stream()
        s.shared(kind, body)
        with open(os.path.join(folder, name + ".dat"), "wb") as out:
            out.write(s.data)


if __name__ == "__main__":
    main()
