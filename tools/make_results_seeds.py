#!/usr/bin/env python3
"""Writes the seeds of the results-file fuzz target.

    tools/make_results_seeds.py tests/fuzz/seeds/results_load_fuzz

Each file is an object stream as the results manager writes it: the header,
the word 0, the table count, then per table its key, its row count and its
rows (the word 0, the player's name, the result's shared-object record).
They are the files the results tests build: a cleared file, one time row, a
score table beside a full table of times, a row of an unknown class between
two good rows, escaped counts, and a file cut inside a row.
"""
import os
import sys

import stream_bytes

PLAY = "class nelvo::brannoc::core::PlayResult"
SCORE = "class nelvo::brannoc::core::ScoreLevelResult"
BEST = "A7CCE641-3829-4cbb-B7FA-0FEA98260907"


class Stream(stream_bytes.Stream):
    def play_row(self, name, value, tag):
        self.u32(0).text(name)
        return self.obj(tag, PLAY, lambda b: b.u32(0).u32(value)).count(tag + 1)

    def score_row(self, name, value, level, tag):
        def body(b):
            b.u32(0).u32(value)
            for word in level:
                b.u32(word)
        self.u32(0).text(name)
        return self.obj(tag, SCORE, body).count(tag + 1)


def main(folder):
    os.makedirs(folder, exist_ok=True)
    files = {}
    files["cleared.bin"] = Stream().header().u32(0).u32(0).data
    files["one.bin"] = Stream().header().u32(0).u32(1).text(BEST).u32(1).play_row("Ann", 95, 2).data

    s = Stream().header().u32(0).u32(2).text("S").u32(3)
    s.score_row("high", 900, (1, 2, 3), 2).score_row("mid", 500, (0, 0, 1), 4)
    s.score_row("low", -20, (4, 5, 6), 6)
    s.text("T").u32(10)
    for i in range(10):
        s.play_row("t", i, 8 + 2 * i)
    files["scores.bin"] = s.data

    s = Stream().header().u32(0).u32(1).text(BEST).u32(3).play_row("A", 10, 2)
    s.u32(0).text("ghost")
    s.obj(4, "class nelvo::brannoc::core::LostResult", lambda b: b.u32(0).u32(1).u32(7)).count(5)
    s.play_row("C", 30, 6)
    files["unknown_class.bin"] = s.data

    s = Stream().header().u32(0).u32(0xFFFFFFFE).u32(2).text("a").u32(0xFFFFFFFE).u32(1)
    s.play_row("A", 1, 2).text("b").u32(2).play_row("B", 2, 4)
    files["escaped.bin"] = s.data
    files["cut.bin"] = s.data + b"\0\0\0\0\x03\0\0\0Ca"

    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(bytes(data))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "tests/fuzz/seeds/results_load_fuzz")
