"""Start-up and close of the real program: the settings file, the tables, failures on the way."""

import os
import stat
import time
import unittest

from harness import APPLICATION_TITLE, MAIN_CAPTION, MAIN_WINDOW, E2ETestCase, crlf

DICTIONARY = [("forest", "šuma"), ("wood", "šuma"), ("house", "kuća"), ("apple", "jabuka")]

# What a run in "mode2" at 100, 120, 282 x 317, in English, not on top, direction E>S writes.
MODE2_SETTINGS = crlf("Left=100", "Top=120", "Width=282", "Height=317", "DictMode=mode2",
                      "Lenguage=English", "AlwaysOnTop=Normal", "AutoTranslate=xyz",
                      "TranslateDirection=E>S")


class StartAndCloseTest(E2ETestCase):

    def test_close_without_user_action_writes_back_what_was_read(self):
        self.make_dictionaries(DICTIONARY)
        # Keys in another case and order, an unknown key and a repeated key: the file written at
        # close has the nine keys in their own spelling and order, each once, and nothing else.
        self.write_settings("TranslateDirection=E>S", "LEFT=100", "Top=120", "Width=282",
                            "Height=317", "Theme=dark", "DictMode=mode2", "Lenguage=English",
                            "AlwaysOnTop=Normal", "AutoTranslate=xyz", "Top=999")
        tables = {name: self.tool.pairs(self.path(name)) for name in ("Zolvik.dat", "UserDB.dat")}

        program = self.start()
        program.wait_ready()
        self.assertEqual(program.title(MAIN_WINDOW), MAIN_CAPTION)
        program.wait_outer_bounds((100, 120, 282, 317))
        program.close()

        program.wait_clean_exit()
        self.assertEqual(self.read("Zolvik.ini"), MODE2_SETTINGS)
        for name, entries in tables.items():
            self.assertEqual(self.tool.pairs(self.path(name)), entries, name)

    def test_missing_dictionary_shows_one_error_and_writes_no_table(self):
        self.make_dictionaries(DICTIONARY)
        os.remove(self.path("Zolvik.dat"))
        self.write_settings("Left=100", "Top=120", "Width=282", "Height=317", "DictMode=mode2",
                            "Lenguage=English")
        user_table = self.read("UserDB.dat")

        program = self.start()
        program.dismiss(APPLICATION_TITLE, timeout=15)
        program.wait_ready()
        time.sleep(0.5)
        self.assertEqual(program.boxes(APPLICATION_TITLE), [], "a second error box")
        program.close()

        program.wait_clean_exit()
        self.assertFalse(os.path.exists(self.path("Zolvik.dat")), "Zolvik.dat was created")
        self.assertEqual(self.read("UserDB.dat"), user_table, "UserDB.dat was touched")

    def test_read_only_settings_file_keeps_the_program_running(self):
        self.make_dictionaries(DICTIONARY)
        self.write_settings("Left=100", "Top=120", "Width=282", "Height=317", "DictMode=mode2",
                            "Lenguage=English", "AlwaysOnTop=Normal", "AutoTranslate=xyz",
                            "TranslateDirection=E>S", "Theme=dark")
        read_only = self.read("Zolvik.ini")
        os.chmod(self.path("Zolvik.ini"), 0o444)

        program = self.start()
        program.wait_ready()
        program.close()
        program.dismiss(APPLICATION_TITLE)
        time.sleep(0.5)
        self.assertTrue(program.running(), "the program ended although its settings were not saved")
        self.assertEqual(len(program.windows(MAIN_WINDOW)), 1, "the main window is gone")
        self.assertEqual(self.read("Zolvik.ini"), read_only)

        # Closing again runs the whole close again; now the file can be replaced.
        os.chmod(self.path("Zolvik.ini"), stat.S_IRUSR | stat.S_IWUSR)
        program.close()
        program.wait_clean_exit()
        # Place and size are the business of the test above; here the codes must survive.
        lines = self.read("Zolvik.ini").split(b"\r\n")
        for line, key in zip(lines, (b"Left", b"Top", b"Width", b"Height")):
            self.assertRegex(line, rb"^" + key + rb"=-?\d+$")
        self.assertEqual(b"\r\n".join(lines[4:]), MODE2_SETTINGS.split(b"\r\n", 4)[4])


    def test_a_bad_number_loses_none_of_the_other_settings(self):
        self.make_dictionaries(DICTIONARY)
        self.write_settings("Left=100", "Top=120", "Width=abc", "Height=317", "DictMode=lite",
                            "Lenguage=English", "AutoTranslate=keepme")

        program = self.start()
        program.dismiss(APPLICATION_TITLE, timeout=15)  # "'abc' is not a valid integer value."
        program.wait_ready()
        program.close()
        program.wait_clean_exit()
        lines = self.read("Zolvik.ini").split(b"\r\n")
        for line, key in zip(lines, (b"Left", b"Top", b"Width", b"Height")):
            self.assertRegex(line, rb"^" + key + rb"=-?\d+$")
        self.assertEqual(lines[4:], [b"DictMode=lite", b"Lenguage=English",
                                     b"AutoTranslate=keepme", b""])


class SavedStateComesBackTest(E2ETestCase):

    def test_mode_place_and_size_come_back_at_the_next_start(self):
        self.make_dictionaries(DICTIONARY)
        self.write_settings("Left=100", "Top=120", "Width=282", "Height=317", "DictMode=mode2",
                            "Lenguage=English", "AlwaysOnTop=Normal", "TranslateDirection=E>S")

        program = self.start()
        program.wait_ready()
        # Popup menu over the banner: Copy, Add words, Edit words, Mode > One fields.
        program.menu(MAIN_WINDOW, 120, 10, "Down", "Down", "Down", "Down", "Right", "Down", "Return")
        centred = program.outer_bounds()
        program.wait_outer_bounds((centred[0], centred[1], 282, 317))
        # Drag the window by its icon (the form's own drag, not the window manager's).
        program.drag(MAIN_WINDOW, (20, 20), (60, 40))
        moved = (centred[0] + 60, centred[1] + 40, 282, 317)
        program.wait_outer_bounds(moved)
        program.close()
        program.wait_clean_exit()
        saved = self.read("Zolvik.ini")
        self.assertEqual(saved, crlf(f"Left={moved[0]}", f"Top={moved[1]}", "Width=282",
                                     "Height=317", "DictMode=mode1", "Lenguage=English",
                                     "AlwaysOnTop=Normal", "TranslateDirection=E>S"))

        again = self.start()
        again.wait_ready()
        again.wait_outer_bounds(moved)
        again.close()
        again.wait_clean_exit()
        self.assertEqual(self.read("Zolvik.ini"), saved)


if __name__ == "__main__":
    unittest.main()
