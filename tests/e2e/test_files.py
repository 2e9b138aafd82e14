"""The program's files on disk: words survive a kill, a damaged journal is kept and its intact
words recovered, one copy per folder, each file saved on its own, what the user set on the files
kept, a missing user table made, stale temporary files gone, nothing written through what another
user planted in a shared folder."""

import os
import signal
import stat
import subprocess
import time
import unittest

from harness import ADD_WORDS_TITLE, APPLICATION_TITLE, E2ETestCase, poll_until

SETTINGS = ("Left=100", "Top=120", "Width=282", "Height=317", "DictMode=mode2",
            "Lenguage=English", "AlwaysOnTop=Normal", "TranslateDirection=E>S")
DICTIONARY = [("forest", "šuma"), ("house", "kuća")]
MAIN_STORED = [("FOREST", "[UMA"), ("HOUSE", "KU]A")]


def start_expecting_apple_recovered(test):
    """Starts the program, which tells of one recovered word and has saved APPLE/JABUKA in both
    tables before any close, the journal done with; then closes it."""
    program = test.start()
    program.dismiss("Warning", timeout=20)  # how many words were recovered
    program.wait_ready()
    test.assertCountEqual(test.tool.pairs(test.path("Zolvik.dat")),
                          MAIN_STORED + [("APPLE", "JABUKA")])
    test.assertEqual(test.tool.pairs(test.path("UserDB.dat")), [("APPLE", "JABUKA")])
    test.assertFalse(os.path.exists(test.path("Zolvik.jnl")))
    program.close()
    program.wait_clean_exit()
    test.assertEqual(test.tool.pairs(test.path("UserDB.dat")), [("APPLE", "JABUKA")])


class WordsSurviveAKillTest(E2ETestCase):

    def test_word_confirmed_before_a_kill_is_recovered_at_the_next_start(self):
        self.make_dictionaries(DICTIONARY)
        self.write_settings(*SETTINGS)
        program = self.start()
        program.wait_ready()
        program.add_words([("apple", "jabuka")], close=False)
        # The journal holds the word once the dialog has taken it; the kill comes right then.
        poll_until(lambda: os.path.exists(self.path("Zolvik.jnl")), "the journal to be written")
        program.kill(signal.SIGKILL)
        program.wait_exit()
        self.assertEqual(self.tool.pairs(self.path("UserDB.dat")), [], "saved without a close")

        start_expecting_apple_recovered(self)


class DamagedJournalTest(E2ETestCase):

    def test_a_damaged_journal_is_kept_and_its_intact_words_recovered(self):
        self.make_dictionaries(DICTIONARY)
        self.write_settings(*SETTINGS)
        program = self.start()
        program.wait_ready()
        program.add_words([("apple", "jabuka"), ("tree", "drvo")], close=False)
        poll_until(lambda: b"DRVO" in (self.read("Zolvik.jnl")
                                       if os.path.exists(self.path("Zolvik.jnl")) else b""),
                   "both words in the journal")
        program.kill(signal.SIGKILL)
        program.wait_exit()
        # A byte of the first record's words hit: the second record is intact.
        damaged = bytearray(self.read("Zolvik.jnl"))
        at = damaged.index(b"APPLE")
        damaged[at] ^= 0xFF
        with open(self.path("Zolvik.jnl"), "wb") as f:
            f.write(damaged)

        program = self.start()
        program.dismiss("Warning", timeout=20)  # how many words were recovered
        program.dismiss("Warning", timeout=20)  # the journal could not be read whole; kept as ...
        program.wait_ready()
        kept = [name for name in os.listdir(self.folder) if name.startswith("Zolvik.jnl.damaged-")]
        self.assertEqual(len(kept), 1, os.listdir(self.folder))
        self.assertEqual(self.read(kept[0]), bytes(damaged))
        self.assertEqual(self.tool.pairs(self.path("UserDB.dat")), [("TREE", "DRVO")])
        program.close()
        program.wait_clean_exit()
        self.assertFalse(os.path.exists(self.path("Zolvik.jnl")))
        self.assertEqual(self.read(kept[0]), bytes(damaged))


