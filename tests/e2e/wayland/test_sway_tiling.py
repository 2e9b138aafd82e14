"""The main window under sway, a tiling compositor, run headless with XWayland: tiled, it is as
wide as its tile, yet a close saves the width its layout allows; with the README's `for_window`
rule it floats at the layout's own size.
"""

import glob
import json
import os
import re
import sys
import subprocess
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))
from harness import DictTool, E2ETestCase, Program, poll_until  # noqa: E402
from sessions import WaylandSession  # noqa: E402
from test_wayland_clipboard import _needs  # noqa: E402

README = os.path.join(HERE, "..", "..", "..", "README.md")


def readme_rule():
    """The `for_window` line the README gives for sway and i3."""
    with open(README, encoding="utf-8") as f:
        match = re.search(r"^for_window .*$", f.read(), re.MULTILINE)
    if not match:
        raise AssertionError("README.md gives no for_window rule")
    return match.group(0)


class SwayTilingTest(E2ETestCase):

    @classmethod
    def setUpClass(cls):
        _needs("sway", "Xwayland", "swaymsg", "xdotool", "xprop", "xhost", "setpriv")
        cls.program_path = os.path.abspath(os.environ["ZOLVIK"])
        cls.tool = DictTool(os.path.abspath(os.environ["ZOLVIK_DICT"]))
        cls.display = WaylandSession("sway")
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

    def swaymsg(self, *args):
        socket = glob.glob(os.path.join(self.display.runtime, "sway-ipc*"))[0]
        return poll_until(lambda: self._swaymsg(socket, args), f"swaymsg {args} to answer")

    def _swaymsg(self, socket, args):
        done = subprocess.run(self.display.as_user(["swaymsg", *args]),
                              env=self.display.env(SWAYSOCK=socket), capture_output=True,
                              timeout=10)
        return done.stdout.decode() if done.returncode == 0 else None

    def main_window_node(self):
        """The main window in sway's tree: the window's rectangle and whether it floats."""
        found = []
        def walk(node, floating):
            if node.get("name", "").startswith("Zolvik V2.0  - "):
                found.append((node["window_rect"], floating))  # without sway's border
            for child in node.get("nodes", []):
                walk(child, floating)
            for child in node.get("floating_nodes", []):
                walk(child, True)
        walk(json.loads(self.swaymsg("-t", "get_tree")), False)
        return found[0] if len(found) == 1 else None

    def test_a_close_saves_the_layouts_width_tiled_or_floating(self):
        cases = [
            # (rule, whether the window floats, its size on the screen, or None: the tile's)
            (None, False, None),
            (readme_rule(), True, (282, 317)),
        ]
        for rule, floats, shown_size in cases:
            with self.subTest(rule=rule):
                self.fresh_folder()
                if rule:
                    self.swaymsg(rule)
                self.make_dictionaries([("forest", "šuma")])
                self.write_settings("Left=100", "Top=100", "Width=282", "Height=317",
                                    "DictMode=mode2", "Lenguage=English", "AlwaysOnTop=Normal",
                                    "TranslateDirection=S>E")
                program = self.start()
                program.wait_ready()
                node = poll_until(self.main_window_node, "sway to place the main window")
                rect, floating = node
                self.assertEqual(floating, floats, rect)
                if shown_size is not None:
                    self.assertEqual((rect["width"], rect["height"]), shown_size, rect)
                else:
                    self.assertGreater(rect["width"], 282, rect)  # the tile's width
                self.swaymsg('[title="^Zolvik V2.0  - "] kill')
                program.wait_clean_exit()
                with open(self.path("Zolvik.ini"), "rb") as f:
                    saved = f.read().decode("cp1250")
                self.assertIn("Width=282\r\n", saved)
                if floats:
                    self.assertIn("Height=317\r\n", saved)


if __name__ == "__main__":
    unittest.main()
