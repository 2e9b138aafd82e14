"""Files that are not what their names say: the program neither waits on them nor reads them
without end, says so in an error box, and leaves them as they were."""

import os
import stat
import time
import unittest

from harness import APPLICATION_TITLE, MAIN_WINDOW, E2ETestCase

DICTIONARY = [("house", "kuća"), ("apple", "jabuka")]


class SettingsFileThatIsNoFileTest(E2ETestCase):

    def check_start_and_close(self, make_settings, still_there):
        self.make_dictionaries(DICTIONARY)
        make_settings(self.path("Zolvik.ini"))

        program = self.start()
        # A FIFO used to stop the start-up for good; /dev/zero grew the program until memory ran
        # out. Now the start-up goes on after one error box.
        program.dismiss(APPLICATION_TITLE, timeout=15)
        program.wait_ready()
        time.sleep(0.5)
        self.assertEqual(program.boxes(APPLICATION_TITLE), [], "a second error box")
        self.assertEqual(len(program.windows(MAIN_WINDOW)), 1)
        program.close()
        program.wait_clean_exit()
        # A settings file that start-up could not read is not written over at close.
        self.assertTrue(still_there(self.path("Zolvik.ini")), "Zolvik.ini was replaced")

    def test_fifo(self):
        self.check_start_and_close(os.mkfifo,
                                   lambda path: stat.S_ISFIFO(os.lstat(path).st_mode))

    def test_link_to_dev_zero(self):
        self.check_start_and_close(lambda path: os.symlink("/dev/zero", path),
                                   lambda path: os.readlink(path) == "/dev/zero")


if __name__ == "__main__":
    unittest.main()