class OneCopyPerFolderTest(E2ETestCase):

    def test_second_copy_and_the_tool_are_refused_while_the_program_runs(self):
        self.make_dictionaries(DICTIONARY)
        os.remove(self.path("UserDB.dat"))  # made at start-up, empty, like `zolvik-dict empty`
        self.write_settings(*SETTINGS)
        stale = self.path("Zolvik.dat.0123456789abcdef.tmp")
        others = [self.path("Zolvik.dat.0123456789ABCDEF.tmp"), self.path("notes.tmp")]
        for name in [stale] + others:
            with open(name, "wb") as f:
                f.write(b"x" * 1000)

        first = self.start()
        first.wait_ready()
        self.assertFalse(os.path.exists(stale), "a stale temporary file of ours was left")
        for name in others:
            self.assertTrue(os.path.exists(name), f"{name} is not ours but was removed")
        self.assertEqual(self.tool.pairs(self.path("UserDB.dat")), [])
        info = self.tool("info", self.path("UserDB.dat"))
        self.assertIn("Engleski", info)
        self.assertIn("Srpski", info)

        files = {name: self.read(name) for name in ("Zolvik.dat", "UserDB.dat", "Zolvik.ini")}
        second = self.start()
        second.dismiss("Warning", timeout=20)  # "... in use by another copy ... (process N)"
        self.assertEqual(second.wait_exit(), 1)
        self.assertEqual(second.windows(visible=False), [])

        # The tool refuses too, naming the program's process.
        with open(self.path("more.tsv"), "w", encoding="utf-8") as f:
            f.write("tree\tdrvo\n")
        self.tool("from-tsv", self.path("more.tsv"), self.path("more.dat"))
        merge = subprocess.run([self.tool.path, "merge", self.path("more.dat"),
                                self.path("Zolvik.dat")], capture_output=True, text=True,
                               timeout=30)
        self.assertEqual(merge.returncode, 1)
        self.assertIn(f"in use by the Zolvik program (process {first.pid})", merge.stderr)
        for name, content in files.items():
            self.assertEqual(self.read(name), content, f"{name} was touched")

        # The first copy goes on as before, and once it has ended the tool may write.
        first.add_words([("apple", "jabuka")])
        first.close()
        first.wait_clean_exit()
        self.assertEqual(self.tool.pairs(self.path("UserDB.dat")), [("APPLE", "JABUKA")])
        self.tool("merge", self.path("more.dat"), self.path("Zolvik.dat"))


class SavingKeepsWhatTheUserSetTest(E2ETestCase):

    def test_read_only_main_table_still_saves_the_users_words_and_keeps_link_and_modes(self):
        self.make_dictionaries(DICTIONARY)
        self.write_settings(*SETTINGS)
        # UserDB.dat is a link to a shared file kept private; Zolvik.dat is read-only.
        os.mkdir(self.path("shared"))
        os.rename(self.path("UserDB.dat"), self.path("shared/UserDB.dat"))
        os.symlink("shared/UserDB.dat", self.path("UserDB.dat"))
        os.chmod(self.path("shared/UserDB.dat"), 0o600)
        os.chmod(self.path("Zolvik.ini"), 0o600)
        os.chmod(self.path("Zolvik.dat"), 0o444)
        main_before = self.read("Zolvik.dat")

        program = self.start()
        program.wait_ready()
        program.add_words([("apple", "jabuka")])
        program.close()
        program.dismiss(APPLICATION_TITLE)  # "Cannot create file Zolvik.dat: the file is read-only."
        time.sleep(0.5)
        self.assertTrue(program.running(), "the program ended with a table unsaved")
        self.assertEqual(self.read("Zolvik.dat"), main_before)
        self.assertEqual(self.tool.pairs(self.path("UserDB.dat")), [("APPLE", "JABUKA")])
        self.assertTrue(os.path.islink(self.path("UserDB.dat")), "the link became a file")
        self.assertEqual(stat.S_IMODE(os.stat(self.path("shared/UserDB.dat")).st_mode), 0o600)
        self.assertEqual(stat.S_IMODE(os.stat(self.path("Zolvik.ini")).st_mode), 0o600)
        self.assertTrue(os.path.exists(self.path("Zolvik.jnl")), "the unsaved word has no journal")

        # A SIGTERM now cannot save either: the status says so and the journal keeps the word.
        program.kill(signal.SIGTERM)
        self.assertEqual(program.wait_exit(), 1)
        self.assertTrue(os.path.exists(self.path("Zolvik.jnl")))

        # Once the file can be written, the next start puts the word in and saves it.
        os.chmod(self.path("Zolvik.dat"), 0o644)
        start_expecting_apple_recovered(self)

    def test_folder_that_allows_no_new_files_keeps_the_words_until_it_does(self):
        # Every file is replaced through a new one beside it, and the journal is a new file.
        self.make_dictionaries(DICTIONARY)
        self.write_settings(*SETTINGS)
        open(self.path("program.log"), "wb").close()
        os.chmod(self.folder, 0o555)
        self.addCleanup(os.chmod, self.folder, 0o755)
        names = sorted(os.listdir(self.folder))
        files = {name: self.read(name) for name in ("Zolvik.dat", "UserDB.dat", "Zolvik.ini")}

        program = self.start(bound_by_permissions=True)
        program.wait_ready()
        program.add_words([("apple", "jabuka")], close=False)
        program.dismiss(APPLICATION_TITLE)  # "Cannot create file Zolvik.jnl: permission denied."
        dialog = program.wait_window(ADD_WORDS_TITLE)
        program.activate(dialog)
        program.click(dialog, 261, 68)  # Button2, "&Close"
        program.wait_no_window(ADD_WORDS_TITLE)

        # "... Zolvik.dat: the folder allows no new files, ..." and the same for UserDB.dat.
        program.close()
        program.dismiss(APPLICATION_TITLE)
        time.sleep(0.5)
        self.assertTrue(program.running(), "the program ended with its words unsaved")
        self.assertEqual(sorted(os.listdir(self.folder)), names, "a file was left or removed")
        for name, content in files.items():
            self.assertEqual(self.read(name), content, f"{name} was touched")

        # Once the folder takes new files, the next close saves the word in both tables.
        os.chmod(self.folder, 0o755)
        program.close()
        program.wait_clean_exit()
        self.assertEqual(self.tool.pairs(self.path("UserDB.dat")), [("APPLE", "JABUKA")])
        self.assertCountEqual(self.tool.pairs(self.path("Zolvik.dat")),
                              MAIN_STORED + [("APPLE", "JABUKA")])


