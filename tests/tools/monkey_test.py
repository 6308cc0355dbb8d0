"""The careless player's aim on a full-screen display: the game keeps its
800 x 600 picture's aspect, centred between black bars, so a control's
position must be mapped the same way or the click lands beside it."""
import os
import sys
import unittest

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
import monkey  # noqa: E402


class FullScreenPictureTest(unittest.TestCase):
    def test_picture_between_bars(self):
        cases = [
            # display        left, top, scale
            ((1920, 1080), (240, 0, 1.8)),    # wide: bars left and right
            ((1024, 768), (0, 0, 1.28)),      # same aspect: no bars
            ((1280, 1024), (0, 32, 1.6)),     # taller: bars above and below
            ((800, 600), (0, 0, 1.0)),
        ]
        for display, (left, top, scale) in cases:
            with self.subTest(display=display):
                l, t, s = monkey.full_screen_picture(*display)
                self.assertEqual((l, t), (left, top))
                self.assertAlmostEqual(s, scale)

    def test_wide_display_hits_the_button(self):
        # The comics' Next button, 640,550 140 x 36 in the game's picture,
        # is drawn at 1392..1644 across on a 1920 x 1080 display.
        left, top, s = monkey.full_screen_picture(1920, 1080)
        x = left + int((640 + 70) * s)
        y = top + int((550 + 18) * s)
        self.assertTrue(1392 <= x < 1644, x)
        self.assertTrue(990 <= y < 1055, y)


if __name__ == "__main__":
    unittest.main()
