#!/usr/bin/env python3
"""Writes the seeds of the tasks lists fuzz target.

    tools/make_tasks_lists_seeds.py tests/fuzz/seeds/tasks_lists

Each seed is one shared-object record of a tasks list, as a saved game holds
it (without the stream header): pairs by titles and by number, differences,
images and groups of keys.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_level_objects_seeds import Stream  # noqa: E402


def base(b, shown=(0,), done=()):
    b.u8(0).u8(0).u32(2)
    b.u32(len(shown))
    for index in shown:
        b.u32(index)
    b.u32(len(done))
    for index in done:
        b.u32(index)
    return b.u8(0).u8(0).text("tasks/open").text("box1").text("")


def pairs_titles(b):
    base(b, shown=(0, 2), done=(1,)).u32(0).u32(3)
    for title in ("titles/cup", "titles/rose", "titles/key"):
        b.text(title)
    b.u32(2)


def pairs_num(b):
    base(b).u32(1).u32(2).text("titles/cup").text("titles/key").u32(2)


def differences(b):
    base(b).u32(5)


def images(b):
    base(b, shown=(0, 1)).u32(2)
    b.u8(0).text("cup_a.png").u32(7).u8(1).u8(0)
    b.u8(0).text("rose.png").u32(0).u8(0).u8(1)


def groups(b):
    base(b, shown=(1,)).u32(2)
    b.text("a").u8(0).text("titles/a").u8(0).u32(1).text("kitchen").u32(2)
    b.text("b").u8(0).text("titles/b").u8(0).u32(0).u32(1)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "tests/fuzz/seeds/tasks_lists"
    os.makedirs(folder, exist_ok=True)
    for name, kind, body in (("pairs_titles", "TasksListPairs", pairs_titles),
                             ("pairs_num", "TasksListPairs", pairs_num),
                             ("differences", "TasksListDifferences", differences),
                             ("images", "TasksListImages", images),
                             ("groups", "TasksListGroups", groups)):
        s = Stream()
        s.shared(kind, body)
        with open(os.path.join(folder, name + ".dat"), "wb") as out:
            out.write(s.data)


if __name__ == "__main__":
    main()
