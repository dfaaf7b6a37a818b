#!/usr/bin/env python3
"""Closes a window as the desktop's close box does: sends it WM_DELETE_WINDOW.

    tools/x11_close.py WINDOW_ID
"""
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
# Every call is typed: an untyped pointer argument or result is cut to 32 bits.
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSendEvent.restype = ctypes.c_int
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XFlush.restype = ctypes.c_int
x.XFlush.argtypes = [ctypes.c_void_p]
x.XCloseDisplay.restype = ctypes.c_int
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
d = x.XOpenDisplay(None)
if not d:
    raise SystemExit("x11_close: no display")
win = int(sys.argv[1], 0)
class Ev(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("l", ctypes.c_long * 5), ("pad", ctypes.c_long * 20)]
e = Ev(type=33, window=win, message_type=x.XInternAtom(d, b"WM_PROTOCOLS", 0), format=32)
e.l[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
if not x.XSendEvent(d, win, 0, 0, ctypes.byref(e)):
    raise SystemExit("x11_close: the event was not sent")
x.XFlush(d)
x.XCloseDisplay(d)
