"""End-to-end harness: the real program on a private X display, driven like a user would.

Each test class gets its own Xvfb display with a window manager (openbox, or the one named by
ZOLVIK_E2E_WM: "openbox", "icewm", "kwin_x11", "xfwm4" or "fluxbox"); each test gets a fresh
working folder with dictionary files made by the dictionary tool, and starts the program there.
Every wait is bounded: helpers poll and fail with a message that says what was awaited, and save a
screenshot of the display for the failure. Everything started is killed at the end of the test.

Environment: ZOLVIK (the program), ZOLVIK_DICT (the dictionary tool), ZOLVIK_E2E_WM (the window
manager). Tools: Xvfb, the window manager, xdotool, xclip, xprop, xwininfo; ImageMagick's `import`
for screenshots when present.
"""

import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import x11  # noqa: E402


def _maker_setting(name):
    """A constant of ui/maker_info.h, so that the captions here follow the program's own."""
    with open(os.path.join(HERE, "..", "..", "ui", "maker_info.h"), encoding="utf-8") as header:
        match = re.search(name + r'\[\]\s*=\s*"([^"]*)"', header.read())
    if not match:
        raise RuntimeError(f"{name} not found in ui/maker_info.h")
    return match.group(1)


class Pattern(str):
    """A window title given as an extended regular expression (plain strings match exactly)."""


def regex_literal(text):
    """`text` as an extended regular expression matching exactly that text (for xdotool)."""
    return "^" + re.sub(r"([\\.^$|?*+()\[\]{}])", r"\\\1", text) + "$"


APPLICATION_TITLE = _maker_setting("kApplicationTitle")  # "Zolvik V2.0", also the error box's title
MAIN_CAPTION = APPLICATION_TITLE + "  - " + _maker_setting("kWebPageUrl")
# The main window by the fixed start of its caption, so that a program built before the web
# address changed is still found (one test checks the whole caption).
MAIN_WINDOW = Pattern(regex_literal(APPLICATION_TITLE + "  - ")[:-1] + ".+$")
SPLASH_MS = 5000
ADD_WORDS_TITLE = APPLICATION_TITLE + " - Add words"  # the word entry dialog in English

POLL_S = 0.05
TIMEOUT_S = 10.0  # generous: the machines that run this are often busy
START_TIMEOUT_S = 45.0  # the splash alone takes 5 s; sanitizer builds start slowly
SHOTS = os.path.join(tempfile.gettempdir(), "zolvik-e2e-screenshots")

# The window managers the suite runs under, each started as a user's session would start it
# (no session manager), in a home of its own: icewm with its default taskbar at the bottom, as on
# a desktop; kwin_x11 (KDE Plasma's) with its Breeze decoration and xfwm4 (Xfce's, on its default
# settings), each on a D-Bus session of its own as on their desktops (xfwm4 reads its settings
# over it), compositing off (no GPU here: the frames are the same, the tests far lighter);
# fluxbox with its toolbar.
WINDOW_MANAGERS = {
    "openbox": ["openbox", "--sm-disable"],
    "icewm": ["icewm"],
    "kwin_x11": ["dbus-run-session", "--", "kwin_x11", "--replace"],
    "xfwm4": ["dbus-run-session", "--", "xfwm4", "--replace", "--compositor=off"],
    "fluxbox": ["fluxbox"],
}
# Files each window manager finds in its home, relative to it.
WINDOW_MANAGER_FILES = {
    "kwin_x11": {".config/kwinrc": "[org.kde.kdecoration2]\nlibrary=org.kde.breeze\n"
                                   "theme=Breeze\n\n[Compositing]\nEnabled=false\n"},
    # Its default style's wallpaper fails on a bare display and puts a message box in the way.
    "fluxbox": {".fluxbox/init": "session.styleOverlay: ~/.fluxbox/overlay\n",
                ".fluxbox/overlay": "background: none\n"},
}
# kwin_x11 publishes no _NET_WORKAREA (Plasma's panels tell it theirs): the whole screen is the
# work area there, as Qt also takes it.
NO_WORK_AREA = {"kwin_x11"}
WINDOW_MANAGER = os.environ.get("ZOLVIK_E2E_WM") or "openbox"
if WINDOW_MANAGER not in WINDOW_MANAGERS:
    raise RuntimeError(f"ZOLVIK_E2E_WM={WINDOW_MANAGER!r}: not one of {', '.join(WINDOW_MANAGERS)}")


