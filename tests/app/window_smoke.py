#!/usr/bin/env python3
"""Starts the real program on the X display of the environment (Xvfb in the tests), waits for its window
to appear, asks it to close as a window manager would (WM_DELETE_WINDOW), and checks that it ends.
    window_smoke.py PROGRAM"""
import ctypes
import ctypes.util
import subprocess
import sys
import time

TITLE = b"Zentavo"
CLIENT_MESSAGE = 33


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class Event(ctypes.Union):
    _fields_ = [("client", ClientMessage), ("pad", ctypes.c_long * 24)]


def find_window(x11, display, window):
    """The window titled TITLE at or below `window`, or 0."""
    name = ctypes.c_char_p()
    if x11.XFetchName(display, window, ctypes.byref(name)) and name.value == TITLE:
        return window
    root, parent = ctypes.c_ulong(), ctypes.c_ulong()
    children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
    if not x11.XQueryTree(display, window, ctypes.byref(root), ctypes.byref(parent), ctypes.byref(children),
                          ctypes.byref(count)):
        return 0
    for i in range(count.value):
        found = find_window(x11, display, children[i])
        if found:
            return found
    return 0


def main():
    x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
    x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 4
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("no X display")
    program = subprocess.Popen([sys.argv[1]])
    window = 0
    for _ in range(100):
        window = find_window(x11, display, x11.XDefaultRootWindow(display))
        if window or program.poll() is not None:
            break
        time.sleep(0.1)
    if not window:
        program.kill()
        sys.exit("the window did not appear")
    print("window appeared")
    event = Event()
    event.client.type = CLIENT_MESSAGE
    event.client.window = window
    event.client.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.client.format = 32
    event.client.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    x11.XSendEvent(display, window, 0, 0, ctypes.byref(event))
    x11.XFlush(display)
    try:
        code = program.wait(timeout=10)
    except subprocess.TimeoutExpired:
        program.kill()
        sys.exit("the program did not end when its window was closed")
    if code != 0:
        sys.exit(f"the program ended with status {code}")
    print("closed")


if __name__ == "__main__":
    main()
