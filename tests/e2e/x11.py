"""The few X11 requests that the command-line tools do not offer, through ctypes and libX11.

- close_window(): asks the window manager to close a window (_NET_CLOSE_WINDOW), the way a click
  on a caption bar's close button does; `xdotool windowclose` would destroy the window instead.
- set_above(): asks the window manager to change a window's stay-on-top state, the way its window
  menu or a pager does, behind the program's back.
- Run as a script, this module owns the CLIPBOARD selection and offers any set of targets at once,
  for example a text together with the password manager's hint, which xclip cannot do:

      python3 x11.py own-clipboard '{"UTF8_STRING": "text", "x-kde-passwordManagerHint": "secret"}'

  It prints "owned" once it holds the selection, answers requests until another program takes
  the selection over, and then ends.
- `python3 x11.py hang-clipboard [SELECTION]` owns the CLIPBOARD selection (or SELECTION, say
  CLIPBOARD_MANAGER for a clipboard manager) and never reads another event: a program that asks
  it for anything waits for an answer that never comes.
"""

import ctypes
import ctypes.util
import json
import sys
import time

_libx11 = None


def _x11():
    global _libx11
    if _libx11 is None:
        name = ctypes.util.find_library("X11") or "libX11.so.6"
        lib = ctypes.CDLL(name)
        lib.XOpenDisplay.restype = ctypes.c_void_p
        lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        lib.XDefaultRootWindow.restype = ctypes.c_ulong
        lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        lib.XInternAtom.restype = ctypes.c_ulong
        lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        lib.XGetAtomName.restype = ctypes.c_void_p
        lib.XGetAtomName.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        lib.XFree.argtypes = [ctypes.c_void_p]
        lib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                   ctypes.c_void_p]
        lib.XFlush.argtypes = [ctypes.c_void_p]
        lib.XCreateSimpleWindow.restype = ctypes.c_ulong
        lib.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + \
            [ctypes.c_uint] * 3 + [ctypes.c_ulong] * 2
        lib.XSetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                           ctypes.c_ulong]
        lib.XGetSelectionOwner.restype = ctypes.c_ulong
        lib.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        lib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        lib.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                        ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                        ctypes.c_void_p, ctypes.c_int]
        _libx11 = lib
    return _libx11


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _SelectionRequest(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("owner", ctypes.c_ulong),
                ("requestor", ctypes.c_ulong), ("selection", ctypes.c_ulong),
                ("target", ctypes.c_ulong), ("property", ctypes.c_ulong), ("time", ctypes.c_ulong)]


class _Selection(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("requestor", ctypes.c_ulong),
                ("selection", ctypes.c_ulong), ("target", ctypes.c_ulong),
                ("property", ctypes.c_ulong), ("time", ctypes.c_ulong)]


class _Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("client", _ClientMessage),
                ("request", _SelectionRequest), ("selection", _Selection),
                ("pad", ctypes.c_long * 24)]


_CLIENT_MESSAGE = 33
_SELECTION_CLEAR = 29
_SELECTION_REQUEST = 30
_SELECTION_NOTIFY = 31
_SUBSTRUCTURE_MASKS = (1 << 19) | (1 << 20)  # SubstructureNotify | SubstructureRedirect
_PROP_MODE_REPLACE = 0
_XA_ATOM = 4


def _open(display_name):
    lib = _x11()
    display = lib.XOpenDisplay(display_name.encode() if display_name else None)
    if not display:
        raise RuntimeError(f"cannot open display {display_name!r}")
    return lib, display


def _ask_window_manager(display_name, window, message, data):
    """Sends the window manager a client message about `window`, as pagers and taskbars do."""
    lib, display = _open(display_name)
    try:
        root = lib.XDefaultRootWindow(display)
        event = _Event()
        event.client.type = _CLIENT_MESSAGE
        event.client.send_event = 1
        event.client.window = window
        event.client.message_type = lib.XInternAtom(display, message.encode(), 0)
        event.client.format = 32
        for i, value in enumerate(data):
            event.client.data[i] = value
        lib.XSendEvent(display, root, 0, _SUBSTRUCTURE_MASKS, ctypes.byref(event))
        lib.XFlush(display)
    finally:
        lib.XCloseDisplay(display)


