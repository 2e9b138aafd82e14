"""The program as a desktop installs it: the files of an install, its menu entry and AppStream
description checked by the freedesktop tools, the Debian package, and the menu entry's command
started on a private display in a fresh home.

Environment: ZOLVIK_BUILD (the build folder to install from), and, as for the end-to-end tests,
ZOLVIK and ZOLVIK_DICT. ZOLVIK_SANITIZE=ON leaves out the Debian package, which is never made
from a sanitizer build.
"""

import configparser
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
from harness import (APPLICATION_TITLE, START_TIMEOUT_S, E2EError,  # noqa: E402
                     E2ETestCase, Program, poll_until, regex_literal, run)

APP_ID = "org.example.zolvik"
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
INSTALLED_FILES = sorted([
    "usr/bin/zolvik",
    "usr/bin/zolvik-dict",
    "usr/bin/zolvik-start",
    "usr/libexec/zolvik/cldr-word-pairs",
    "usr/libexec/zolvik/make-starter-dictionary",
    "usr/libexec/zolvik/working-folder",
    "usr/libexec/zolvik/zolvik-message",
    "usr/share/zolvik/core-vocabulary.tsv",
    "usr/share/zolvik/yhelvb.fon",
    f"usr/share/applications/{APP_ID}.desktop",
    f"usr/share/metainfo/{APP_ID}.metainfo.xml",
    "usr/share/icons/hicolor/scalable/apps/zolvik.svg",
    *(f"usr/share/icons/hicolor/{n}x{n}/apps/zolvik.png" for n in ICON_SIZES),
    "usr/share/man/man1/zolvik.1.gz",
    "usr/share/man/man1/zolvik-dict.1.gz",
    "usr/share/man/man1/zolvik-start.1.gz",
    "usr/share/doc/zolvik/copyright",
    "usr/share/doc/zolvik/changelog.Debian.gz",
])
OPTIONS_DIALOG = APPLICATION_TITLE + " - Opcije"  # the first run's options dialog
OPTIONS_OK = (205, 188)  # its "&Ok" button, in client coordinates
INSTALL_TIMEOUT_S = 300
# The starter dictionary's sources besides FreeDict, each of which the first start can do without.
APERTIUM = "/usr/share/apertium/apertium-hbs-eng/hbs-eng.autobil.bin"
SERBIAN_SPELLING = "/usr/share/hunspell/sr_Latn_RS.dic"
CLDR = "/usr/share/unicode/cldr/common/main/sr_Latn.xml"
SOURCE_FOLDERS = ("ZOLVIK_DICTD_FOLDER", "ZOLVIK_APERTIUM_FOLDER", "ZOLVIK_HUNSPELL_FOLDER",
                  "ZOLVIK_CLDR_FOLDER", "ZOLVIK_CORE_VOCABULARY")


def build_folder():
    folder = os.environ.get("ZOLVIK_BUILD")
    if not folder:
        raise unittest.SkipTest("ZOLVIK_BUILD is not set (the build folder to install from)")
    return folder


def install(destdir):
    """Installs the build under /usr into `destdir`; the sorted list of the files installed."""
    run(["cmake", "--install", build_folder(), "--prefix", "/usr"],
        env=dict(os.environ, DESTDIR=destdir), timeout=INSTALL_TIMEOUT_S)
    return sorted(os.path.relpath(os.path.join(root, name), destdir)
                  for root, _, names in os.walk(destdir) for name in names)


def require(*tools):
    missing = [tool for tool in tools if not shutil.which(tool)]
    if missing:  # scripts/install-deps installs them, so a missing one is a failure
        raise E2EError(f"missing tools: {', '.join(missing)} (see scripts/install-deps)")


def desktop_entry(destdir):
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str
    parser.read(os.path.join(destdir, f"usr/share/applications/{APP_ID}.desktop"),
                encoding="utf-8")
    return parser["Desktop Entry"]


class InstalledFilesTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.destdir = tempfile.mkdtemp(prefix="zolvik-install-")
        cls.files = install(cls.destdir)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.destdir, ignore_errors=True)

    def path(self, relative):
        return os.path.join(self.destdir, relative)

    def test_install_holds_exactly_the_expected_files(self):
        self.assertEqual(self.files, INSTALLED_FILES)
        for program in ("zolvik", "zolvik-dict", "zolvik-start"):
            self.assertTrue(os.access(self.path("usr/bin/" + program), os.X_OK), program)

    def test_only_the_dictionary_tool_links_the_apertium_and_spelling_libraries(self):
        def libraries(program):
            return run(["ldd", self.path("usr/bin/" + program)])
        for library in ("liblttoolbox", "libhunspell"):
            self.assertIn(library, libraries("zolvik-dict"))
            self.assertNotIn(library, libraries("zolvik"))

    def test_desktop_entry_is_valid_and_names_the_program_in_both_languages(self):
        require("desktop-file-validate")
        run(["desktop-file-validate", self.path(f"usr/share/applications/{APP_ID}.desktop")])
        entry = desktop_entry(self.destdir)
        self.assertEqual(entry["Categories"], "Office;Dictionary;")
        self.assertEqual(entry["Icon"], "zolvik")
        for key in ("GenericName", "Comment"):
            for language in ("", "[sr@latin]", "[sr]"):
                self.assertTrue(entry.get(key + language), key + language)

    def test_metainfo_is_valid(self):
        require("appstreamcli")
        run(["appstreamcli", "validate", "--no-net",
             self.path(f"usr/share/metainfo/{APP_ID}.metainfo.xml")], timeout=60)

    def test_icons_have_their_sizes(self):
        for n in ICON_SIZES:
            with open(self.path(f"usr/share/icons/hicolor/{n}x{n}/apps/zolvik.png"), "rb") as f:
                header = f.read(24)
            self.assertEqual(header[:8], b"\x89PNG\r\n\x1a\n")
            self.assertEqual((int.from_bytes(header[16:20], "big"),
                              int.from_bytes(header[20:24], "big")), (n, n))


# A first start makes the whole starter dictionary before the program shows a window: seconds in
# an optimised build, close to a minute with the dictionary tool built under the sanitizers.
STARTER_TIMEOUT_S = START_TIMEOUT_S + (
    150.0 if os.environ.get("ZOLVIK_SANITIZE") == "ON" else 0.0)


@unittest.skipIf(os.environ.get("ZOLVIK_SANITIZE") == "ON",
                 "no Debian package from a sanitizer build")
class DebianPackageTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        require("cpack", "dpkg-deb", "dpkg-shlibdeps", "lintian")
        cls.out = tempfile.mkdtemp(prefix="zolvik-package-")
        run(["cpack", "-G", "DEB", "-B", cls.out], cwd=build_folder(), timeout=INSTALL_TIMEOUT_S)
        debs = [name for name in os.listdir(cls.out) if name.endswith(".deb")]
        if len(debs) != 1:
            raise E2EError(f"cpack made {debs} in {cls.out}")
        cls.deb = os.path.join(cls.out, debs[0])

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.out, ignore_errors=True)

    def field(self, name):
        return [part.strip() for part in run(["dpkg-deb", "-f", self.deb, name]).split(",")]

    def test_dependencies(self):
        depends = [part.split()[0] for part in self.field("Depends")]
        for package in ("libqt6core6", "libqt6gui6", "libqt6widgets6", "qt6-qpa-plugins",
                        "fonts-dejavu-core", "zlib1g"):
            self.assertIn(package, depends)
        # The tool's libraries for the Apertium data and the spelling check.
        for package in ("liblttoolbox3", "libhunspell-1.7-0"):
            self.assertIn(package, depends)
        # The starter dictionary's sources, which the first start does without when it must.
        self.assertEqual(self.field("Recommends"), ["dict-freedict-eng-srp",
                                                     "dict-freedict-srp-eng", "apertium-hbs-eng",
                                                     "hunspell-sr", "unicode-cldr-core",
                                                     "python3"])

    def test_holds_the_installed_files(self):
        listing = run(["dpkg-deb", "--contents", self.deb]).splitlines()
        files = sorted(line.split()[-1][2:] for line in listing if line.startswith("-"))
        self.assertEqual(files, INSTALLED_FILES)

    def test_lintian_finds_no_errors_and_the_programs_are_hardened(self):
        # Lintian's temporary files go into a folder of the test's own, removed after it.
        scratch = tempfile.mkdtemp(prefix="zolvik-lintian-")
        try:
            report = run(["lintian", "--fail-on", "error", "--display-info", self.deb],
                         env=dict(os.environ, TMPDIR=scratch), timeout=INSTALL_TIMEOUT_S)
        finally:
            shutil.rmtree(scratch, ignore_errors=True)
        # Built with Debian's flags: stack protector, _FORTIFY_SOURCE, immediate binding, RELRO.
        self.assertNotIn("hardening-", report)


