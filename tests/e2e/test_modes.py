"""Switching the display mode on the real program: where the focus goes, where the dialogs open."""

import unittest

from harness import MAIN_WINDOW, E2ETestCase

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
        program.click(MAIN_WINDOW, 150, 30)  # Edit1 has the focus, as a user typing there
        program.menu(MAIN_WINDOW, 120, 10, *MODE_MENU, "Down", "Down", "Down", "Return")
        program.wait_outer_bounds((0, 768 - 19, 1024, 19))
        # No click: the keys go where the switch left the focus, and Enter looks the word up.
        program.type("house")
        program.keys("Return")
        self.assertIn("KU]A", program.edit_text(TRANSLATIONS, menu_at=SMALL_PICTURE))


if __name__ == "__main__":
    unittest.main()
