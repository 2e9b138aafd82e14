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

        # In the 8-bit text leading blanks go, the Serbian letter becomes its code, the trailing
        # blank stays; the Unicode text stays as copied.
        self.clipboard.copy("  Šuma ")
        self.clipboard.wait_text("[uma ", target="STRING")
        self.assertEqual(self.clipboard.text(), "  Šuma ")
        self.assertEqual(self.edit_text(program, INPUT_EDIT), "[uma ")

        # The lookup runs S>E and lists every English word of the exact matches.
        self.clipboard.copy("šuma")
        self.clipboard.wait_text("{uma", target="STRING")
        translations = self.edit_text(program, TRANSLATIONS)
        for word in ("FOREST", "WOOD"):
            self.assertIn(word, translations)
        self.assertNotIn("HOUSE", translations)

        # A text whose normalised form is the last one taken is rewritten on the clipboard but
        # neither shown nor looked up again: what the user typed over it stays.
        self.clipboard.copy("  šuma")
        self.clipboard.wait_text("{uma", target="STRING")
        program.click(MAIN_WINDOW, *INPUT_EDIT)
        program.keys("ctrl+a")
        program.type("abc")
        self.clipboard.copy("šuma")
        self.clipboard.wait_text("{uma", target="STRING")
        self.assertEqual(self.edit_text(program, INPUT_EDIT), "abc")

        # A password manager's secret is left alone: not rewritten, not shown, not looked up.
        self.clipboard.copy("  šifra", secret=True)
        self.assert_clipboard_stays("  šifra")
        self.assertEqual(self.edit_text(program, INPUT_EDIT), "abc")

    def test_only_the_8bit_text_is_normalised_and_a_manager_taking_it_over_keeps_it(self):
        program = self.start_ready()
        self.clipboard.copy("  šuma")
        self.clipboard.wait_text("{uma", target="STRING")
        # Every Unicode form gives what the user copied, so a paste anywhere gives "šuma".
        for target in ("UTF8_STRING", "text/plain;charset=utf-8", "text/plain"):
            self.assertEqual(self.clipboard.text(target), "  šuma", target)
        self.assertEqual(self.clipboard.text("TEXT"), "{uma")
        self.assertEqual(self.clipboard.targets(),
                         sorted(["TARGETS", "TIMESTAMP", "UTF8_STRING", "STRING", "TEXT",
                                 "text/plain", "text/plain;charset=utf-8"]))
        self.assertEqual(self.edit_text(program, INPUT_EDIT), "{uma")

        # A clipboard manager takes the text over and offers it anew (Unicode only): the
        # program neither takes it back nor looks it up again.
        self.clipboard.copy("  šuma")
        self.clipboard.wait_text("{uma", target="STRING")
        program.click(MAIN_WINDOW, *INPUT_EDIT)
        program.keys("ctrl+a")
        program.type("abc")
        manager = self.clipboard.copy("  šuma")
        self.assert_clipboard_stays("  šuma")
        self.assertIsNone(manager.poll(), "the program took the clipboard back")
        self.assertIsNone(self.clipboard.text("STRING"))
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

    def test_program_ends_at_once_after_putting_a_text_back_beside_a_busy_manager(self):
        # A clipboard manager too busy to answer: an owner handing its text over at the end
        # would wait for it.
        self.clipboard.hang("CLIPBOARD_MANAGER")
        self.make_dictionaries(DICTIONARY)
        self.write_settings(*SETTINGS, "AutoTranslate=No")
        program = self.start()
        program.wait_ready()
        program.menu(MAIN_WINDOW, *SMALL_PICTURE, "Up", "Up", "Up", "Return", button=1)  # Options
        dialog = program.wait_window("Zolvik V2.0 - Options")
        program.click(dialog, 175, 136)  # "Translate Clipboard" on
        program.click(dialog, 205, 188)  # OK
        confirmed = time.monotonic()
        self.clipboard.copy("  šuma")
        self.clipboard.wait_text("{uma", target="STRING")
        time.sleep(max(0.0, confirmed + 1.0 - time.monotonic()))
        program.close()
        program.wait_clean_exit(timeout=5)
        self.assertIn(b"AutoTranslate=Yes\r\n", self.read("Zolvik.ini"))

    def test_menu_opens_while_a_hung_owner_holds_the_clipboard(self):
        program = self.start_ready()
        self.clipboard.hang()
        time.sleep(0.3)  # the change has reached the program, which now waits for an answer
        # Blocked on the owner, the window would not even take the click for seconds.
        program.menu(MAIN_WINDOW, *SMALL_PICTURE, "Escape", button=1, timeout=2)
        # Given up on, the owner holds up nothing that follows.
        self.clipboard.copy("  šuma")
        self.clipboard.wait_text("{uma", target="STRING")
        self.assertEqual(self.edit_text(program, INPUT_EDIT), "{uma")


class SerbianCopyTest(E2ETestCase):
    """A copied Serbian word is looked up Serbian to English with the default direction E>S."""

    DICTIONARY = [("house", "kuća"), ("woman", "žena"), ("forest", "šuma")]
    COPIED = [("kuća", "ku}a", "HOUSE"), ("кућа", "ku}a", "HOUSE"), ("ŽENA", "@ENA", "WOMAN")]

    def start_in(self, *settings):
        self.make_dictionaries(self.DICTIONARY)
        self.write_settings(*settings, "Lenguage=English", "AlwaysOnTop=Normal",
                            "TranslateDirection=E>S")
        program = self.start()
        program.wait_ready()
        return program

    def test_serbian_edit_is_filled_in_the_two_field_layout(self):
        program = self.start_in("Left=100", "Top=120", "Width=282", "Height=317", "DictMode=mode2")
        english_edit, serbian_edit, menu_at = (150, 30), (150, 64), (120, 10)
        for copied, taken, _ in self.COPIED:
            with self.subTest(copied=copied):
                program.click(MAIN_WINDOW, *english_edit)
                program.keys("ctrl+a")
                program.type("abc")
                self.clipboard.copy(copied)
                self.assertEqual(program.edit_text(serbian_edit, menu_at, button=3), taken)
                self.assertEqual(program.edit_text(english_edit, menu_at, button=3), "abc")

    def test_entry_is_found_in_the_line_layout(self):
        program = self.start_in("Left=0", "Top=749", "Width=1024", "Height=19", "DictMode=line")
        for copied, taken, english in self.COPIED:
            with self.subTest(copied=copied):
                self.clipboard.copy(copied)
                self.assertEqual(program.edit_text(INPUT_EDIT, SMALL_PICTURE), taken)
                self.assertIn(english, program.edit_text(TRANSLATIONS, SMALL_PICTURE))


if __name__ == "__main__":
    unittest.main()
