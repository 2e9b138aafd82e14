"""The clipboard under Wayland: the program's windows are X11 clients through XWayland, and what
native Wayland programs copy reaches it through the compositor's data-control protocol, also
while a native Wayland window has the focus (when several compositors pass nothing on to X11).

Under sway, kwin_wayland and mutter, each run headless: copies with wl-copy while a native window
(wev) has the focus, each seen taken when the program puts its normalised form back (STRING),
which it does after the lookup. mutter offers no data-control protocol: there the program watches
XWayland's clipboard, which mutter keeps in step with the Wayland one. Under Xvfb with the small
test compositor, which offers only ext_data_control_manager_v1: the lookup's result read back
through the program's Copy command, each form of the text put back, and a password manager's copy
left alone.

Environment as for the other end-to-end tests (ZOLVIK, ZOLVIK_DICT); ZOLVIK_TEST_COMPOSITOR the
test compositor (by default beside the program's build, tests/data_control_compositor).
"""

import os
import shutil
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))
from harness import MAIN_WINDOW, DictTool, E2EError, E2ETestCase, Program, poll_until  # noqa: E402
from sessions import SYSTEM_PYTHON, TestCompositorSession, WaylandSession  # noqa: E402

COPIES = 50


def _needs(*tools):
    missing = [tool for tool in tools if not shutil.which(tool)]
    if missing:
        message = f"missing tools: {', '.join(missing)} (see scripts/install-deps)"
        if os.environ.get("ZOLVIK"):
            raise RuntimeError(message)  # run by CTest: fail, do not skip quietly
        raise unittest.SkipTest(message)
    for var in ("ZOLVIK", "ZOLVIK_DICT"):
        if not os.environ.get(var):
            raise unittest.SkipTest(f"{var} is not set (the path of the program or tool)")


class NativeCopies:
    """The tests under one headless compositor for the class, named by COMPOSITOR; mixed into an
    E2ETestCase per compositor."""

    COMPOSITOR = None
    COMPOSITOR_TOOLS = ()

    @classmethod
    def setUpClass(cls):
        _needs(*cls.COMPOSITOR_TOOLS, "Xwayland", "wl-copy", "wl-paste", "wev", "xhost",
               "xdotool", "xprop", "setpriv")
        cls.program_path = os.path.abspath(os.environ["ZOLVIK"])
        cls.tool = DictTool(os.path.abspath(os.environ["ZOLVIK_DICT"]))
        cls.display = WaylandSession(cls.COMPOSITOR)
        try:
            cls.display.start()
        except Exception:
            cls.display.stop()
            raise

    def start(self, bound_by_permissions=False):
        self.display.give(self.folder)
        program = Program(self, self.folder, argv=self.display.as_user([self.program_path]))
        self.programs.append(program)
        return program

    def put_back_text(self):
        """The clipboard's 8-bit text (STRING) where the program's write-back shows."""
        return self.display.paste("STRING")

    def test_copies_made_while_a_wayland_window_has_the_focus_are_taken(self):
        words = [(f"forest{i}", f"šuma{i}") for i in range(COPIES)]
        self.make_dictionaries(words)
        self.write_settings("Left=100", "Top=100", "Width=282", "Height=317", "DictMode=mode2",
                            "Lenguage=English", "AlwaysOnTop=Normal", "TranslateDirection=S>E")
        program = self.start()
        program.wait_ready()
        self.display.focus_native_window()

        taken, missed = [], []
        for english, serbian in words:
            # Leading blanks go and š becomes its code: the program's form differs from the
            # copied one, so it is put back, after the lookup.
            self.display.copy("  " + serbian)
            expected = serbian.replace("š", "{")
            seen = []
            def put_back():
                seen[:] = [self.put_back_text()]
                return seen[0] == expected
            try:
                poll_until(put_back, f"the program to put back {expected!r}", timeout=5)
                taken.append(serbian)
            except E2EError:
                missed.append((serbian, seen[0] if seen else None))
        print(f"\n{self.COMPOSITOR}: {len(taken)} of {COPIES} copies taken with a Wayland window "
              "focused", file=sys.stderr)
        self.assertEqual(len(taken), COPIES, f"missed (copied, STRING then): {missed}; "
                         f"{self.display.compositor} log: "
                         f"{self.display.log(self.display.compositor)}")
        # The native window kept the focus all along.
        self.assertIsNone(self.display.active_x11_window())
        self.assertTrue(program.running())


class SwayTest(NativeCopies, E2ETestCase):
    COMPOSITOR = "sway"
    COMPOSITOR_TOOLS = ("sway",)


