"""Words added through the word entry dialog reach both dictionary files, however the run ends."""

import signal
import unittest

from harness import E2ETestCase

SETTINGS = ("Left=100", "Top=120", "Width=282", "Height=317", "DictMode=mode2",
            "Lenguage=English", "AlwaysOnTop=Normal", "TranslateDirection=E>S")
DICTIONARY = [("forest", "šuma"), ("house", "kuća")]


class AddedWordsAreKeptTest(E2ETestCase):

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
                program.add_words(typed, open_with)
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
