#!/usr/bin/env python3
"""Writes the PNG decoder fuzz target's seeds (tests/fuzz/seeds/image_decode/):
small pictures in each colour type and bit depth the decoder meets, one
interlaced, one with a transparency chunk, each made here from its chunks."""
import os
import struct
import sys
import zlib


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def png(width, height, depth, colour, rows, extra=b"", interlace=0):
    header = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, interlace)
    raw = b"".join(b"\x00" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + extra +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def main(folder):
    os.makedirs(folder, exist_ok=True)
    seeds = {
        # 2 x 2 RGBA, 8 bits: red, green, blue, half-transparent white.
        "rgba8.png": png(2, 2, 8, 6, [b"\xff\x00\x00\xff\x00\xff\x00\xff", b"\x00\x00\xff\xff\xff\xff\xff\x80"]),
        # 3 x 1 RGB, 8 bits.
        "rgb8.png": png(3, 1, 8, 2, [b"\x10\x20\x30\x40\x50\x60\x70\x80\x90"]),
        # 4 x 2 grey, 1 bit per pixel.
        "grey1.png": png(4, 2, 1, 0, [b"\xa0", b"\x50"]),
        # 2 x 2 grey and alpha, 16 bits.
        "greyalpha16.png": png(2, 2, 16, 4, [b"\x12\x34\xff\xff\x00\x00\x80\x00",
                                             b"\xff\xff\x00\x00\x80\x80\xff\xff"]),
        # 4 x 1 palette, 2 bits, with a transparency chunk.
        "palette2.png": png(4, 1, 2, 3, [b"\x1b"],
                            chunk(b"PLTE", b"\x00\x00\x00\xff\x00\x00\x00\xff\x00\x00\x00\xff") +
                            chunk(b"tRNS", b"\x00\xff\x80")),
        # 3 x 3 RGB, interlaced: passes 2 and 3 hold no pixel at this size.
        "interlaced.png": png(3, 3, 8, 2, [b"\x01\x02\x03",                          # pass 1: (0, 0)
                                           b"\x04\x05\x06",                          # pass 4: (2, 0)
                                           b"\x07\x08\x09\x0a\x0b\x0c",              # pass 5: (0, 2) (2, 2)
                                           b"\x0d\x0e\x0f", b"\x10\x11\x12",         # pass 6: (1, 0), (1, 2)
                                           b"\x13\x14\x15\x16\x17\x18\x19\x1a\x1b"],  # pass 7: row 1
                              interlace=1),
    }
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "tests/fuzz/seeds/image_decode")
