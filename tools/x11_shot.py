#!/usr/bin/python3
"""Photographs the whole X screen (or one window) into a PNG file, with only
the X library and Python's own zlib: for the virtual-display smoke runs where
ImageMagick's "import" is not installed.

    x11_shot.py <file.png> [window-id]
"""
import ctypes
import ctypes.util
import struct
import sys
import zlib


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("pad", ctypes.c_byte * 256)]


def shift_of(mask):
    n = 0
    while mask and not mask & 1:
        mask >>= 1
        n += 1
    return n


def grab(window_id=None):
    x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
    # Every call is typed: an untyped pointer argument or result is cut to 32 bits.
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XGetWindowAttributes.restype = ctypes.c_int
    x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XWindowAttributes)]
    x.XGetImage.restype = ctypes.POINTER(XImage)
    x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                            ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    d = x.XOpenDisplay(None)
    if not d:
        raise SystemExit("x11_shot: no display")
    win = window_id if window_id is not None else x.XDefaultRootWindow(d)
    attrs = XWindowAttributes()
    if not x.XGetWindowAttributes(d, win, ctypes.byref(attrs)):
        raise SystemExit("x11_shot: no such window")
    w, h = attrs.width, attrs.height
    img = x.XGetImage(d, win, 0, 0, w, h, 0xFFFFFFFF, 2).contents  # ZPixmap
    if img.bits_per_pixel != 32:
        raise SystemExit("x11_shot: %d bits per pixel not handled" % img.bits_per_pixel)
    raw = ctypes.string_at(img.data, img.bytes_per_line * h)
    rs, gs, bs = shift_of(img.red_mask), shift_of(img.green_mask), shift_of(img.blue_mask)
    order = "<I" if img.byte_order == 0 else ">I"
    rows = bytearray()
    for y in range(h):
        rows.append(0)  # filter: none
        line = raw[y * img.bytes_per_line:y * img.bytes_per_line + 4 * w]
        for (p,) in struct.iter_unpack(order, line):
            rows += bytes(((p >> rs) & 255, (p >> gs) & 255, (p >> bs) & 255))
    return w, h, bytes(rows)


def write_png(path, w, h, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(rows, 6)))
        f.write(chunk(b"IEND", b""))


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    window = int(sys.argv[2], 0) if len(sys.argv) > 2 else None
    w, h, rows = grab(window)
    write_png(sys.argv[1], w, h, rows)


if __name__ == "__main__":
    main()
