"""Independent reading of exported pictures for the export tests.

bmp FILE [SKIP]    the BMP at byte SKIP of FILE: header fields by struct,
                   then Pillow's view of it; prints key=value lines.
invert A B         whether B is A with every colour channel inverted.
"""
import io
import struct
import sys

from PIL import Image, ImageChops


def bmp(path, skip=0):
    data = open(path, "rb").read()[skip:]
    magic, size = struct.unpack_from("<2sI", data, 0)
    width, height, planes, bits = struct.unpack_from("<iiHH", data, 18)
    ppm_x, ppm_y = struct.unpack_from("<ii", data, 38)
    print("magic=%s" % magic.decode("latin-1"))
    print("filesize=%d" % size)
    print("header=%dx%d bits=%d ppm=%d,%d" % (width, abs(height), bits, ppm_x, ppm_y))
    im = Image.open(io.BytesIO(data))
    im.load()
    print("pillow=%dx%d" % im.size)
    dpi = im.info.get("dpi")
    print("dpi=%s" % ("none" if not dpi else "%d,%d" % (round(dpi[0]), round(dpi[1]))))
    rgb = im.convert("RGB")
    top = [rgb.getpixel((x, 2)) for x in range(rgb.size[0])]
    common = max(set(top), key=top.count)
    print("top=%02X%02X%02X" % common)
    print("colours=%d" % len(rgb.getcolors(rgb.size[0] * rgb.size[1])))


def invert(a, b):
    ia = Image.open(a).convert("RGB")
    ib = Image.open(b).convert("RGB")
    diff = ImageChops.difference(ImageChops.invert(ia), ib).getbbox()
    print("inverted" if diff is None else "differs in %s" % (diff,))


if __name__ == "__main__":
    if sys.argv[1] == "bmp":
        bmp(sys.argv[2], int(sys.argv[3]) if len(sys.argv) > 3 else 0)
    elif sys.argv[1] == "invert":
        invert(sys.argv[2], sys.argv[3])
