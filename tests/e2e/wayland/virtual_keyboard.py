"""Gives headless mutter's seat a keyboard: opens a remote-desktop session on mutter's D-Bus
interface, which adds virtual input devices, and holds it (mutter ends the session when its
caller leaves the bus) until ended by a signal. Prints "ready" once the session runs.

Run with Debian's Python, which has the GObject bindings (python3-gi), on the compositor's
session bus (DBUS_SESSION_BUS_ADDRESS).
"""

from gi.repository import Gio, GLib

SERVICE = "org.gnome.Mutter.RemoteDesktop"
KEY_LEFTSHIFT = 42  # evdev code: a key that types nothing


def call(bus, path, interface, method, args=None, reply=None):
    return bus.call_sync(SERVICE, path, interface, method, args,
                         GLib.VariantType(reply) if reply else None,
                         Gio.DBusCallFlags.NONE, -1, None)


def main():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    session, = call(bus, "/org/gnome/Mutter/RemoteDesktop", SERVICE, "CreateSession",
                    reply="(o)").unpack()
    call(bus, session, SERVICE + ".Session", "Start")
    # The seat offers the keyboard to Wayland programs only once the virtual one has been used.
    for pressed in (True, False):
        call(bus, session, SERVICE + ".Session", "NotifyKeyboardKeycode",
             GLib.Variant("(ub)", (KEY_LEFTSHIFT, pressed)))
    print("ready", session, flush=True)
    GLib.MainLoop().run()


if __name__ == "__main__":
    main()