def window_manager_tools(window_manager):
    """The programs a window manager's command runs (its D-Bus session too)."""
    command = WINDOW_MANAGERS[window_manager]
    return [command[0]] + ([command[2]] if command[0] == "dbus-run-session" else [])


REQUIRED_TOOLS = ("Xvfb", *window_manager_tools(WINDOW_MANAGER), "xdotool", "xclip", "xprop",
                  "xwininfo", "setxkbmap")


class E2EError(AssertionError):
    """A bounded wait ran out or a helper met something unexpected; fails the test."""


def crlf(*lines):
    """The bytes of a settings file: every line ended by CR LF."""
    return b"".join(line.encode("cp1250") + b"\r\n" for line in lines)


class Display:
    """A private Xvfb display with a window manager running on it."""

    def __init__(self, window_manager=WINDOW_MANAGER):
        self.name = None
        self.window_manager = window_manager
        self._xvfb = None
        self._wm = None
        self._wm_home = None
        self._wm_log = None
        self._home = None

    def start(self):
        read_end, write_end = os.pipe()
        self._xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = self._read_display_number(read_end)
        self.name = f":{number}"
        self._start_window_manager()
        # A keyboard with the Serbian Latin letters (QWERTZ; xdotool finds every letter by its
        # symbol). Without them xdotool remaps a key for each such letter it types, and the
        # mapping changes can swallow the clicks that follow.
        run(["setxkbmap", "-layout", "rs", "-variant", "latin"], env=self.env())

    def _start_window_manager(self):
        # A home of its own, so that no user's configuration changes what the tests see.
        if self._wm_home is None:
            self._wm_home = tempfile.mkdtemp(prefix="zolvik-e2e-wm-")
            for name, text in WINDOW_MANAGER_FILES.get(self.window_manager, {}).items():
                os.makedirs(os.path.dirname(os.path.join(self._wm_home, name)), exist_ok=True)
                with open(os.path.join(self._wm_home, name), "w", encoding="utf-8") as f:
                    f.write(text)
        runtime = os.path.join(self._wm_home, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        env = self.env(HOME=self._wm_home, XDG_CONFIG_HOME=os.path.join(self._wm_home, ".config"),
                       XDG_RUNTIME_DIR=runtime, ICEWM_PRIVCFG=os.path.join(self._wm_home, ".icewm"))
        self._wm_log = os.path.join(self._wm_home, "window-manager.log")
        with open(self._wm_log, "ab") as log:
            # A session of its own, so that everything it starts (kwin_x11's D-Bus daemon and the
            # services that bus starts) ends with it.
            self._wm = subprocess.Popen(WINDOW_MANAGERS[self.window_manager], env=env,
                                        stdout=log, stderr=subprocess.STDOUT,
                                        start_new_session=True)
        poll_until(self._window_manager_ready, f"{self.window_manager} to manage the display",
                   timeout=20, on_timeout=self._window_manager_output)

    def _window_manager_output(self):
        state = "running" if self.window_manager_running() else f"ended ({self._wm.returncode})"
        try:
            with open(self._wm_log, "rb") as f:
                tail = f.read()[-3000:].decode("utf-8", "replace")
        except OSError:
            tail = ""
        return f"; {self.window_manager} {state}; its output:\n{tail}"

    def work_area(self):
        """(left, top, width, height) of the work area the window manager leaves to windows."""
        out = run(["xprop", "-root", "_NET_WORKAREA"], env=self.env())
        if "=" not in out and self.window_manager in NO_WORK_AREA:
            out = run(["xprop", "-root", "_NET_DESKTOP_GEOMETRY"], env=self.env())
            return (0, 0, *(int(n) for n in re.findall(r"\d+", out.split("=", 1)[1])[:2]))
        return tuple(int(n) for n in re.findall(r"-?\d+", out.split("=", 1)[1])[:4])

    def window_manager_running(self):
        return self._wm is not None and self._wm.poll() is None

    def ensure_window_manager(self):
        """Starts the window manager again if it ended: without it no window of the program is
        ever mapped."""
        if self._wm is None or self._wm.poll() is not None:
            self._start_window_manager()

    def _read_display_number(self, fd):
        deadline = time.monotonic() + 10
        data = b""
        os.set_blocking(fd, False)
        try:
            while time.monotonic() < deadline:
                try:
                    chunk = os.read(fd, 64)
                except BlockingIOError:
                    chunk = None
                if chunk:
                    data += chunk
                    if data.endswith(b"\n"):
                        return int(data.strip())
                elif chunk == b"" or self._xvfb.poll() is not None:
                    break
                time.sleep(POLL_S)
        finally:
            os.close(fd)
        self.stop()
        raise E2EError("Xvfb did not report its display number")

    def _window_manager_ready(self):
        if not self.window_manager_running():
            raise E2EError(f"{self.window_manager} could not start headless"
                           + self._window_manager_output())
        out = run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK", "_NET_WORKAREA",
                   "_NET_DESKTOP_GEOMETRY"], env=self.env(), check=False)
        # The work area is published once the window manager knows its panels.
        return "window id" in out and ("_NET_WORKAREA(CARDINAL) =" in out or (
            self.window_manager in NO_WORK_AREA and "_NET_DESKTOP_GEOMETRY(CARDINAL) =" in out))

    def env(self, **extra):
        # A home of the display's own: what the program and the tools keep there (the file
        # dialog's history, for one) never reaches the user's.
        if self._home is None:
            self._home = tempfile.mkdtemp(prefix="zolvik-e2e-home-")
        env = dict(os.environ, DISPLAY=self.name, QT_QPA_PLATFORM="xcb", HOME=self._home,
                   XDG_CONFIG_HOME=os.path.join(self._home, ".config"),
                   XDG_CACHE_HOME=os.path.join(self._home, ".cache"),
                   XDG_DATA_HOME=os.path.join(self._home, ".local", "share"))
        env.pop("WAYLAND_DISPLAY", None)
        env.update(extra)
        return env

    def stop(self):
        if self._wm:
            # The window manager's whole session: what it started goes with it.
            _end_group(self._wm)
        if self._xvfb and self._xvfb.poll() is None:
            self._xvfb.terminate()
            try:
                self._xvfb.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self._xvfb.kill()
                self._xvfb.wait()
        for home in (self._wm_home, self._home):
            if home:
                shutil.rmtree(home, ignore_errors=True)
        self._wm_home = self._home = None


