#!/usr/bin/env python3
"""Writes the session statistics fuzz target's seeds
(tests/fuzz/seeds/session_stats/): the statistics as the session writes them,
a version byte, the 266-byte play-statistics record, then the records by name
(a u32 count, each a u32-length name and a record). Little-endian."""
import os
import struct
import sys


def text(value):
    return struct.pack("<I", len(value)) + value


def record(changed=0, value=0, name=b"", seconds=0.0, game_value=0, last_time=0.0):
    entry = b"\x00" + struct.pack("<I", value) + struct.pack("<III", 1, 2, 3) + text(name)
    rest = b"\x00" + struct.pack("<I", 0) + struct.pack("<III", 0, 0, 0) + text(b"")
    entries = entry + rest * 10
    play = b"\x00" + struct.pack("<f", seconds) + struct.pack("<III", 0, 0, 0) + text(b"")
    return bytes([0, changed]) + entries + play + struct.pack("<IIf", 0, game_value, last_time)


def main(folder):
    os.makedirs(folder, exist_ok=True)
    empty = record()
    assert len(empty) == 266
    seeds = {
        "empty.bin": b"\x00" + empty + struct.pack("<I", 0),
        "two_names.bin": b"\x00" + record(1, 7, b"", 12.5, 300, 3.0) + struct.pack("<I", 2) +
                         text(b"Ann") + record(0, 3) + text(b"Bob") + record(1, 0, b"", 1.0),
        # A count that claims three records of which two are there.
        "short_map.bin": b"\x00" + empty + struct.pack("<I", 3) + text(b"a") + empty + text(b"b") + empty,
    }
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "tests/fuzz/seeds/session_stats")
