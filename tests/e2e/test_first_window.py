"""The place and size of the main window at start-up: a first run, a session ending during the
splash, saved bounds that leave the window out of reach."""

import signal
import time
import unittest

from harness import APPLICATION_TITLE, MAIN_WINDOW, SPLASH_MS, E2ETestCase, Pattern, crlf

DICTIONARY = [("forest", "šuma"), ("house", "kuća")]
OPTIONS_TITLE = "Zolvik V2.0 - Opcije"
OK_BUTTON = (205, 188)  # client point of the options dialog's "&Ok"


def mode2_centred(display):
    """"mode2" centred in the work area's extents, a half to the even neighbour (371, 226 on a
    1024 x 768 work area)."""
    _, _, width, height = display.work_area()
    return (round((width - 282) / 2), round((height - 317) / 2), 282, 317)


class FirstRunTest(E2ETestCase):

    def test_options_confirmed_after_the_splash_give_the_modes_outer_size(self):
        self.make_dictionaries(DICTIONARY)
        program = self.start()
        dialog = program.wait_window(OPTIONS_TITLE, timeout=30)
        # A person reads the dialog for a while: the splash's time is over before the OK.
        time.sleep(max(0.0, SPLASH_MS / 1000 + 1.0 - (time.monotonic() - program.started)))
        program.activate(dialog)
        program.click(dialog, *OK_BUTTON)
        program.wait_ready()
        left, top, width, height = mode2_centred(self.display)
        program.wait_outer_bounds((left, top, width, height))
        program.close()
        program.wait_clean_exit()
        self.assertEqual(self.read("Zolvik.ini"),
                         crlf(f"Left={left}", f"Top={top}", "Width=282", "Height=317",
                              "DictMode=mode2", "TranslateDirection=E>S"))


class SavedPlaceTest(E2ETestCase):

    def test_a_session_ending_during_the_splash_keeps_the_saved_place_and_size(self):
        settings = crlf("Left=100", "Top=120", "Width=282", "Height=317", "DictMode=mode1",
                        "Lenguage=English", "AlwaysOnTop=Normal", "TranslateDirection=E>S")
        for sig in (signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=sig.name):
                self.fresh_folder()
                self.make_dictionaries(DICTIONARY)
                with open(self.path("Zolvik.ini"), "wb") as f:
                    f.write(settings)
                program = self.start()
                program.wait_window(Pattern("^Zolvik V2.0$"), timeout=30)  # the splash
                time.sleep(max(0.0, 2.5 - (time.monotonic() - program.started)))
                self.assertEqual(program.windows(MAIN_WINDOW), [],
                                 "the main window shows before the end of the splash")
                program.kill(sig)
                program.wait_clean_exit()
                self.assertEqual(self.read("Zolvik.ini"), settings)

    def test_an_error_box_left_open_past_the_splash_moves_nothing(self):
        # Reading stops at the bad width: the place read holds, with the window's built size.
        seen = {}
        for late in (False, True):
            with self.subTest(dismissed="after the splash's time" if late else "at once"):
                self.fresh_folder()
                self.make_dictionaries(DICTIONARY)
                self.write_settings("Left=100", "Top=120", "Width=abc", "Height=317",
                                    "DictMode=mode2", "Lenguage=English", "AlwaysOnTop=Normal")
                program = self.start()
                program.wait_box(APPLICATION_TITLE, timeout=30)
                if late:
                    time.sleep(max(0.0, SPLASH_MS / 1000 + 1.5 -
                                   (time.monotonic() - program.started)))
                program.dismiss(APPLICATION_TITLE)  # "'abc' is not a valid integer value."
                program.wait_ready()
                program.poll_until(lambda: program.outer_bounds()[:2] == (100, 120),
                                   "the main window at the place read")
                time.sleep(0.5)  # a frame put on late would move it now
                seen[late] = program.outer_bounds()
                program.close()
                program.wait_clean_exit()
                left, top, width, height = seen[late]
                self.assertEqual(self.read("Zolvik.ini").split(b"\r\n")[:4],
                                 [b"Left=%d" % left, b"Top=%d" % top, b"Width=%d" % width,
                                  b"Height=%d" % height])
        self.assertEqual(seen[True], seen[False])

    def test_a_place_out_of_reach_gives_the_modes_default(self):
        self.make_dictionaries(DICTIONARY)
        cases = {
            "wholly off the screen": ("Left=3000", "Top=-2000"),
            "a sliver one pixel high": ("Left=100", "Top=120", "Height=1"),
        }
        for name, numbers in cases.items():
            with self.subTest(name):
                self.fresh_folder()
                self.make_dictionaries(DICTIONARY)
                keys = dict(line.split("=") for line in numbers)
                self.write_settings(f"Left={keys['Left']}", f"Top={keys['Top']}", "Width=282",
                                    f"Height={keys.get('Height', '317')}", "DictMode=mode2",
                                    "Lenguage=English", "AlwaysOnTop=Normal")
                program = self.start()
                program.wait_ready()
                left, top, width, height = mode2_centred(self.display)
                program.wait_outer_bounds((left, top, width, height))
                program.close()
                program.wait_clean_exit()
                self.assertTrue(self.read("Zolvik.ini").startswith(
                    crlf(f"Left={left}", f"Top={top}", "Width=282", "Height=317")))


if __name__ == "__main__":
    unittest.main()