def _end_group(proc):
    """Ends a process started in a session of its own, and whatever else runs in that session."""
    for sig, wait in ((signal.SIGTERM, 5), (signal.SIGKILL, 5)):
        try:
            os.killpg(proc.pid, sig)
        except ProcessLookupError:
            break
        try:
            proc.wait(timeout=wait)
        except subprocess.TimeoutExpired:
            continue
        # The leader is gone; what it started may still be ending.
        deadline = time.monotonic() + wait
        while time.monotonic() < deadline:
            try:
                os.killpg(proc.pid, 0)
            except ProcessLookupError:
                return
            time.sleep(POLL_S)
    proc.poll()


def run(argv, env=None, check=True, timeout=TIMEOUT_S, input=None, cwd=None):
    """Runs a short command; its standard output as text (UTF-8, undecodable bytes escaped)."""
    try:
        done = subprocess.run(argv, env=env, cwd=cwd, input=input, capture_output=True,
                              timeout=timeout)
    except subprocess.TimeoutExpired:
        raise E2EError(f"{argv[0]} did not finish within {timeout} s: {argv}")
    if check and done.returncode != 0:
        raise E2EError(f"{argv} failed ({done.returncode}): "
                       f"{done.stderr.decode('utf-8', 'replace').strip()}")
    return done.stdout.decode("utf-8", "surrogateescape")


def poll_until(condition, what, timeout=TIMEOUT_S, on_timeout=None):
    """Calls `condition` every POLL_S until it returns something true, and returns that."""
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() >= deadline:
            detail = on_timeout() if on_timeout else ""
            raise E2EError(f"waited {timeout:.1f} s for {what}{detail}")
        time.sleep(POLL_S)


