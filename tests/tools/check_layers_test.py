"""The layering check over a small tree of its own (tests/data/layering):
each include against the rule is named by file and line, and nothing else."""
import contextlib
import io
import os
import sys
import tempfile
import unittest

# Importing the check writes no cache into the source tree.
sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
import check_layers  # noqa: E402

FIXTURE = os.path.join(HERE, "..", "data", "layering")


class CheckLayersTest(unittest.TestCase):
    def test_names_every_include_against_the_layering(self):
        problems = check_layers.check(FIXTURE)
        places = [p.split(": ", 1)[0] for p in problems]
        self.assertEqual(places, [
            "base/inner/detail.h:3",  # inner depends on base only, not mid
            "base/text.h:3",          # a layer never includes one above it
            "mid/widget.h:4",         # SDL2 outside platform/
            "side/panel.cpp:2",       # a sibling layer is not below
            "top/view.h:4",           # the program's folder, from the layer
            "top/view.h:5",           # a file outside every layer
        ])
        self.assertIn("only platform/ includes SDL2", problems[2])
        self.assertIn("mid/widget.h is in mid, which side does not depend on", problems[3])

    def test_exit_status(self):
        with contextlib.redirect_stdout(io.StringIO()) as out:
            self.assertEqual(check_layers.main(["check_layers.py", FIXTURE]), 1)
        self.assertIn("6 include(s) against the layering", out.getvalue())

    def test_a_tree_without_layers_fails_rather_than_passing_unchecked(self):
        with tempfile.TemporaryDirectory() as root:
            with open(os.path.join(root, "CMakeLists.txt"), "w") as f:
                f.write("add_library(game STATIC main.cpp)\n")
            with contextlib.redirect_stdout(io.StringIO()) as out:
                self.assertEqual(check_layers.main(["check_layers.py", root]), 1)
        self.assertIn("no brannoc_layer() call found", out.getvalue())


if __name__ == "__main__":
    unittest.main()