class MenuEntryTest(E2ETestCase):
    """The menu entry's command, found on the PATH of an install, in a fresh home."""

    @classmethod
    def setUpClass(cls):
        cls.destdir = tempfile.mkdtemp(prefix="zolvik-install-")
        install(cls.destdir)
        command = shlex.split(desktop_entry(cls.destdir)["Exec"])
        cls.command = [word for word in command if not word.startswith("%")]
        super().setUpClass()

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        shutil.rmtree(cls.destdir, ignore_errors=True)

    def start_from_menu(self, home, **env):
        """Runs the menu entry's command as a desktop would, in `home`."""
        os.makedirs(home, exist_ok=True)
        path = os.path.join(self.destdir, "usr/bin") + os.pathsep + os.environ["PATH"]
        environment = self.display.env(HOME=home, PATH=path, **env)
        for name in ("ZOLVIK_HOME", "XDG_DATA_HOME", *SOURCE_FOLDERS):
            if name not in env:
                environment.pop(name, None)
        found = shutil.which(self.command[0], path=path)
        self.assertTrue(found and found.startswith(self.destdir), found)
        program = Program(self, home, argv=self.command, env=environment, log_folder=self.folder)
        self.programs.append(program)
        return program

    def working_folder(self, program):
        return os.readlink(f"/proc/{program.pid}/cwd")

    def test_first_start_makes_the_starter_dictionary_and_shows_the_main_window(self):
        home = os.path.join(self.folder, "home")
        program = self.start_from_menu(home)
        # No settings yet: the program asks for them first.
        program.wait_window(OPTIONS_DIALOG, timeout=STARTER_TIMEOUT_S)
        program.click(OPTIONS_DIALOG, *OPTIONS_OK)
        program.wait_ready()
        self.assertEqual(program.boxes(APPLICATION_TITLE), [])

        folder = os.path.join(home, ".local/share/zolvik")
        self.assertEqual(self.working_folder(program), folder)
        pairs = self.tool.pairs(os.path.join(folder, "Zolvik.dat"))
        self.assertGreater(len(pairs), 500)
        self.assertIn(("HOUSE", "KU]A"), pairs)  # Ć as its YUSCII code
        self.assertEqual(self.tool.pairs(os.path.join(folder, "UserDB.dat")), [])
        if all(os.path.exists(f) for f in (APERTIUM, SERBIAN_SPELLING, CLDR)):
            # The whole starter dictionary: the words a new user looks up first are there, on
            # the side a lookup in either direction searches.
            self.assertGreater(len(pairs), 15000)
            english = {e for e, _ in pairs}
            serbian = {s for _, s in pairs}
            for word in ("GOOD", "MAN", "WATER"):
                self.assertIn(word, english)
            for word in ("KU]A", "VODA", "^OVEK"):  # kuća, voda, čovek
                self.assertIn(word, serbian)

        program.close()
        program.wait_clean_exit()
        self.assertTrue(os.path.exists(os.path.join(folder, "Zolvik.ini")))
        # A clean close leaves no lock file behind (nor does a package's purge find one).
        self.assertFalse(os.path.exists(os.path.join(folder, "Zolvik.lock")))

    def test_help_prints_the_usage_and_makes_nothing(self):
        home = os.path.join(self.folder, "home")
        os.makedirs(home)
        path = os.path.join(self.destdir, "usr/bin") + os.pathsep + os.environ["PATH"]
        env = dict(self.display.env(HOME=home, PATH=path))
        for name in ("ZOLVIK_HOME", "XDG_DATA_HOME"):
            env.pop(name, None)
        for args, status, stream in ((["--help"], 0, "stdout"), (["-h"], 0, "stdout"),
                                     (["--frobnicate"], 2, "stderr"), (["a", "b"], 2, "stderr")):
            with self.subTest(args=args):
                done = subprocess.run([self.command[0], *args], env=env, capture_output=True,
                                      text=True, timeout=30)
                self.assertEqual(done.returncode, status)
                self.assertIn("Usage: zolvik-start", getattr(done, stream))
                self.assertEqual(os.listdir(home), [])

    def test_starts_in_zolvik_home_and_keeps_its_files(self):
        folder = os.path.join(self.folder, "own")
        os.makedirs(folder)
        self.tool.from_tsv(folder, "Zolvik.dat", [("forest", "šuma")])
        self.tool.empty(folder, "Zolvik.dat", "UserDB.dat")
        with open(os.path.join(folder, "Zolvik.dat"), "rb") as f:
            before = f.read()
        program = self.start_from_menu(os.path.join(self.folder, "home"), ZOLVIK_HOME=folder)
        program.wait_window(OPTIONS_DIALOG, timeout=START_TIMEOUT_S)
        self.assertEqual(self.working_folder(program), folder)
        with open(os.path.join(folder, "Zolvik.dat"), "rb") as f:
            self.assertEqual(f.read(), before)

    def test_a_working_folder_named_like_an_option_is_a_folder(self):
        home = os.path.join(self.folder, "home")
        program = self.start_from_menu(home, ZOLVIK_HOME="-x")
        program.wait_window(OPTIONS_DIALOG, timeout=START_TIMEOUT_S)
        folder = os.path.join(home, "-x")
        self.assertEqual(self.working_folder(program), folder)
        self.assertGreater(len(self.tool.pairs(os.path.join(folder, "Zolvik.dat"))), 500)

    def test_a_start_without_the_other_sources_says_what_is_missing_and_goes_on(self):
        empty = os.path.join(self.folder, "no-sources")
        os.makedirs(empty)
        home = os.path.join(self.folder, "home")
        program = self.start_from_menu(home, ZOLVIK_APERTIUM_FOLDER=empty,
                                       ZOLVIK_HUNSPELL_FOLDER=empty, ZOLVIK_CLDR_FOLDER=empty)
        env = self.display.env()

        def notice():  # the box's title is the program's title alone
            found = run(["xdotool", "search", "--onlyvisible", "--name",
                         "^" + regex_literal(APPLICATION_TITLE) + "$"], env=env,
                        check=False).split()
            return found if found else None
        boxes = poll_until(notice, "the notice", START_TIMEOUT_S,
                           lambda: self.screenshot("no-notice"))
        # The program starts all the same, with FreeDict's words and the core vocabulary.
        program.wait_window(OPTIONS_DIALOG, timeout=START_TIMEOUT_S)
        program.activate(int(boxes[0]))
        program.keys("Return")
        poll_until(lambda: notice() is None, "the notice closed", START_TIMEOUT_S,
                   lambda: self.screenshot("notice-stays"))
        self.assertIn("apertium-hbs-eng hunspell-sr unicode-cldr-core", program.log())
        pairs = self.tool.pairs(os.path.join(home, ".local/share/zolvik", "Zolvik.dat"))
        self.assertIn(("HOUSE", "KU]A"), pairs)
        self.assertIn(("SORRY", "IZVINI"), pairs)  # the core vocabulary

    def test_the_folder_of_an_earlier_version_is_kept_and_said_once(self):
        home = os.path.join(self.folder, "home")
        earlier = os.path.join(home, "Zolvik")
        os.makedirs(earlier)
        self.tool.from_tsv(earlier, "Zolvik.dat", [("forest", "šuma")])
        self.tool.empty(earlier, "Zolvik.dat", "UserDB.dat")
        env = self.display.env()

        def box():
            found = run(["xdotool", "search", "--onlyvisible", "--name",
                         regex_literal(APPLICATION_TITLE)], env=env, check=False).split()
            return found[0] if len(found) == 1 else None
        first = self.start_from_menu(home)
        window = poll_until(box, "the note about the earlier folder", START_TIMEOUT_S,
                            lambda: self.screenshot("no-note"))
        first.activate(int(window))
        first.keys("Return")
        first.wait_window(OPTIONS_DIALOG, timeout=START_TIMEOUT_S)
        self.assertEqual(self.working_folder(first), earlier)
        self.assertIn(earlier, first.log())
        first.kill()
        first.proc.wait()

        # The second start goes there without a word.
        second = self.start_from_menu(home)
        second.wait_window(OPTIONS_DIALOG, timeout=START_TIMEOUT_S)
        self.assertEqual(self.working_folder(second), earlier)
        self.assertNotIn("earlier version", second.log())

    def test_missing_freedict_is_said_in_a_message_box(self):
        empty = os.path.join(self.folder, "no-dictionaries")
        os.makedirs(empty)
        home = os.path.join(self.folder, "home")
        launcher = self.start_from_menu(home, ZOLVIK_DICTD_FOLDER=empty)
        env = self.display.env()

        def box():
            found = run(["xdotool", "search", "--onlyvisible", "--name",
                         regex_literal(APPLICATION_TITLE)], env=env, check=False).split()
            return found[0] if len(found) == 1 else None
        window = poll_until(box, "the message box", START_TIMEOUT_S,
                            lambda: self.screenshot("no-box"))
        kind = run(["xprop", "-id", window, "_NET_WM_WINDOW_TYPE"], env=env)
        self.assertIn("_NET_WM_WINDOW_TYPE_DIALOG", kind)
        launcher.activate(int(window))
        launcher.keys("Return")
        self.assertEqual(launcher.wait_exit(), 1)
        self.assertIn("dict-freedict-eng-srp dict-freedict-srp-eng", launcher.log())
        self.assertEqual(os.listdir(os.path.join(home, ".local/share/zolvik")), [])


if __name__ == "__main__":
    unittest.main()
