"""The program from the keyboard alone: a first start cancelled with Esc, a lookup, a word added,
the options opened and cancelled, the layout switched, the menu opened and the program quit, with
no mouse event at all."""

import os
import shutil
import subprocess
import tempfile
import time
import unittest

from harness import MAIN_WINDOW, E2ETestCase, crlf

DICTIONARY = [("house", "kuca"), ("tree", "drvo")]
OPTIONS_TITLE = "Zolvik V2.0 - Opcije"
ADD_TITLE = "Zolvik V2.0 - Add"  # the menu's caption; no language is chosen yet


class KeyboardOnlyTest(E2ETestCase):

    def test_first_start_lookup_word_entry_options_layout_menu_and_quit(self):
        self.make_dictionaries(DICTIONARY)
        program = self.start()

        # The first start's options: Esc keeps "Dva polja" and "E>S", so that words are found.
        dialog = program.wait_window(OPTIONS_TITLE, timeout=30)
        program.activate(dialog)
        program.keys("Escape")
        program.wait_ready()
        _, _, width, height = self.display.work_area()
        mode2 = (round((width - 282) / 2), round((height - 317) / 2), 282, 317)
        program.wait_outer_bounds(mode2)

        # A lookup: the word typed into the focused English edit, Enter.
        program.activate(MAIN_WINDOW)
        program.type("house")
        program.keys("Return")

        # A word added: Ctrl+N, the two edits, Enter stores the pair and keeps the dialog; Esc.
        program.keys("ctrl+n")
        add = program.wait_window(ADD_TITLE)
        program.activate(add)
        program.type("bird")
        program.keys("Tab")
        program.type("ptica")
        program.keys("Return")
        time.sleep(0.3)
        self.assertTrue(program.windows(ADD_TITLE), "Enter closed the word entry dialog")
        program.keys("Escape")
        program.wait_no_window(ADD_TITLE)

        # The options opened and cancelled change nothing.
        program.activate(MAIN_WINDOW)
        program.keys("ctrl+o")
        options = program.wait_window(OPTIONS_TITLE)
        program.activate(options)
        program.keys("Down", "Escape")
        program.wait_no_window(OPTIONS_TITLE)
        program.wait_outer_bounds(mode2)

        # The menu key opens the program's menu (a window of its own); Esc closes it.
        program.activate(MAIN_WINDOW)
        before = set(program.windows())
        program.keys("Menu")
        program.poll_until(lambda: set(program.windows()) - before, "the popup menu to open")
        program.keys("Escape")
        program.poll_until(lambda: set(program.windows()) == before, "the popup menu to close")

        # The one-line layout: Ctrl+4; its translations line holds what the lookup found, which
        # Tab reaches and the Copy command's key puts on the clipboard.
        program.keys("ctrl+4")
        program.wait_outer_bounds((0, height - program.outer_bounds()[3], width,
                                   program.outer_bounds()[3]))
        program.activate(MAIN_WINDOW)
        program.keys("Tab", "ctrl+shift+c")
        program.poll_until(lambda: "KUCA" in (self.clipboard.text() or ""),
                           "the translation of HOUSE on the clipboard")

        # Quit: Ctrl+Q. The codes of the cancelled first start are saved with the layout chosen.
        program.keys("ctrl+q")
        program.wait_clean_exit()
        settings = self.read("Zolvik.ini")
        self.assertIn(b"DictMode=line\r\n", settings)
        self.assertIn(b"TranslateDirection=E>S\r\n", settings)
        self.assertIn(("BIRD", "PTICA"), self.tool.pairs(self.path("UserDB.dat")))
        self.assertFalse(os.path.exists(self.path("Zolvik.lock")), "a clean close left the lock")


class CommandLineTest(unittest.TestCase):
    """The program started where no window can be shown."""

    def test_without_a_display_it_says_so_in_one_line_whatever_its_arguments(self):
        program = os.environ.get("ZOLVIK")
        if not program:
            raise unittest.SkipTest("ZOLVIK is not set (the path of the program)")
        folder = tempfile.mkdtemp(prefix="zolvik-e2e-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        env = dict(os.environ, HOME=folder)
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
            env.pop(name, None)
        for args in ([], ["--help"], ["--version", "x"]):
            with self.subTest(args=args):
                done = subprocess.run([program, *args], cwd=folder, env=env, capture_output=True,
                                      text=True, timeout=30)
                self.assertEqual(done.returncode, 1)
                self.assertEqual(done.stdout, "")
                lines = done.stderr.splitlines()
                self.assertEqual(len(lines), 1, done.stderr)
                self.assertIn("DISPLAY is not set", lines[0])
                self.assertEqual(os.listdir(folder), [])


if __name__ == "__main__":
    unittest.main()
