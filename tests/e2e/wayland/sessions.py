"""Wayland sessions for the end-to-end tests: a real compositor run headless (sway, kwin_wayland)
with XWayland for the program's windows, or Xvfb with the small test compositor beside it.

The compositors refuse to run as root (sway) or need a session of their own, so when the tests
run as root a system user of their own runs the compositor, the Wayland programs and the program
under test (`USER`, made with useradd the first time). Each session has its own runtime folder
and home, removed at the end.
"""

import os
import pwd
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from harness import E2EError, poll_until, run, Display  # noqa: E402

USER = "zolvik-e2e"
WIDTH, HEIGHT = 1024, 768


def _ensure_user():
    """(uid, gid) of the user the session runs as: the tests' own one when run as root."""
    if os.geteuid() != 0:
        return os.getuid(), os.getgid()
    try:
        entry = pwd.getpwnam(USER)
    except KeyError:
        # Another run may make it at the same moment: then its user is the one.
        run(["useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin", USER],
            check=False)
        entry = pwd.getpwnam(USER)
    return entry.pw_uid, entry.pw_gid


class WaylandSession:
    """A headless compositor with XWayland, run as the session's user. Stands in for the
    harness's Display: `name` is XWayland's display, `env()` what the session's programs get."""

    def __init__(self, compositor):
        self.compositor = compositor
        self.window_manager = compositor
        self.name = None
        self.wayland_display = None
        self.uid, self.gid = _ensure_user()
        self.folder = None
        self._procs = []
        self._compositor = None

    # --- the session's user ---------------------------------------------------------------------

    def as_user(self, argv):
        """`argv` run as the session's user (as it is when the tests are not root)."""
        if os.geteuid() != 0:
            return list(argv)
        return ["setpriv", f"--reuid={self.uid}", f"--regid={self.gid}", "--clear-groups",
                "--", *argv]

    def give(self, path):
        """Hands a file or folder (and what it holds) to the session's user."""
        if os.geteuid() != 0:
            return
        for root, dirs, files in os.walk(path):
            for name in [root] + [os.path.join(root, n) for n in dirs + files]:
                os.chown(name, self.uid, self.gid)

    def env(self, **extra):
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.home,
               "XDG_RUNTIME_DIR": self.runtime, "LANG": "C.UTF-8", "QT_QPA_PLATFORM": "xcb"}
        if self.wayland_display:
            env["WAYLAND_DISPLAY"] = self.wayland_display
        if self.name:
            env["DISPLAY"] = self.name
        for key in ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"):
            if key in os.environ:
                env[key] = os.environ[key]
        env.update(extra)
        return env

    def spawn(self, argv, log_name, **env):
        """Starts `argv` as the session's user, its output into the session's folder."""
        log = open(os.path.join(self.folder, log_name), "wb")
        proc = subprocess.Popen(self.as_user(argv), env=self.env(**env), cwd=self.home,
                                stdout=log, stderr=subprocess.STDOUT)
        log.close()
        self._procs.append(proc)
        return proc

    # --- life -----------------------------------------------------------------------------------

    def start(self):
        self.folder = tempfile.mkdtemp(prefix=f"zolvik-e2e-{self.compositor}-")
        os.chmod(self.folder, 0o755)
        self.runtime = os.path.join(self.folder, "run")
        self.home = os.path.join(self.folder, "home")
        os.mkdir(self.runtime, 0o700)
        os.mkdir(self.home, 0o755)
        self.give(self.runtime)
        self.give(self.home)
        env_file = os.path.join(self.home, "session.env")
        # The compositor starts a child with the session's environment (XWayland's DISPLAY among
        # it); that child writes it down and stays.
        report = os.path.join(self.home, "report-session")
        with open(report, "w") as f:
            f.write(f"#!/bin/sh\necho $$ > {self.home}/report.pid\n"
                    f"env > {env_file}.part && mv {env_file}.part {env_file}\n"
                    "exec sleep 100000\n")
        os.chmod(report, 0o755)
        if self.compositor == "sway":
            config = os.path.join(self.home, "sway.cfg")
            with open(config, "w") as f:
                f.write(f"xwayland force\noutput HEADLESS-1 resolution {WIDTH}x{HEIGHT}\n"
                        f"exec {report}\n")
            self._compositor = self.spawn(["sway", "-c", config], "sway.log",
                                          WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1")
        elif self.compositor == "kwin":
            # The Debian binary carries a file capability, under which the loader ignores the
            # session's environment; a copy without it behaves as a user's session does.
            kwin = os.path.join(self.folder, "kwin_wayland")
            shutil.copy(shutil.which("kwin_wayland"), kwin)
            self._compositor = self.spawn(
                [kwin, "--virtual", "--xwayland", "--no-lockscreen", "--width", str(WIDTH),
                 "--height", str(HEIGHT), "--socket", "wayland-zolvik", report], "kwin.log",
                QT_QPA_PLATFORM="wayland", KWIN_COMPOSE="Q")
        else:
            raise E2EError(f"unknown compositor {self.compositor}")

        def reported():
            if self._compositor.poll() is not None:
                raise E2EError(f"{self.compositor} ended: {self.log(self.compositor)}")
            return os.path.exists(env_file)
        poll_until(reported, f"{self.compositor} to start with XWayland", timeout=30)
        with open(env_file) as f:
            values = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
        self.name = values.get("DISPLAY")
        self.wayland_display = values.get("WAYLAND_DISPLAY")
        if not self.name or not self.wayland_display:
            raise E2EError(f"{self.compositor} gave no DISPLAY or WAYLAND_DISPLAY: {values}")
        if os.geteuid() == 0:
            # XWayland lets in only the session's user; the tests' X tools run as root.
            poll_until(lambda: subprocess.run(
                self.as_user(["xhost", "+si:localuser:root"]), env=self.env(),
                capture_output=True, timeout=10).returncode == 0,
                "XWayland to let the tests in", timeout=20)
        poll_until(lambda: run(["xprop", "-root"], env=self.env(), check=False),
                   "XWayland to answer", timeout=20)

    def log(self, name):
        path = os.path.join(self.folder, f"{name}.log")
        if not os.path.exists(path):
            return ""
        with open(path, "rb") as f:
            return f.read().decode("utf-8", "replace")[-3000:]

    def stop(self):
        # The compositor's child outlives it.
        try:
            with open(os.path.join(self.home, "report.pid")) as f:
                os.kill(int(f.read()), signal.SIGTERM)
        except (OSError, ValueError):
            pass
        for proc in reversed(self._procs):
            if proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
        self._procs = []
        if self.folder:
            shutil.rmtree(self.folder, ignore_errors=True)
            self.folder = None

    # --- what the harness's Program asks of a display -------------------------------------------

    def ensure_window_manager(self):
        if self._compositor is None or self._compositor.poll() is not None:
            raise E2EError(f"{self.compositor} ended: {self.log(self.compositor)}")

    def window_manager_running(self):
        return self._compositor is not None and self._compositor.poll() is None

    # --- native Wayland programs ----------------------------------------------------------------

    def focus_native_window(self):
        """Starts a native Wayland window, which takes the focus; waits until no X11 window has
        it (XWayland's window manager then clears the active window)."""
        # wev: a plain xdg-shell window (weston-simple-shm gives up on the headless compositors'
        # buffers, and foot does not take the focus under kwin_wayland).
        self.spawn(["wev"], "native-window.log")
        poll_until(lambda: self.active_x11_window() is None,
                   "the native Wayland window to take the focus from the X11 windows")

    def active_x11_window(self):
        out = run(["xprop", "-root", "_NET_ACTIVE_WINDOW"], env=self.env(), check=False)
        value = out.split("#")[-1].strip() if "#" in out else ""
        return None if value in ("", "0x0") else int(value, 16)

    def copy(self, text):
        """A native Wayland program copies `text` (wl-copy, which serves it from the background
        until another copy replaces it)."""
        # Not captured: the background server keeps its output open, and a read of it would
        # wait for that server to end.
        done = subprocess.run(self.as_user(["wl-copy", "--", text]), env=self.env(),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=10)
        if done.returncode != 0:
            raise E2EError(f"wl-copy failed with status {done.returncode}")

    def paste(self, mime_type):
        """What a native Wayland program pastes in `mime_type`; None when it is not offered."""
        done = subprocess.run(self.as_user(["wl-paste", "--no-newline", "--type", mime_type]),
                              env=self.env(), capture_output=True, timeout=10)
        return done.stdout.decode("utf-8", "surrogateescape") if done.returncode == 0 else None


class TestCompositorSession:
    """Xvfb with a window manager for the program's windows, and beside it the small test
    compositor (tests/support/data_control_compositor.cc) as the Wayland side, offering the
    given data-control protocols. Stands in for the harness's Display."""

    def __init__(self, compositor_path, protocols):
        self.compositor_path = compositor_path
        self.protocols = protocols
        self.x = Display()
        self.window_manager = self.x.window_manager
        self.name = None
        self._proc = None
        self.folder = None
        self._lines = []

    def start(self):
        self.x.start()
        self.name = self.x.name
        self.folder = tempfile.mkdtemp(prefix="zolvik-e2e-test-compositor-")
        os.chmod(self.folder, 0o700)
        self._proc = subprocess.Popen(
            [self.compositor_path, "--socket", "wayland-zolvik", "--protocols", self.protocols],
            env=dict(os.environ, XDG_RUNTIME_DIR=self.folder), stdin=subprocess.PIPE,
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        os.set_blocking(self._proc.stdout.fileno(), False)
        self.wait_line("ready")

    def env(self, **extra):
        return self.x.env(WAYLAND_DISPLAY="wayland-zolvik", XDG_RUNTIME_DIR=self.folder, **extra)

    def ensure_window_manager(self):
        self.x.ensure_window_manager()

    def window_manager_running(self):
        return self.x.window_manager_running()

    def send(self, line):
        self._proc.stdin.write(line.encode() + b"\n")
        self._proc.stdin.flush()

    def _read_lines(self):
        try:
            chunk = self._proc.stdout.read()
        except BlockingIOError:
            chunk = None
        if chunk:
            self._pending = getattr(self, "_pending", b"") + chunk
            *lines, self._pending = self._pending.split(b"\n")
            self._lines += [line.decode() for line in lines]

    def wait_line(self, prefix, timeout=10):
        def found():
            self._read_lines()
            for i, line in enumerate(self._lines):
                if line.startswith(prefix):
                    del self._lines[:i + 1]
                    return line
            return None
        return poll_until(found, f"the test compositor to say {prefix!r}", timeout=timeout)

    def copy(self, offers):
        """The test copies `offers` (MIME type -> text) on the Wayland side."""
        self.send("copy " + " ".join(f"{t} {v.encode('utf-8').hex()}" for t, v in offers.items()))

    def paste(self, mime_type):
        """What the clipboard holds in `mime_type`, as a Wayland program pastes it; None when
        nothing is on the clipboard."""
        self._lines.clear()
        self.send(f"paste {mime_type}")
        line = self.wait_line("pasted")
        if line == "pasted-none":
            return None
        return bytes.fromhex(line[len("pasted"):].strip()).decode("utf-8", "surrogateescape")

    def stop(self):
        if self._proc and self._proc.poll() is None:
            self._proc.stdin.close()
            try:
                self._proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self._proc.kill()
                self._proc.wait()
        if self._proc:
            self._proc.stdout.close()
        self.x.stop()
        if self.folder:
            shutil.rmtree(self.folder, ignore_errors=True)
            self.folder = None

