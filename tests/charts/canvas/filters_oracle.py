"""Independent results of the chart picture filters for the effects tests.

Usage: filters_oracle.py <in> <out> <filter> [args...]
<in>: "h w" then h*w*3 bytes (blue, green, red) as decimal numbers.
Filters: convolve w0..w8 (3x3 weights, inner pixels only), grayeye2, gamma amount.
"""
import sys
import numpy as np
from scipy import ndimage


def main():
    src, dst, name = sys.argv[1], sys.argv[2], sys.argv[3]
    args = sys.argv[4:]
    vals = open(src).read().split()
    h, w = int(vals[0]), int(vals[1])
    img = np.array([int(v) for v in vals[2:]], dtype=np.int64).reshape(h, w, 3)
    out = img.copy()
    if name == "convolve":
        k = np.array([float(np.float32(a)) for a in args], dtype=np.float64).reshape(3, 3)
        total = np.float32(k.sum())
        if total == 0:
            total = np.float32(1)
        inv = float(np.float32(1) / total)
        for c in range(3):
            s = ndimage.correlate(img[:, :, c].astype(np.float64), k, mode="constant")
            v = np.clip(np.rint(s * inv), 0, 255)
            out[1:-1, 1:-1, c] = v[1:-1, 1:-1]
    elif name == "grayeye2":
        g = (11 * img[:, :, 2] + 16 * img[:, :, 1] + 5 * img[:, :, 0]) >> 5
        for c in range(3):
            out[:, :, c] = g
    elif name == "gamma":
        gm = max(abs(int(args[0])) * 0.01, 0.001)
        i = np.arange(256, dtype=np.float64)
        with np.errstate(divide="ignore"):
            table = np.rint(255 * np.exp(np.log(i / 255.0) / gm))
        table[0] = 0
        table = np.clip(table, 0, 255).astype(np.int64)
        out = table[img]
    else:
        raise SystemExit("unknown filter " + name)
    with open(dst, "w") as f:
        f.write(" ".join(str(int(v)) for v in out.reshape(-1)))


if __name__ == "__main__":
    main()
