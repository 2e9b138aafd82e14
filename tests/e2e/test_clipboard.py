"""The clipboard watcher against other programs' clipboard, in the one-line layout.

The line layout shows the input edit and the translations line, so both can be read back through
the program's own Copy command: focus the edit with a click, open the menu from the small picture
at the left and choose "&Copy". Before that another program copies a picture, so the clipboard
holds no text and whatever text appears comes from that edit.
"""

import time
import unittest

from harness import MAIN_WINDOW, E2ETestCase

SETTINGS = ("Left=0", "Top=749", "Width=1024", "Height=19", "DictMode=line", "Lenguage=English",
            "AlwaysOnTop=Normal", "TranslateDirection=S>E")
DICTIONARY = [("forest", "šuma"), ("wood", "šuma"), ("house", "kuća"), ("shoe", "cipela")]
INPUT_EDIT = (70, 9)  # Edit3
TRANSLATIONS = (400, 9)  # Edit4
SMALL_PICTURE = (10, 9)  # Image3: a left click opens the popup menu


class ClipboardWatcherTest(E2ETestCase):

    def edit_text(self, program, edit):
        """The text of `edit`, read back through the program's own Copy command."""
        self.clipboard.set_image()
        # Copy takes the edit that has the focus when it runs. A click that only activates the
        # window may not reach the edit, so click again once the first has settled (apart by
        # more than a double-click, which would select a single word).
        program.click(MAIN_WINDOW, *edit)
        time.sleep(0.6)
        program.click(MAIN_WINDOW, *edit)
        time.sleep(0.3)
        program.menu(MAIN_WINDOW, *SMALL_PICTURE, "c", button=1)
        return self.clipboard.wait_any_text()

    def test_copied_text_is_normalised_shown_and_looked_up_once(self):
        self.make_dictionaries(DICTIONARY)
        self.write_settings(*SETTINGS)
        program = self.start()
        program.wait_ready()

        # Leading blanks go, the Serbian letter becomes its code, the trailing blank stays.
        self.clipboard.copy("  Šuma ")
        self.clipboard.wait_text("[uma ")
        self.assertEqual(self.edit_text(program, INPUT_EDIT), "[uma ")

        # The lookup runs S>E and lists every English word of the exact matches.
        self.clipboard.copy("šuma")
        self.clipboard.wait_text("{uma")
        translations = self.edit_text(program, TRANSLATIONS)
        for word in ("FOREST", "WOOD"):
            self.assertIn(word, translations)
        self.assertNotIn("HOUSE", translations)

        # A text whose normalised form is the last one taken is rewritten on the clipboard but
        # neither shown nor looked up again: what the user typed over it stays.
        self.clipboard.copy("  šuma")
        self.clipboard.wait_text("{uma")
        program.click(MAIN_WINDOW, *INPUT_EDIT)
        program.keys("ctrl+a")
        program.type("abc")
        self.clipboard.copy("šuma")
        self.clipboard.wait_text("{uma")
        self.assertEqual(self.edit_text(program, INPUT_EDIT), "abc")

        # A password manager's secret is left alone: not rewritten, not shown, not looked up.
        self.clipboard.copy("  šifra", secret=True)
        deadline = time.monotonic() + 1.5
        while time.monotonic() < deadline:
            self.assertEqual(self.clipboard.text(), "  šifra")
            time.sleep(0.1)
        self.assertEqual(self.edit_text(program, INPUT_EDIT), "abc")


if __name__ == "__main__":
    unittest.main()
