"""What the window manager holds: the main window shown and kept on top, the dialogs above it.

The suite runs under more than one window manager (docs/testing.md); these tests read the state
each one keeps for the program's windows (_NET_WM_STATE, _NET_CLIENT_LIST_STACKING) rather than
what the program believes.
"""

import time
import unittest

import x11
from harness import MAIN_WINDOW, E2ETestCase, Pattern

DICTIONARY = [("forest", "šuma"), ("house", "kuća")]
SETTINGS = ("Lenguage=English", "TranslateDirection=E>S")
MODE2 = ("Left=100", "Top=120", "Width=282", "Height=317", "DictMode=mode2")
LITE = ("Left=371", "Top=330", "Width=282", "Height=107", "DictMode=lite")
TOP_BUTTON = (208, 8)  # sbTop, "T", in "mode2"
GRID = (140, 60)  # in "lite" the grid fills the window; a right click opens the menu
SMALL_PICTURE = (10, 9)  # Image3 in "line": a left click opens the menu
DIALOG = Pattern(r"^Zolvik V2\.0 - .+$")  # the options and word entry dialogs (one space)

# The popup menu walked with keys. In "mode2" the direction submenu is hidden, so every item
# below it is one "Down" nearer.
def menu_keys(mode, item):
    order = ["Copy", "Add word", "Edit word", "Direction", "Mode", "Always on top", "Options"]
    if mode == "mode2":
        order.remove("Direction")
    if item.startswith("Mode/"):
        sub = ["Two fields", "One fields", "Clipboard", "Line"].index(item[5:])
        return ["Down"] * (order.index("Mode") + 1) + ["Right"] + ["Down"] * sub + ["Return"]
    return ["Down"] * (order.index(item) + 1) + ["Return"]


class WindowManagerTestCase(E2ETestCase):

    def start_ready(self, *settings):
        """Starts the program with these settings and waits for the end of the splash."""
        self.make_dictionaries(DICTIONARY)
        self.write_settings(*settings, *SETTINGS)
        program = self.start()
        program.wait_ready()
        return program


class StayOnTopTest(WindowManagerTestCase):

    def test_start_on_top_holds_and_the_commands_follow_the_real_state(self):
        program = self.start_ready(*MODE2, "AlwaysOnTop=Top")
        program.wait_state_held(True)

        # Turned off from the window manager's side: "T" goes by the window's real state, so its
        # first press puts the window on top again rather than "off" once more.
        x11.set_above(self.display.name, program.window(MAIN_WINDOW), False)
        program.wait_state_held(False, hold=0.3)
        program.click(MAIN_WINDOW, *TOP_BUTTON)
        program.wait_state_held(True)
        program.click(MAIN_WINDOW, *TOP_BUTTON)
        program.wait_state_held(False)
        # The menu item goes by its mark, which the last "T" cleared.
        program.menu(MAIN_WINDOW, 120, 10, *menu_keys("mode2", "Always on top"))
        program.wait_state_held(True)
        program.close()
        program.wait_clean_exit()
        self.assertIn(b"AlwaysOnTop=Top\r\n", self.read("Zolvik.ini"))

    def test_switches_into_lite_and_line_hold_the_state(self):
        program = self.start_ready(*MODE2, "AlwaysOnTop=Normal")
        program.wait_state_held(False, hold=0.3)
        switches = [  # (where the menu opens, its button, the mode it is in, the item)
            ((120, 10), 3, "mode2", "Mode/Clipboard"),
            (GRID, 3, "lite", "Mode/Line"),
            (SMALL_PICTURE, 1, "line", "Mode/Two fields"),  # and it stays on top there
            ((120, 10), 3, "mode2", "Mode/Line"),
            (SMALL_PICTURE, 1, "line", "Mode/Clipboard"),
        ]
        for where, button, mode, item in switches:
            with self.subTest(mode=mode, item=item):
                program.menu(MAIN_WINDOW, *where, *menu_keys(mode, item), button=button)
                program.wait_state_held(True)
        program.close()
        program.wait_clean_exit()


class DialogsAboveTest(WindowManagerTestCase):

    def test_dialogs_and_boxes_open_above_a_main_window_kept_on_top(self):
        program = self.start_ready(*LITE, "AlwaysOnTop=Top")
        program.wait_state_held(True)
        main = program.window(MAIN_WINDOW)

        for item in ("Options", "Add word"):
            with self.subTest(dialog=item):
                program.menu(MAIN_WINDOW, *GRID, *menu_keys("lite", item))
                dialog = program.wait_window(DIALOG)
                self.assertEqual(program.transient_for(dialog), main, "owner")
                program.wait_above(dialog, main)
                self.assertTrue(program.viewable(dialog))
                # The dialog asks for no minimise button. Minimised anyway (a key binding, a
                # pager), it must not leave the program blocked with nothing shown: either it
                # comes back at once, or the window manager took the whole program down with it
                # and its taskbar entry brings both back.
                program.xdotool("windowminimize", dialog)
                time.sleep(0.5)
                program.poll_until(lambda: program.viewable(dialog) == program.viewable(main),
                                   "the dialog back, or the whole program minimised")
                if not program.viewable(main):
                    program.xdotool("windowactivate", main)
                program.wait_state_held(True, window=dialog, hold=0.3)
                program.wait_state_held(True)
                program.wait_above(dialog, main)
                program.close(dialog)
                program.wait_no_window(DIALOG)
                program.wait_state_held(True)

        # A message box: "Edit word" with no entry in the view warns.
        program.menu(MAIN_WINDOW, *GRID, *menu_keys("lite", "Edit word"))
        box = program.wait_box("Warning")
        program.wait_above(box, main)
        program.dismiss("Warning")
        program.close()
        program.wait_clean_exit()


if __name__ == "__main__":
    unittest.main()