class KWinTest(NativeCopies, E2ETestCase):
    COMPOSITOR = "kwin"
    COMPOSITOR_TOOLS = ("kwin_wayland",)


class MutterTest(NativeCopies, E2ETestCase):
    COMPOSITOR = "mutter"
    COMPOSITOR_TOOLS = ("mutter", "dbus-run-session", SYSTEM_PYTHON, "xclip")

    def put_back_text(self):
        # The program puts its text back through XWayland here. Under a heavy load mutter at
        # times leaves the Wayland side with the copied text when an X11 program takes the
        # clipboard within milliseconds of a Wayland copy (3 to 16 in 50 with 16 busy processes
        # on 15 cores), so the write-back is read where the program made it.
        return self.clipboard.text("STRING")


SETTINGS = ("Left=0", "Top=749", "Width=1024", "Height=19", "DictMode=line", "Lenguage=English",
            "AlwaysOnTop=Normal", "TranslateDirection=S>E")
DICTIONARY = [("forest", "šuma"), ("wood", "šuma"), ("house", "kuća")]
INPUT_EDIT = (70, 9)  # Edit3 of the one-line layout
TRANSLATIONS = (400, 9)  # Edit4
SMALL_PICTURE = (10, 9)  # Image3: a left click opens the popup menu
UTF8 = "text/plain;charset=utf-8"


class ExtDataControlTest(E2ETestCase):
    """Xvfb and openbox for the windows; the test compositor, offering only the newer protocol,
    as the Wayland side."""

    @classmethod
    def setUpClass(cls):
        _needs("Xvfb", "openbox", "xdotool", "xprop", "setxkbmap")
        program = os.path.abspath(os.environ["ZOLVIK"])
        compositor = os.environ.get("ZOLVIK_TEST_COMPOSITOR") or os.path.join(
            os.path.dirname(os.path.dirname(program)), "tests", "data_control_compositor")
        if not os.path.exists(compositor):
            raise RuntimeError(f"no test compositor at {compositor}")
        cls.program_path = program
        cls.tool = DictTool(os.path.abspath(os.environ["ZOLVIK_DICT"]))
        cls.display = TestCompositorSession(compositor, "ext")
        try:
            cls.display.start()
        except Exception:
            cls.display.stop()
            raise

    def wait_put_back(self, mime_type, expected):
        seen = []
        def held():
            seen[:] = [self.display.paste(mime_type)]
            return seen[0] == expected
        poll_until(held, f"the clipboard to hold {expected!r} as {mime_type}",
                   on_timeout=lambda: f" (it holds {seen[0] if seen else None!r})")

    def edit_text(self, program, edit):
        """The text of an edit of the one-line layout, read back through the program's Copy
        command once a picture took the clipboard."""
        self.display.copy({"image/png": "not really a picture"})
        poll_until(lambda: self.display.paste(UTF8) is None, "the clipboard to hold no text")
        program.click(MAIN_WINDOW, *edit)
        time.sleep(0.6)
        program.click(MAIN_WINDOW, *edit)
        time.sleep(0.3)
        program.menu(MAIN_WINDOW, *SMALL_PICTURE, "c", button=1)
        return poll_until(lambda: self.display.paste(UTF8), "the program's Copy to arrive")

    def test_copies_are_looked_up_and_put_back_and_secrets_left_alone(self):
        self.make_dictionaries(DICTIONARY)
        self.write_settings(*SETTINGS)
        program = self.start()
        program.wait_ready()

        self.display.copy({UTF8: "  šuma", "UTF8_STRING": "  šuma"})
        self.wait_put_back("STRING", "{uma")
        # Only the 8-bit forms carry the normalised text; a Unicode paste gives what was copied.
        for mime_type, expected in (("TEXT", "{uma"), (UTF8, "  šuma"), ("UTF8_STRING", "  šuma"),
                                    ("text/plain", "  šuma")):
            self.assertEqual(self.display.paste(mime_type), expected, mime_type)

        # Marked by a password manager: neither put back nor shown nor looked up.
        self.display.copy({UTF8: "  kuća", "x-kde-passwordManagerHint": "secret"})
        deadline = time.monotonic() + 1.5
        while time.monotonic() < deadline:
            self.assertEqual(self.display.paste(UTF8), "  kuća")
            time.sleep(0.1)
        # (The program's own Copy of "{uma" is taken too, but is the text it took last.)
        self.assertEqual(self.edit_text(program, INPUT_EDIT), "{uma")
        translations = self.edit_text(program, TRANSLATIONS)
        for word in ("FOREST", "WOOD"):
            self.assertIn(word, translations)
        self.assertNotIn("HOUSE", translations)


if __name__ == "__main__":
    unittest.main()
