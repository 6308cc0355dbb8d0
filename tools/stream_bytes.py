"""Builds the bytes of an object stream field by field, as the game's
writers lay them out: plain little-endian values, texts, factory references
numbered from 1 in order of first use, and shared-object records whose body
length is filled in after the body.

    from stream_bytes import Stream
    s = Stream().header().u32(0).u32(1)
    s.obj(2, "class nelvo::brannoc::core::Profile", lambda b: b.u32(0).text("Ann").u32(0))
    s.count(3)
"""
import struct


class Stream:
    def __init__(self):
        self.data = bytearray()
        self.ids = {}

    def u8(self, value):
        self.data += struct.pack("<B", value)
        return self

    def u32(self, value):
        self.data += struct.pack("<I", value & 0xFFFFFFFF)
        return self

    def i32(self, value):
        self.data += struct.pack("<i", value)
        return self

    def f32(self, value):
        self.data += struct.pack("<f", value)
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
        """The object part of a new object: key, factory, length, body."""
        self.u32(key).factory(name)
        at = len(self.data)
        self.u32(0)
        start = len(self.data)
        body(self)
        self.data[at:at + 4] = struct.pack("<I", len(self.data) - start)
        return self

    def count(self, key):
        """The count part of a shared object on first use."""
        return self.u32(key).factory("long").u32(4).u32(0)

    def shared_again(self, key, count_key):
        """A shared object written before: its two keys alone."""
        return self.u32(key).u32(count_key)

    def null_shared(self):
        return self.u32(0).u32(0)