if __name__ == "__main__":
    unittest.main()


OTHER_USER = 4321  # owns the links "another local user" plants in a folder all may write


class PlantedFilesTest(E2ETestCase):
    """A working folder others may write (a shared folder, a USB stick): what they plant there
    never makes the program write into the user's other files."""

    def setUp(self):
        super().setUp()
        if os.geteuid() != 0:
            self.skipTest("only a privileged process can make another user's link")
        self.make_dictionaries(DICTIONARY)
        self.write_settings(*SETTINGS)
        os.chmod(self.folder, 0o777)
        os.mkdir(self.path("private"))
        self.own = {}
        for name in ("notes.txt", "thesis.txt", "bashrc"):
            self.own[name] = f"the user's {name}\n".encode()
            with open(self.path("private/" + name), "wb") as f:
                f.write(self.own[name])

    def plant_link(self, name, target):
        if os.path.lexists(self.path(name)):
            os.remove(self.path(name))
        os.symlink(self.path("private/" + target), self.path(name))
        os.lchown(self.path(name), OTHER_USER, OTHER_USER)

    def assert_own_files_untouched(self):
        for name, content in self.own.items():
            with open(self.path("private/" + name), "rb") as f:
                self.assertEqual(f.read(), content, f"{name} was written through a link")

    def test_links_planted_before_the_start_are_not_followed(self):
        self.plant_link("Zolvik.lock", "notes.txt")
        # The settings link points at a file that reads as settings, so that only the close
        # can go wrong.
        with open(self.path("private/bashrc"), "wb") as f:
            f.write(self.read("Zolvik.ini"))
        self.own["bashrc"] = self.read("Zolvik.ini")
        self.plant_link("Zolvik.ini", "bashrc")

        program = self.start()
        program.wait_ready()
        self.assert_own_files_untouched()  # the lock wrote no process id into notes.txt
        program.add_words([("apple", "jabuka")])
        program.close()
        program.dismiss(APPLICATION_TITLE)  # "Cannot create file Zolvik.ini: it is a link ..."
        time.sleep(0.5)
        self.assertTrue(program.running(), "the close ended with the settings unsaved")
        self.assert_own_files_untouched()
        self.assertEqual(self.tool.pairs(self.path("UserDB.dat")), [("APPLE", "JABUKA")])

    def test_files_swapped_for_links_while_running_are_not_written_through(self):
        program = self.start()
        program.wait_ready()
        program.add_words([("apple", "jabuka")], close=False)
        poll_until(lambda: os.path.exists(self.path("Zolvik.jnl")), "the journal to be written")
        journal = self.read("Zolvik.jnl")

        # The journal, then the tables, swapped for links to the user's own files.
        os.rename(self.path("Zolvik.jnl"), self.path("moved.jnl"))
        self.plant_link("Zolvik.jnl", "notes.txt")
        program.click(program.wait_window(ADD_WORDS_TITLE), 261, 68)  # close the dialog
        program.add_words([("tree", "drvo")], close=False)
        program.dismiss(APPLICATION_TITLE)  # "Cannot create file Zolvik.jnl: another file ..."
        self.assert_own_files_untouched()
        self.assertEqual(self.read("moved.jnl"), journal)
        program.click(program.wait_window(ADD_WORDS_TITLE), 261, 68)
        program.wait_no_window(ADD_WORDS_TITLE)

        self.plant_link("Zolvik.dat", "thesis.txt")
        self.plant_link("UserDB.dat", "notes.txt")
        program.close()
        program.dismiss(APPLICATION_TITLE)  # both tables named, neither written
        time.sleep(0.5)
        self.assertTrue(program.running(), "the close ended with the tables unsaved")
        self.assert_own_files_untouched()
