#!/usr/bin/env python3
"""Writes the small profiles files of tests/data/profiles/.

    tools/make_profiles_fixtures.py tests/data/profiles

Each file is an object stream as the profiles list writes it: the header,
the word 0, the profile count and one shared-object record per profile.
Profiles hold one test property ("class testing_support::TestProperty",
a u32 body) under the key "p", so the files do not depend on the campaign
progress record. Some files are damaged on purpose; the profiles test says
what each one loads. "campaign_three.dat" is the exception: three players
with full campaign progress records, laid out as the game saves them (the
record of tests/Core/campaign_record.h).
"""
import os
import sys

import stream_bytes

PROFILE = "class nelvo::brannoc::core::Profile"
PROPERTY = "class testing_support::TestProperty"
CAMPAIGN = "class nelvo::brannoc::core::CampaignPlayer"
PLAY = "class nelvo::brannoc::core::PlayResult"
SCORE = "class nelvo::brannoc::core::ScoreLevelResult"
NO_LEVEL = 0xFFFFFFFF


class Stream(stream_bytes.Stream):
    def profile(self, tag, name, value):
        def body(s):
            s.u32(0).text(name).u32(1).text("p")
            s.obj(tag + 1, PROPERTY, lambda b: b.u32(value)).count(tag + 2)
        return self.obj(tag, PROFILE, body).count(tag + 3)


def stats(s, seed):
    """A GameStats record with every field taken from seed."""
    s.u8(0).u8(1)
    for i in range(11):
        s.u8(0).u32(seed * 100 + i).u32(seed).u32(i).u32(2 * i).text("s%de%d" % (seed, i))
    s.u8(0).f32(seed + 0.5).u32(seed).u32(1).u32(2).text("time%d" % seed)
    s.u32(0xA000 + seed).u32(10 * seed).f32(seed * 0.25)


def level_id(s, chapter, group, level):
    s.u32(chapter).u32(group).u32(level)


def campaign_record(s, tag):
    """A version 3 record with every field set; its results take the tags
    tag to tag + 3, the first one shared by two levels."""
    s.u8(3)
    s.u32(2).u32(1).u32(3)
    s.obj(tag, PLAY, lambda b: b.u32(0).i32(30)).count(tag + 1)
    s.null_shared()
    s.shared_again(tag, tag + 1)
    s.u32(2).u32(0).u32(1)

    def score(b):
        b.u32(0).i32(500)
        level_id(b, 1, 1, 0)
    s.obj(tag + 2, SCORE, score).count(tag + 3)
    s.u8(7).text("0123456789ABCDEF0123456789ABCDEF")
    stats(s, 1)
    stats(s, 2)
    s.u8(1).u8(0).u32(4).u32(1234)
    stats(s, 3)
    s.u32(2).text("alpha")
    stats(s, 4)
    s.text("beta")
    stats(s, 5)
    s.u32(1).u8(1)
    for i in range(24):
        level_id(s, i, i + 100, i + 200)
    s.u8(0).u32(11).u32(10).u32(12).u8(0).u8(1).u32(2).u32(13).u32(14)
    s.u8(0).u32(21).u32(20).u32(22).u8(1).u8(0).u32(0)
    for i in range(24):
        s.u32(1000 + i)
    s.u32(0xDEADBEEF).u32(7).u32(8).u32(9)
    s.u32(1).u32(2).u32(2).u8(0).u8(1).f32(12.5).u8(0).u8(0).f32(3.25).u32(0)
    s.u8(0).f32(100.5).u32(3).u32(2).u32(2)
    s.u8(0).text("torch").u32(1).u8(0).text("key_red").u32(2)
    level_id(s, 0, 1, NO_LEVEL)
    s.u8(0).f32(90.25).u32(3).u32(5).u32(1).u8(0).text("torch").u32(1)
    level_id(s, 0, 1, NO_LEVEL)
    level_id(s, 0, 1, 0)
    s.u32(3).i32(2).i32(-1).i32(7)
    s.u32(5).u8(0).u8(1).u8(0).u8(0).u8(1)
    s.u32(2).text("key_red").text("lantern")


def campaign_players(names):
    """Players whose one property is their campaign progress, tags as the
    writer gives them: profile, progress, its four result parts, then the
    two count blocks."""
    s = Stream().header().u32(0).u32(len(names))
    tag = 2
    for name in names:
        def body(b, tag=tag, name=name):
            b.u32(0).text(name).u32(1).text(CAMPAIGN)
            b.obj(tag + 1, CAMPAIGN, lambda c: campaign_record(c, tag + 2)).count(tag + 6)
        s.obj(tag, PROFILE, body).count(tag + 7)
        tag += 8
    return s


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
        "campaign_three.dat": campaign_players(["Ann", "Bob", "Cid"]).data,
    }
    one = len(listing(["Ann"], count=3).data)
    files["cut.dat"] = listing(["Ann", "Bob", "Cid"]).data[:one + 30]
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(bytes(data))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "tests/data/profiles")