def close_window(display_name, window):
    """Asks the window manager to close `window` (it sends the window WM_DELETE_WINDOW)."""
    # time: current; source: a pager or taskbar, i.e. direct user action
    _ask_window_manager(display_name, window, "_NET_CLOSE_WINDOW", (0, 2))


def set_above(display_name, window, on):
    """Asks the window manager to keep `window` above others or not, as its window menu does."""
    lib, display = _open(display_name)
    try:
        above = lib.XInternAtom(display, b"_NET_WM_STATE_ABOVE", 0)
    finally:
        lib.XCloseDisplay(display)
    # action: 1 add, 0 remove; the state; no second state; source: direct user action
    _ask_window_manager(display_name, window, "_NET_WM_STATE", (1 if on else 0, above, 0, 2))


def own_clipboard(targets):
    """Owns CLIPBOARD offering `targets` (atom name -> bytes) until another program takes it."""
    lib, display = _open(None)
    root = lib.XDefaultRootWindow(display)
    window = lib.XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0)
    atom = lambda name: lib.XInternAtom(display, name.encode(), 0)
    clipboard = atom("CLIPBOARD")
    targets_atom = atom("TARGETS")
    offered = {atom(name): (atom(name), value) for name, value in targets.items()}
    lib.XSetSelectionOwner(display, clipboard, window, 0)
    if lib.XGetSelectionOwner(display, clipboard) != window:
        raise RuntimeError("could not take the clipboard")
    print("owned", flush=True)
    event = _Event()
    while True:
        lib.XNextEvent(display, ctypes.byref(event))
        if event.type == _SELECTION_CLEAR:
            return
        if event.type != _SELECTION_REQUEST:
            continue
        request = event.request
        prop = request.property or request.target  # obsolete requestors leave property None
        if request.target == targets_atom:
            atoms = (ctypes.c_ulong * (len(offered) + 1))(targets_atom, *offered)
            lib.XChangeProperty(display, request.requestor, prop, _XA_ATOM, 32,
                                _PROP_MODE_REPLACE, atoms, len(atoms))
        elif request.target in offered:
            type_atom, value = offered[request.target]
            buffer = ctypes.create_string_buffer(value, len(value))
            lib.XChangeProperty(display, request.requestor, prop, type_atom, 8,
                                _PROP_MODE_REPLACE, buffer, len(value))
        else:
            prop = 0  # refused
        reply = _Event()
        reply.selection.type = _SELECTION_NOTIFY
        reply.selection.send_event = 1
        reply.selection.requestor = request.requestor
        reply.selection.selection = request.selection
        reply.selection.target = request.target
        reply.selection.property = prop
        reply.selection.time = request.time
        lib.XSendEvent(display, request.requestor, 0, 0, ctypes.byref(reply))
        lib.XFlush(display)


def hang_clipboard(selection="CLIPBOARD"):
    """Owns `selection` and then reads no events, like a program that hangs."""
    lib, display = _open(None)
    root = lib.XDefaultRootWindow(display)
    window = lib.XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0)
    clipboard = lib.XInternAtom(display, selection.encode(), 0)
    lib.XSetSelectionOwner(display, clipboard, window, 0)
    if lib.XGetSelectionOwner(display, clipboard) != window:
        raise RuntimeError("could not take the clipboard")
    print("owned", flush=True)
    while True:
        time.sleep(3600)


def main(argv):
    if len(argv) in (2, 3) and argv[1] == "hang-clipboard":
        hang_clipboard(*argv[2:])
        return 0
    if len(argv) == 3 and argv[1] == "own-clipboard":
        targets = json.loads(argv[2])
        own_clipboard({name: value.encode("utf-8") for name, value in targets.items()})
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