class Program:
    """One run of the program in a working folder on a display."""

    def __init__(self, test, folder, argv=None, env=None, log_folder=None):
        """Starts the program in `folder`; or `argv` (a command that ends by starting the
        program in place of itself, as the menu's launcher does) with the display's `env`."""
        self.test = test
        self.display = test.display
        self.folder = folder
        self.log_path = os.path.join(log_folder or folder, "program.log")
        self._log = open(self.log_path, "wb")
        self.started = time.monotonic()
        self.display.ensure_window_manager()
        self.proc = subprocess.Popen(argv or [test.program_path], cwd=folder,
                                     env=env or self.display.env(),
                                     stdout=self._log, stderr=subprocess.STDOUT)
        self.pid = self.proc.pid

    # --- life ---------------------------------------------------------------------------------

    def running(self):
        return self.proc.poll() is None

    def wait_exit(self, timeout=TIMEOUT_S):
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise E2EError(f"the program did not end within {timeout} s"
                           + self.test.screenshot("no-exit"))

    def wait_clean_exit(self, timeout=TIMEOUT_S):
        """Waits for the program to end with status 0; otherwise fails showing its output."""
        status = self.wait_exit(timeout)
        if status != 0:
            raise E2EError(f"the program ended with status {status}; its output:\n{self.log()}")

    def kill(self, sig=signal.SIGKILL):
        if self.running():
            os.kill(self.pid, sig)

    def finish(self):
        """Kills the program if it still runs; called at the end of every test."""
        if self.running():
            self.proc.kill()
        self.proc.wait()
        self._log.close()

    def log(self):
        with open(self.log_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    # --- windows ------------------------------------------------------------------------------
    # Qt gives a window a new native window when its frame or stay-on-top state changes, so
    # helpers take a window by its title (str) and look it up on each use; an id (int) is used
    # as it is.

    def windows(self, title=None, visible=True):
        """Window ids of this process, optionally only those whose title is exactly `title`."""
        argv = ["xdotool", "search", "--all"]
        if visible:
            argv.append("--onlyvisible")
        argv += ["--pid", str(self.pid)]
        if title is not None:
            argv += ["--name", title if isinstance(title, Pattern) else regex_literal(title)]
        out = run(argv, env=self.display.env(), check=False)
        return [int(w) for w in out.split()]

    def wait_window(self, title, timeout=TIMEOUT_S):
        """The one visible window titled exactly `title`."""
        def find():
            self._fail_if_ended(f"the window {title!r}")
            found = self.windows(title)
            return found[0] if len(found) == 1 else None
        return poll_until(find, f"one visible window titled {title!r}", timeout,
                          lambda: self.test.screenshot("no-window"))

    def window(self, window):
        return self.wait_window(window) if isinstance(window, str) else window

    def title(self, window):
        return run(["xdotool", "getwindowname", str(self.window(window))],
                   env=self.display.env()).rstrip("\n")

    def wait_no_window(self, title, timeout=TIMEOUT_S):
        poll_until(lambda: not self.windows(title), f"the window {title!r} to go away", timeout,
                   lambda: self.test.screenshot("window-stays"))

    def wait_ready(self, timeout=START_TIMEOUT_S):
        """Waits for the end of the splash: the main window is the only visible window of ours,
        and stays so for a moment (the end of the splash may still change its frame)."""
        steady = []
        def ready():
            self._fail_if_ended("the main window")
            if time.monotonic() - self.started < SPLASH_MS / 1000 - 0.5:
                return False
            main = self.windows(MAIN_WINDOW)
            if len(main) != 1 or set(self.windows()) != set(main):
                steady.clear()
                return False
            steady.append(main[0])
            return len(steady) >= 6 and len(set(steady[-6:])) == 1
        poll_until(ready, "the splash to end and the main window to show", timeout,
                   lambda: self.describe_windows() + self.test.screenshot("not-ready"))

    def describe_windows(self):
        """The program's windows, visible or not, with title and place, for failure messages."""
        lines = []
        for window in self.windows(visible=False):
            info = run(["xwininfo", "-id", str(window)], env=self.display.env(), check=False)
            title = re.search(r'xwininfo: Window id: \S+ (.*)', info)
            state = re.search(r"Map State:\s+(\S+)", info)
            where = re.search(r"-geometry\s+(\S+)", info)
            lines.append(f"  {window} {title.group(1) if title else '?'} "
                         f"{state.group(1) if state else '?'} {where.group(1) if where else '?'}")
        wm = "running" if self.display.window_manager_running() else "ENDED"
        return (f"; {self.display.window_manager} {wm}; windows of the program:\n" + "\n".join(lines) + "\n"
                f"program output:\n{self.log()}\n")

    def _fail_if_ended(self, what):
        if not self.running():
            raise E2EError(f"the program ended (status {self.proc.returncode}) while waiting for "
                           f"{what}; its output:\n{self.log()}")

    def close(self, window=MAIN_WINDOW):
        """Closes a window as its caption bar's close button would (through the window manager)."""
        x11.close_window(self.display.name, self.window(window))

    # --- input --------------------------------------------------------------------------------

    def xdotool(self, *args):
        return run(["xdotool", *map(str, args)], env=self.display.env())

    def activate(self, window):
        """Gives `window` the keyboard focus (bounded, unlike `windowactivate --sync`)."""
        window = self.window(window)
        self.xdotool("windowactivate", window)
        poll_until(lambda: run(["xdotool", "getactivewindow"], env=self.display.env(),
                               check=False).strip() == str(window),
                   f"window {window} to become active", on_timeout=lambda:
                   self.test.screenshot("not-active"))

    def click(self, window, x, y, button=1):
        """A click at client coordinates of `window`."""
        self.xdotool("mousemove", "--window", self.window(window), x, y)
        self.xdotool("click", button)

    def keys(self, *keys):
        """Key presses to the focused window, e.g. keys("ctrl+a", "Return")."""
        self.xdotool("key", "--delay", 40, *keys)

    def type(self, text):
        self.xdotool("type", "--delay", 40, text)

    def drag(self, window, start, offset, button=1, steps=8):
        """Presses at client point `start` of `window`, moves by `offset` in steps, releases."""
        self.xdotool("mousemove", "--window", self.window(window), *start)
        self.xdotool("mousedown", button)
        done = (0, 0)
        for i in range(1, steps + 1):
            target = (offset[0] * i // steps, offset[1] * i // steps)
            self.xdotool("mousemove_relative", "--", target[0] - done[0], target[1] - done[1])
            done = target
            time.sleep(0.03)
        self.xdotool("mouseup", button)

    def menu(self, window, x, y, *keys, button=3, timeout=TIMEOUT_S):
        """Opens the program's popup menu by a click at (x, y) and walks it with `keys`."""
        before = set(self.windows())
        self.click(window, x, y, button)
        poll_until(lambda: set(self.windows()) - before, "the popup menu to open", timeout,
                   on_timeout=lambda: self.test.screenshot("no-menu"))
        self.keys(*keys)

    def edit_text(self, edit, menu_at, button=1):
        """The text of the edit at client point `edit` of the main window, read back through the
        program's own Copy command from the popup menu opened by a left click at `menu_at` (the
        small picture of the one-line layout; `button` 3 for the right click of the other
        layouts). Another program first copies a picture, so
        whatever text appears comes from that edit."""
        self.test.clipboard.set_image()
        # Copy takes the edit that has the focus when it runs. A click that only activates the
        # window may not reach the edit, so click again once the first has settled (apart by
        # more than a double-click, which would select a single word).
        self.click(MAIN_WINDOW, *edit)
        time.sleep(0.6)
        self.click(MAIN_WINDOW, *edit)
        time.sleep(0.3)
        self.menu(MAIN_WINDOW, *menu_at, "c", button=button)
        return self.test.clipboard.wait_any_text()

    def add_words(self, pairs, open_with="button", title=None, close=True):
        """Opens the word entry dialog ("button": the speed button "A" in "mode2"; "menu": the
        popup menu's "Add words") and confirms each pair; then closes the dialog if `close`."""
        title = title or ADD_WORDS_TITLE
        if open_with == "button":
            self.click(MAIN_WINDOW, 176, 8)  # the speed button "A"
        else:
            self.menu(MAIN_WINDOW, 120, 10, "Down", "Down", "Return")  # Copy, Add words
        dialog = self.wait_window(title)
        self.activate(dialog)
        for english, serbian in pairs:
            self.click(dialog, 100, 26)  # Edit1
            self.type(english)
            self.click(dialog, 100, 66)  # Edit2
            self.type(serbian)
            self.click(dialog, 261, 28)  # Button1, "&Add": stores and stays open
        if close:
            self.click(dialog, 261, 68)  # Button2, "&Close"
            self.wait_no_window(title)

    # --- geometry -----------------------------------------------------------------------------

    def outer_bounds(self, window=MAIN_WINDOW):
        """(left, top, width, height) of a window with its frame, as the program saves them."""
        window = self.window(window)
        env = self.display.env()
        info = run(["xwininfo", "-id", str(window)], env=env)
        value = lambda key: int(re.search(rf"{key}:\s+(-?\d+)", info).group(1))
        x, y = value("Absolute upper-left X"), value("Absolute upper-left Y")
        w, h = value("Width"), value("Height")
        extents = run(["xprop", "-id", str(window), "_NET_FRAME_EXTENTS"], env=env, check=False)
        match = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", extents)
        left, right, top, bottom = map(int, match.groups()) if match else (0, 0, 0, 0)
        return (x - left, y - top, w + left + right, h + top + bottom)

    def wait_outer_bounds(self, expected, window=MAIN_WINDOW, timeout=TIMEOUT_S):
        last = []
        def matches():
            try:
                last[:] = [self.outer_bounds(window)]
            except E2EError:  # the window was just replaced
                return False
            return last[0] == tuple(expected)
        poll_until(matches, f"window bounds {tuple(expected)}", timeout,
                   lambda: f" (last seen {last[0] if last else None})"
                   + self.test.screenshot("bounds"))

    # --- window manager state -----------------------------------------------------------------

    def _atoms(self, window, prop):
        """The atom names of a window's list property (empty when it has none)."""
        args = ["-root"] if window == "root" else ["-id", str(self.window(window))]
        out = run(["xprop", *args, prop], env=self.display.env(), check=False)
        _, _, value = out.partition("=")
        return set(re.findall(r"\w+", value)) if value else set()

    def net_wm_state(self, window=MAIN_WINDOW):
        """The states the window manager holds for `window`, e.g. {"_NET_WM_STATE_ABOVE"}."""
        return self._atoms(window, "_NET_WM_STATE")

    def allowed_actions(self, window):
        return self._atoms(window, "_NET_WM_ALLOWED_ACTIONS")

    def stays_on_top(self, window=MAIN_WINDOW):
        return "_NET_WM_STATE_ABOVE" in self.net_wm_state(window)

    def viewable(self, window=MAIN_WINDOW):
        """The window is mapped and every window above it in the tree too, so it can be seen."""
        try:
            info = run(["xwininfo", "-id", str(self.window(window))], env=self.display.env())
        except E2EError:
            return False
        return "Map State: IsViewable" in info

    def poll_until(self, condition, what, timeout=TIMEOUT_S):
        poll_until(condition, what, timeout, lambda: self.test.screenshot("poll"))

    def wait_state_held(self, on_top, window=MAIN_WINDOW, hold=1.0, timeout=TIMEOUT_S):
        """Waits until `window` is viewable with the above state `on_top`, and checks that both
        stay so for `hold` seconds (a window manager may write an older state over a new one)."""
        seen = []
        def settled():
            seen[:] = [(self.viewable(window), self.net_wm_state(window))]
            return seen[0][0] and (("_NET_WM_STATE_ABOVE" in seen[0][1]) == on_top)
        poll_until(settled, f"the window viewable with the above state {on_top}", timeout,
                   lambda: f" (last seen {seen})" + self.test.screenshot("state"))
        deadline = time.monotonic() + hold
        while time.monotonic() < deadline:
            if not settled():
                raise E2EError(f"the window lost its state within {hold} s: viewable, state = "
                               f"{seen[0]}" + self.test.screenshot("state-lost"))
            time.sleep(POLL_S)

    def stacking(self):
        """Every managed window of the display, bottom to top."""
        out = run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"], env=self.display.env())
        return [int(w, 16) for w in re.findall(r"0x[0-9a-fA-F]+", out)]

    def transient_for(self, window):
        out = run(["xprop", "-id", str(self.window(window)), "WM_TRANSIENT_FOR"],
                  env=self.display.env(), check=False)
        match = re.search(r"window id # (0x[0-9a-fA-F]+)", out)
        return int(match.group(1), 16) if match else None

    def wait_above(self, upper, lower=MAIN_WINDOW, timeout=TIMEOUT_S):
        """Waits until window `upper` is stacked above window `lower`."""
        upper, lower = self.window(upper), self.window(lower)
        order = []
        def above():
            order[:] = self.stacking()
            return upper in order and lower in order and order.index(upper) > order.index(lower)
        poll_until(above, f"window {upper} stacked above window {lower}", timeout,
                   lambda: f" (stacking {order})" + self.test.screenshot("stacking"))

    # --- boxes --------------------------------------------------------------------------------
    # Message boxes are dialogs; the splash, titled like the error box, is an ordinary window.

    def boxes(self, title):
        """Visible dialog windows of this process titled exactly `title`."""
        def is_dialog(window):
            kind = run(["xprop", "-id", str(window), "_NET_WM_WINDOW_TYPE"],
                       env=self.display.env(), check=False)
            return "_NET_WM_WINDOW_TYPE_DIALOG" in kind
        return [window for window in self.windows(title) if is_dialog(window)]

    def wait_box(self, title, timeout=TIMEOUT_S):
        """The one message box titled `title`."""
        def find():
            self._fail_if_ended(f"the box {title!r}")
            found = self.boxes(title)
            return found[0] if len(found) == 1 else None
        return poll_until(find, f"one message box titled {title!r}", timeout,
                          lambda: self.test.screenshot("no-box"))

    def dismiss(self, title, timeout=TIMEOUT_S):
        """Presses Enter in the message box titled `title` and waits for it to close."""
        box = self.wait_box(title, timeout)
        self.activate(box)
        self.keys("Return")
        poll_until(lambda: box not in self.windows(), "the message box to close",
                   on_timeout=lambda: self.test.screenshot("box-stays"))


class Clipboard:
    """The CLIPBOARD selection as other programs see it."""

    def __init__(self, test):
        self.test = test
        self.owners = []

    def _env(self):
        return self.test.display.env()

    def text(self, target="UTF8_STRING"):
        """The clipboard's text in the form `target` (UTF8_STRING, the other Unicode forms, or
        the 8-bit STRING, which is ISO 8859-1), or None when no program offers it."""
        done = subprocess.run(["xclip", "-selection", "clipboard", "-o", "-t", target],
                              env=self._env(), capture_output=True, timeout=TIMEOUT_S)
        if done.returncode != 0:
            return None
        return done.stdout.decode("latin-1" if target in ("STRING", "TEXT") else "utf-8")

    def wait_text(self, expected, target="UTF8_STRING", timeout=TIMEOUT_S):
        seen = []
        def has():
            seen[:] = [self.text(target)]
            return seen[0] == expected
        poll_until(has, f"the clipboard to hold {expected!r} as {target}", timeout,
                   lambda: f" (it holds {seen[0] if seen else None!r})"
                   + self.test.screenshot("clipboard"))

    def wait_any_text(self, timeout=TIMEOUT_S):
        """The first text that appears on the clipboard."""
        return poll_until(self.text, "some text on the clipboard", timeout,
                          lambda: self.test.screenshot("clipboard-empty"))

    def targets(self):
        """The names of the formats the clipboard offers, sorted; None when nobody owns it."""
        done = subprocess.run(["xclip", "-selection", "clipboard", "-o", "-t", "TARGETS"],
                              env=self._env(), capture_output=True, timeout=TIMEOUT_S)
        return sorted(done.stdout.decode().split()) if done.returncode == 0 else None

    def _own(self, targets, *command):
        """Another program takes the clipboard with `targets` (name -> text) and keeps it."""
        command = command or ("own-clipboard", json.dumps(targets))
        owner = subprocess.Popen(
            [sys.executable, os.path.join(HERE, "x11.py"), *command],
            env=self._env(), stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.owners.append(owner)
        line = owner.stdout.readline()
        if line.strip() != b"owned":
            raise E2EError(f"the clipboard helper failed: {owner.stderr.read().decode()}")
        return owner

    def copy(self, text, secret=False):
        """Another program copies `text`; with `secret`, marked as a password manager does."""
        targets = {"UTF8_STRING": text, "text/plain;charset=utf-8": text}
        if secret:
            targets["x-kde-passwordManagerHint"] = "secret"
        return self._own(targets)

    def offer(self, targets):
        """Another program copies several formats at once (name -> text)."""
        self._own(targets)

    def hang(self, selection="CLIPBOARD"):
        """Another program takes the clipboard (or `selection`, such as a clipboard manager's
        CLIPBOARD_MANAGER) and then answers nothing, ever."""
        self._own(None, "hang-clipboard", selection)

    def set_image(self):
        """Another program copies a picture: the clipboard then offers no text."""
        self._own({"image/png": "not really a picture"})
        poll_until(lambda: self.text() is None, "the clipboard to hold no text")

    def finish(self):
        for owner in self.owners:
            if owner.poll() is None:
                owner.kill()
            owner.wait()
            owner.stdout.close()
            owner.stderr.close()
        self.owners = []


class DictTool:
    """The dictionary file tool, for fixtures and for reading what the program wrote."""

    def __init__(self, path):
        self.path = path

    def __call__(self, *args, cwd=None):
        return run([self.path, *args], cwd=cwd, timeout=30)

    def from_tsv(self, folder, name, pairs):
        """Writes dictionary `name` in `folder` holding `pairs` of (English, Serbian) texts."""
        tsv = os.path.join(folder, name + ".tsv")
        with open(tsv, "w", encoding="utf-8", newline="\n") as f:
            for english, serbian in pairs:
                f.write(f"{english}\t{serbian}\n")
        self("from-tsv", tsv, os.path.join(folder, name), "--encoding", "utf-8")
        os.remove(tsv)

    def empty(self, folder, like, name):
        self("empty", os.path.join(folder, like), os.path.join(folder, name))

    def pairs(self, path):
        """The (English, Serbian) entries of a dictionary file in their stored form (ASCII with
        YUSCII codes), in the file's order. Texts with bytes from 0x80 up keep the tool's \\xHH."""
        out = self("dump", path, "--raw")
        unescape = lambda text: text.replace("\\\\", "\\")
        return [tuple(unescape(field) for field in line.split("\t"))
                for line in out.splitlines() if line]


class E2ETestCase(unittest.TestCase):
    """Base of the end-to-end tests: a display per class, a working folder per test."""

    display = None

    @classmethod
    def setUpClass(cls):
        missing = [tool for tool in REQUIRED_TOOLS if not shutil.which(tool)]
        if missing:
            # Run by CTest (which names the program) the tests must run, not quietly skip.
            if os.environ.get("ZOLVIK"):
                raise RuntimeError(f"missing tools: {', '.join(missing)} (see scripts/install-deps)")
            raise unittest.SkipTest(f"missing tools: {', '.join(missing)}")
        for var in ("ZOLVIK", "ZOLVIK_DICT"):
            if not os.environ.get(var):
                raise unittest.SkipTest(f"{var} is not set (the path of the program or tool)")
        cls.program_path = os.path.abspath(os.environ["ZOLVIK"])
        cls.tool = DictTool(os.path.abspath(os.environ["ZOLVIK_DICT"]))
        cls.display = Display()
        cls.display.start()

    @classmethod
    def tearDownClass(cls):
        if cls.display:
            cls.display.stop()

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="zolvik-e2e-")
        self.programs = []
        self.clipboard = Clipboard(self)
        self.addCleanup(self._clean_up)

    def _clean_up(self):
        for program in self.programs:
            program.finish()
        self.programs = []
        self.clipboard.finish()
        shutil.rmtree(self.folder, ignore_errors=True)

    # --- fixtures -----------------------------------------------------------------------------

    def path(self, name):
        return os.path.join(self.folder, name)

    def make_dictionaries(self, pairs):
        """Zolvik.dat holding `pairs`, and an empty UserDB.dat of the same kind."""
        self.tool.from_tsv(self.folder, "Zolvik.dat", pairs)
        self.tool.empty(self.folder, "Zolvik.dat", "UserDB.dat")

    def write_settings(self, *lines):
        with open(self.path("Zolvik.ini"), "wb") as f:
            f.write(crlf(*lines))

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def fresh_folder(self):
        """Ends what the test started so far and moves it to a new, empty working folder."""
        self._clean_up()
        self.folder = tempfile.mkdtemp(prefix="zolvik-e2e-")

    def start(self, bound_by_permissions=False):
        """Starts the program in the working folder. `bound_by_permissions`: held to the files'
        permissions even when the tests run as root, which may otherwise write anywhere: the
        program then starts without the capabilities that override them."""
        argv = None
        if bound_by_permissions and os.geteuid() == 0:
            argv = ["setpriv", "--bounding-set=-dac_override,-dac_read_search,-fowner", "--",
                    self.program_path]
        program = Program(self, self.folder, argv=argv)
        self.programs.append(program)
        return program

    def screenshot(self, label):
        """Saves the whole display as a PNG; returns a note naming the file, for messages."""
        if not shutil.which("import") or not self.display:
            return ""
        os.makedirs(SHOTS, exist_ok=True)
        name = os.path.join(SHOTS, f"{self.id().rsplit('.', 1)[-1]}-{label}.png")
        subprocess.run(["import", "-window", "root", name], env=self.display.env(),
                       capture_output=True, timeout=10)
        return f"; screenshot: {name}"
