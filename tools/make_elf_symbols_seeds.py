#!/usr/bin/env python3
"""Writes the seeds of the ELF symbol reader's fuzz target.

    tools/make_elf_symbols_seeds.py tests/fuzz/seeds/elf_symbols

Each file is a small 64-bit little-endian ELF file laid out as the reader's
tests lay theirs out: the header, a string table, a symbol table (a null
symbol, then functions, an object and an undefined function), and the
section headers (none, the strings, the symbols). Besides that file: one
whose section count lives in the first section header, one stripped to its
dynamic symbols, and one cut inside its symbol table.
"""
import os
import struct
import sys

SYMBOLS = [
    # name, type (1 object, 2 function, 10 indirect), section, address, size
    (b"_ZN4Game4Play3RunEv", 2, 1, 0x1000, 0x40),
    (b"run_alias", 2, 1, 0x1000, 0x10),
    (b"main", 2, 1, 0x1040, 0x20),
    (b"counter", 1, 2, 0x1060, 8),
    (b"imported", 2, 0, 0, 0),
    (b"pick_memcpy", 10, 1, 0x2000, 0x10),
    (b"_start", 2, 1, 0x3000, 0),
]


def build(extended_count=False, symbol_type=2):
    strings = b"\0"
    offsets = []
    for name, *_ in SYMBOLS:
        offsets.append(len(strings))
        strings += name + b"\0"
    strtab_at = 64
    symtab_at = (strtab_at + len(strings) + 7) // 8 * 8
    symtab = b"\0" * 24
    for (name, kind, section, address, size), at in zip(SYMBOLS, offsets):
        symtab += struct.pack("<IBBHQQ", at, 0x10 | kind, 0, section, address, size)
    sections_at = symtab_at + len(symtab)
    count = 3
    header = b"\x7fELF\x02\x01\x01" + b"\0" * 9
    header += struct.pack("<HHIQQQIHHHHHH", 1, 62, 1, 0, 0, sections_at, 0, 64, 0, 0, 64,
                          0 if extended_count else count, 0)
    first = struct.pack("<IIQQQQIIQQ", 0, 0, 0, 0, 0, count if extended_count else 0, 0, 0, 0, 0)
    strtab_header = struct.pack("<IIQQQQIIQQ", 0, 3, 0, 0, strtab_at, len(strings), 0, 0, 1, 0)
    symtab_header = struct.pack("<IIQQQQIIQQ", 0, symbol_type, 0, 0, symtab_at, len(symtab), 1, 1, 8, 24)
    image = bytearray(header)
    image += strings
    image += b"\0" * (symtab_at - len(image))
    image += symtab
    image += first + strtab_header + symtab_header
    return bytes(image)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    whole = build()
    seeds = {
        "functions": whole,
        "extended_count": build(extended_count=True),
        "stripped": build(symbol_type=11),
        "cut": whole[: len(whole) - 3 * 64 - 40],
    }
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
