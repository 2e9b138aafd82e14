"""Words added through the word entry dialog reach both dictionary files, however the run ends."""

import signal
import unittest

from harness import MAIN_WINDOW, E2ETestCase

SETTINGS = ("Left=100", "Top=120", "Width=282", "Height=317", "DictMode=mode2",
            "Lenguage=English", "AlwaysOnTop=Normal", "TranslateDirection=E>S")
DICTIONARY = [("forest", "šuma"), ("house", "kuća")]
ADD_WORDS_TITLE = "Zolvik V2.0 - Add words"


class AddedWordsAreKeptTest(E2ETestCase):

    def add_words(self, program, open_with, pairs):
        """Opens the word entry dialog with `open_with` and confirms each pair, then closes it."""
        if open_with == "button":
            program.click(MAIN_WINDOW, 176, 8)  # the speed button "A"
        else:
            program.menu(MAIN_WINDOW, 120, 10, "Down", "Down", "Return")  # Copy, Add words
        dialog = program.wait_window(ADD_WORDS_TITLE)
        program.activate(dialog)
        for english, serbian in pairs:
            program.click(dialog, 100, 26)  # Edit1
            program.type(english)
            program.click(dialog, 100, 66)  # Edit2
            program.type(serbian)
            program.click(dialog, 261, 28)  # Button1, "&Add": stores and stays open
        program.click(dialog, 261, 68)  # Button2, "&Close"
        program.wait_no_window(ADD_WORDS_TITLE)

    def test_added_words_reach_both_files(self):
        # Letters typed in small are stored in capitals, Serbian letters as their capital codes.
        typed = [("apple", "jabuka"), ("cherry", "trešnja"), ("forest", "šuma")]
        stored = [("APPLE", "JABUKA"), ("CHERRY", "TRE[NJA"), ("FOREST", "[UMA")]
        for open_with, ending in (("button", "close"), ("menu", "SIGTERM")):
            with self.subTest(open_with=open_with, ending=ending):
                self.fresh_folder()
                self.make_dictionaries(DICTIONARY)
                self.write_settings(*SETTINGS)
                main_before = self.tool.pairs(self.path("Zolvik.dat"))

                program = self.start()
                program.wait_ready()
                self.add_words(program, open_with, typed)
                if ending == "close":
                    program.close()
                    program.wait_clean_exit()
                else:
                    program.kill(signal.SIGTERM)
                    program.wait_exit()

                # A pair that is already there is added again: the user's words are a record.
                self.assertCountEqual(self.tool.pairs(self.path("Zolvik.dat")),
                                      main_before + stored)
                self.assertEqual(self.tool.pairs(self.path("UserDB.dat")), stored)


if __name__ == "__main__":
    unittest.main()
