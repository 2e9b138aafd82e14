"""Switching the display mode on the real program: where the focus goes, where the dialogs open."""

import unittest

from harness import MAIN_WINDOW, E2ETestCase, poll_until

SETTINGS = ("Left=100", "Top=120", "Width=282", "Height=317", "DictMode=mode2",
            "Lenguage=English", "AlwaysOnTop=Normal", "TranslateDirection=E>S")
DICTIONARY = [("forest", "šuma"), ("house", "kuća")]
TRANSLATIONS = (400, 9)  # Edit4 of the one-line layout
SMALL_PICTURE = (10, 9)  # Image3: a left click opens the popup menu
# Popup menu over the banner: Copy, Add word, Edit word, direction, Mode > the four modes.
MODE_MENU = ("Down", "Down", "Down", "Down", "Right")


class ModeSwitchTest(E2ETestCase):

    def test_typing_right_after_a_switch_to_line_goes_into_the_input_edit(self):
        self.make_dictionaries(DICTIONARY)
        self.write_settings(*SETTINGS)
        program = self.start()
        program.wait_ready()
        program.activate(MAIN_WINDOW)
        program.click(MAIN_WINDOW, 60, 110)  # a row of the grid: the grid has the focus
        program.menu(MAIN_WINDOW, 120, 10, *MODE_MENU, "Down", "Down", "Down", "Return")
        _, _, width, height = self.display.work_area()
        program.wait_outer_bounds((0, height - 19, width, 19))
        # No click: the keys go where the switch left the focus, and Enter looks the word up.
        program.type("house")
        program.keys("Return")
        self.assertIn("KU]A", program.edit_text(TRANSLATIONS, menu_at=SMALL_PICTURE))

    def test_both_dialogs_open_centred_on_the_screen_in_line(self):
        self.make_dictionaries(DICTIONARY)
        self.write_settings("Left=0", "Top=749", "Width=1024", "Height=19", "DictMode=line",
                            "Lenguage=English", "AlwaysOnTop=Normal", "TranslateDirection=E>S")
        program = self.start()
        program.wait_ready()
        # Menu from the small picture: Copy, Add words, Edit words, direction, Mode, Always on
        # top, Options.
        for downs, title in ((7, "Zolvik V2.0 - Options"), (2, "Zolvik V2.0 - Add words")):
            with self.subTest(title):
                program.menu(MAIN_WINDOW, *SMALL_PICTURE, *["Down"] * downs, "Return", button=1)
                dialog = program.wait_window(title)
                # Centred with the dialog's own frame: (extent - outer extent) / 2, a half to
                # the even neighbour, on the 1024 x 768 screen.
                def centred():
                    left, top, width, height = program.outer_bounds(dialog)
                    return (left, top) == (round((1024 - width) / 2), round((768 - height) / 2))
                try:
                    poll_until(centred, f"{title} centred", on_timeout=lambda: f" (seen at "
                               f"{program.outer_bounds(dialog)})")
                finally:
                    program.close(dialog)
                program.wait_no_window(title)


if __name__ == "__main__":
    unittest.main()
