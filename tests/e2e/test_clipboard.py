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
        return program.edit_text(edit, menu_at=SMALL_PICTURE)

    def start_ready(self):
        self.make_dictionaries(DICTIONARY)
        self.write_settings(*SETTINGS)
        program = self.start()
        program.wait_ready()
        return program

    def assert_clipboard_stays(self, text, targets=None, seconds=1.5):
        """The clipboard keeps `text` (and the formats `targets`) for a while."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            self.assertEqual(self.clipboard.text(), text)
            if targets is not None:
                self.assertEqual(self.clipboard.targets(), targets)
            time.sleep(0.1)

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
        self.assert_clipboard_stays("  šifra")
        self.assertEqual(self.edit_text(program, INPUT_EDIT), "abc")

    def test_text_beside_other_formats_is_looked_up_and_every_format_stays_offered(self):
        program = self.start_ready()
        # A file manager's copy: the files as a list beside their names, and formatted text.
        offered = {"UTF8_STRING": "  šuma", "text/plain;charset=utf-8": "  šuma",
                   "text/html": "<b>šuma</b>", "text/uri-list": "file:///tmp/%C5%A1uma\r\n"}
        self.clipboard.offer(offered)
        targets = sorted(["TARGETS", *offered])
        self.assertEqual(self.clipboard.targets(), targets)
        self.assert_clipboard_stays("  šuma", targets)
        self.assertEqual(self.edit_text(program, INPUT_EDIT), "{uma")
        translations = self.edit_text(program, TRANSLATIONS)
        for word in ("FOREST", "WOOD"):
            self.assertIn(word, translations)

    def test_serbian_cyrillic_is_looked_up_in_latin_and_left_alone(self):
        program = self.start_ready()  # direction S>E
        self.clipboard.copy("шума")
        self.assert_clipboard_stays("шума")
        self.assertEqual(self.edit_text(program, INPUT_EDIT), "{uma")
        translations = self.edit_text(program, TRANSLATIONS)
        for word in ("FOREST", "WOOD"):
            self.assertIn(word, translations)

    def test_unticked_box_survives_a_restart_and_leaves_copied_text_alone(self):
        program = self.start_ready()
        program.menu(MAIN_WINDOW, *SMALL_PICTURE, "Up", "Up", "Up", "Return", button=1)  # Options
        dialog = program.wait_window("Zolvik V2.0 - Options")
        program.click(dialog, 175, 136)  # "Translate Clipboard"
        program.click(dialog, 205, 188)  # OK
        program.wait_no_window("Zolvik V2.0 - Options")
        program.close()
        program.wait_clean_exit()
        self.assertIn(b"AutoTranslate=No\r\n", self.read("Zolvik.ini"))

        program = self.start()
        program.wait_ready()
        program.click(MAIN_WINDOW, *INPUT_EDIT)
        program.keys("ctrl+a")
        program.type("abc")
        self.clipboard.copy("  šuma")
        self.assert_clipboard_stays("  šuma")
        self.assertEqual(self.edit_text(program, INPUT_EDIT), "abc")

    def test_menu_opens_while_a_hung_owner_holds_the_clipboard(self):
        program = self.start_ready()
        self.clipboard.hang()
        time.sleep(0.3)  # the change has reached the program, which now waits for an answer
        # Blocked on the owner, the window would not even take the click for seconds.
        program.menu(MAIN_WINDOW, *SMALL_PICTURE, "Escape", button=1, timeout=2)
        # Given up on, the owner holds up nothing that follows.
        self.clipboard.copy("  šuma")
        self.clipboard.wait_text("{uma")
        self.assertEqual(self.edit_text(program, INPUT_EDIT), "{uma")


if __name__ == "__main__":
    unittest.main()
