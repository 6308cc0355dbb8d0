#!/usr/bin/env python3
"""Checks that every include in the layers' sources follows the layering.

    python3 tools/check_layers.py [ROOT]

The layers, their folders and what each may use are read from the
brannoc_layer() calls of ROOT/CMakeLists.txt, so the rule is the one the
build links by: a layer's file may include its own layer's files and those of
the layers it depends on, directly or through another. A file lies in the
layer whose folder holds it most closely; a folder a layer excludes and no
other layer claims holds a program built over that layer (the crash reporter,
the process's pak instance, the game's main), which may use what its layer
may, while no other file
includes it. Only platform/ includes SDL2's headers. Folders outside every
layer (tests/, bench/, tools/) are not checked.

Each include against the rule is printed as "file:line: ..." and the check
exits with 1; it exits with 0 when every include holds.
"""
import os
import re
import sys

SOURCE_ENDINGS = (".h", ".hpp", ".cpp", ".c", ".cc", ".inl", ".inc", ".ipp")
INCLUDE_LINE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SDL_HEADER = re.compile(r"^(SDL2/|SDL[^/]*\.h$)")
# The platform layer: the only one that may include SDL2.
PLATFORM_LAYER = "platform"


class Layer:
    def __init__(self, name, dirs, excludes, include, deps):
        self.name = name
        self.dirs = dirs
        self.excludes = excludes
        self.include = include
        self.deps = deps
        self.below = set()  # every layer it may use, itself excluded


def read_layers(root):
    """The brannoc_layer() calls of the top CMakeLists.txt, in order."""
    with open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8") as f:
        text = f.read()
    text = re.sub(r"#[^\n]*", "", text)
    layers = {}
    for call in re.finditer(r"\bbrannoc_layer\s*\(([^)]*)\)", text):
        words = call.group(1).split()
        lists = {"DIRS": [], "EXCLUDE": [], "INCLUDE": [], "DEPS": []}
        current = None
        for word in words[1:]:
            if word in lists:
                current = lists[word]
            elif current is not None:
                current.append(word.strip("/"))
        layers[words[0]] = Layer(words[0], lists["DIRS"], lists["EXCLUDE"],
                                 lists["INCLUDE"][0] if lists["INCLUDE"] else "", lists["DEPS"])
    for layer in layers.values():
        todo = [d for d in layer.deps if d in layers]
        while todo:
            dep = todo.pop()
            if dep not in layer.below:
                layer.below.add(dep)
                todo.extend(d for d in layers[dep].deps if d in layers)
    return layers


def under(path, folder):
    return path == folder or path.startswith(folder + "/")


def place_of(path, layers):
    """(layer, program folder or None) of a path relative to the root, or None
    outside every layer. The layer is the one whose folder holds it most closely."""
    best = None
    for layer in layers.values():
        for folder in layer.dirs:
            if under(path, folder) and (best is None or len(folder) > len(best[1])):
                best = (layer, folder)
    if best is None:
        return None
    layer = best[0]
    for folder in layer.excludes:
        if under(path, folder):
            return (layer, folder)
    return (layer, None)


def resolve(includer, spelt, quoted, roots, root):
    """The included file relative to root, or None when it is not in the tree
    (a system or generated header)."""
    candidates = []
    if quoted:
        candidates.append(os.path.dirname(includer))
    candidates.extend(roots)
    for folder in candidates:
        path = os.path.normpath(os.path.join(folder, spelt))
        if not path.startswith(".."):
            if os.path.isfile(os.path.join(root, path)):
                return path.replace(os.sep, "/")
    return None


def source_files(root, layers):
    seen = set()
    for layer in layers.values():
        for folder in layer.dirs:
            for dirpath, dirnames, filenames in os.walk(os.path.join(root, folder)):
                dirnames.sort()
                for name in sorted(filenames):
                    if name.endswith(SOURCE_ENDINGS):
                        path = os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, "/")
                        if path not in seen:
                            seen.add(path)
                            yield path


def describe(place):
    layer, program = place
    if program:
        return "the program in %s/ (over %s)" % (program, layer.name)
    return layer.name


def check(root):
    layers = read_layers(root)
    if not layers:
        return ["%s: no brannoc_layer() call found" % os.path.join(root, "CMakeLists.txt")]
    roots = sorted({layer.include or "." for layer in layers.values()})
    problems = []
    for path in sorted(source_files(root, layers)):
        here = place_of(path, layers)
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            lines = f.readlines()
        for number, line in enumerate(lines, 1):
            match = INCLUDE_LINE.match(line)
            if not match:
                continue
            spelt = match.group(2)
            target = resolve(path, spelt, match.group(1) == '"', roots, root)
            where = "%s:%d: %s includes %s" % (path, number, describe(here), match.group(0).split("include", 1)[1].strip())
            if target is None:
                if SDL_HEADER.match(spelt) and here[0].name != PLATFORM_LAYER:
                    problems.append(where + ": only %s/ includes SDL2" % PLATFORM_LAYER)
                continue
            there = place_of(target, layers)
            if there is None:
                problems.append(where + ": %s lies outside every layer" % target)
            elif there[1] is not None and there[1] != here[1]:
                problems.append(where + ": %s belongs to %s, which no other file includes"
                                % (target, describe(there)))
            elif there[0] is not here[0] and there[0].name not in here[0].below:
                problems.append(where + ": %s is in %s, which %s does not depend on"
                                % (target, there[0].name, here[0].name))
    return problems


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    problems = check(os.path.abspath(root))
    for problem in problems:
        print(problem)
    if problems:
        print("%d include(s) against the layering" % len(problems))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
