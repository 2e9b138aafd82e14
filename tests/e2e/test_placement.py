"""Where the main window comes up and what a close saves, in each display mode, under the window
manager the suite runs with: a first run's default place, and a saved place kept to the pixel
from one start to the next (a frame that the window manager adds around the window must neither
push it up nor make it grow).

ZOLVIK_E2E_RESTARTS (default 1) repeats each saved start that many times, each from what the
one before saved, to measure drift over many restarts.
"""

import os
import time
import unittest

from harness import E2ETestCase, crlf

DICTIONARY = [("forest", "šuma"), ("house", "kuća")]
OPTIONS_TITLE = "Zolvik V2.0 - Opcije"
OK_BUTTON = (205, 188)  # client point of the options dialog's "&Ok"
# Client points of the options dialog's mode radios.
MODE_RADIO = {"mode2": (22, 32), "mode1": (22, 56), "lite": (22, 80), "line": (22, 104)}
# Saved places away from every default place, within reach on every work area of the suite.
SAVED = {"mode2": (150, 100, 282, 317), "mode1": (160, 90, 282, 317),
         "lite": (200, 300, 282, 107), "line": (0, 500, 1024, 19)}
RESTARTS = int(os.environ.get("ZOLVIK_E2E_RESTARTS", "1"))
SETTLE_S = 0.5  # a frame put on late, or a correction of it, would move the window meanwhile


def default_bounds(mode, work_area):
    """The mode's default place in the work area's extents: centred, a half to the even
    neighbour, or the strip along the bottom in "line"."""
    _, _, width, height = work_area
    if mode == "line":
        return (0, height - 19, width, 19)
    window_height = 107 if mode == "lite" else 317
    return (round((width - 282) / 2), round((height - window_height) / 2), 282, window_height)


class PlacementTest(E2ETestCase):

    def bounds_held(self, program, expected):
        """The main window shows at `expected`, frame included, and stays there."""
        program.wait_outer_bounds(expected)
        time.sleep(SETTLE_S)
        self.assertEqual(program.outer_bounds(), tuple(expected), "moved after it showed")

    def saved_bounds(self):
        lines = self.read("Zolvik.ini").split(b"\r\n")[:4]
        return tuple(int(line.split(b"=")[1]) for line in lines)

    def test_a_first_run_shows_the_chosen_mode_at_its_default_place_and_saves_it(self):
        for mode, radio in MODE_RADIO.items():
            with self.subTest(mode=mode):
                self.fresh_folder()
                self.make_dictionaries(DICTIONARY)
                program = self.start()
                dialog = program.wait_window(OPTIONS_TITLE, timeout=30)
                program.activate(dialog)
                program.click(dialog, *radio)
                program.click(dialog, *OK_BUTTON)
                program.wait_ready()
                expected = default_bounds(mode, self.display.work_area())
                self.bounds_held(program, expected)
                program.close()
                program.wait_clean_exit()
                self.assertEqual(self.saved_bounds(), expected)
                self.assertIn(crlf(f"DictMode={mode}"), self.read("Zolvik.ini"))

    def test_a_saved_place_comes_back_to_the_pixel_and_is_saved_unchanged(self):
        for mode, saved in SAVED.items():
            with self.subTest(mode=mode):
                self.fresh_folder()
                self.make_dictionaries(DICTIONARY)
                left, top, width, height = saved
                self.write_settings(f"Left={left}", f"Top={top}", f"Width={width}",
                                    f"Height={height}", f"DictMode={mode}", "Lenguage=English",
                                    "AlwaysOnTop=Normal", "TranslateDirection=E>S")
                written = self.read("Zolvik.ini")
                for restart in range(RESTARTS):
                    program = self.start()
                    program.wait_ready()
                    self.bounds_held(program, saved)
                    program.close()
                    program.wait_clean_exit()
                    self.assertEqual(self.read("Zolvik.ini"), written, f"restart {restart + 1}")


if __name__ == "__main__":
    unittest.main()
