"""Measures of the show's frames for the end-to-end tests: the 24-bit BMPs the test build's timed shots and
the screenshot key write. Every region is "W H X Y" in pixels of the image; pixels are sampled every second
row and column, which is plenty for the coarse measures the tests make.

  frames.py tiles FILE CLASS MIN W H X Y   tiles of a 3x3 grid over the region holding at least MIN pixels
                                           of the class (MIN counts sampled pixels)
  frames.py count FILE CLASS W H X Y      sampled pixels of the class in the region
  frames.py differ A B W H X Y            the share of sampled pixels that differ by more than 24
  frames.py hue FILE W H X Y              the mean hue (degrees, 0 to 360) of the region's colourful pixels,
                                          averaged as an angle; "none" without any
  frames.py brightness FILE W H X Y       the mean of (R + G + B) / 3 over the region
Classes: green (the glyphs: green well above red and blue), blue (the shell: blue well above red and green),
plate (colourful and neither green nor blue), lit (not black), bright (a channel above 200), dim (lit, with no
channel above 100).
"""
import colorsys
import math
import sys

STEP = 2


def read_bmp(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] != b"BM" or int.from_bytes(data[28:30], "little") != 24:
        raise SystemExit("%s: not a 24-bit BMP" % path)
    offset = int.from_bytes(data[10:14], "little")
    width = int.from_bytes(data[18:22], "little")
    height = int.from_bytes(data[22:26], "little", signed=True)
    return data, offset, width, height


def pixels(path, w, h, x0, y0):
    """Yields (r, g, b) of the sampled pixels of the region, clipped to the image."""
    data, offset, width, height = read_bmp(path)
    row = (width * 3 + 3) & ~3
    bottom_up = height > 0
    height = abs(height)
    for y in range(max(y0, 0), min(y0 + h, height), STEP):
        base = offset + (height - 1 - y if bottom_up else y) * row
        for x in range(max(x0, 0), min(x0 + w, width), STEP):
            b, g, r = data[base + 3 * x:base + 3 * x + 3]
            yield x - x0, y - y0, r, g, b


def green(r, g, b):
    return g > 60 and g > 1.4 * r and g > 1.25 * b


def blue(r, g, b):
    return b > 60 and b > 1.3 * r and b > 1.3 * g


def plate(r, g, b):
    return max(r, g, b) - min(r, g, b) > 50 and not green(r, g, b) and not blue(r, g, b)


def lit(r, g, b):
    return r + g + b > 30


def bright(r, g, b):
    return max(r, g, b) > 200


def dim(r, g, b):
    return lit(r, g, b) and max(r, g, b) <= 100


CLASSES = {"green": green, "blue": blue, "plate": plate, "lit": lit, "bright": bright, "dim": dim}


def region(args):
    return tuple(int(a) for a in args)


def main(argv):
    cmd = argv[1]
    if cmd == "tiles":
        test, least = CLASSES[argv[3]], int(argv[4])
        w, h, x0, y0 = region(argv[5:9])
        counts = [0] * 9
        for x, y, r, g, b in pixels(argv[2], w, h, x0, y0):
            if test(r, g, b):
                counts[min(3 * y // h, 2) * 3 + min(3 * x // w, 2)] += 1
        print(sum(1 for c in counts if c >= least))
    elif cmd == "count":
        test = CLASSES[argv[3]]
        print(sum(1 for _, _, r, g, b in pixels(argv[2], *region(argv[4:8])) if test(r, g, b)))
    elif cmd == "differ":
        w, h, x0, y0 = region(argv[4:8])
        a = list(pixels(argv[2], w, h, x0, y0))
        b = list(pixels(argv[3], w, h, x0, y0))
        far = sum(1 for p, q in zip(a, b) if max(abs(p[i] - q[i]) for i in (2, 3, 4)) > 24)
        print("%.4f" % (far / max(len(a), 1)))
    elif cmd == "hue":
        sx = sy = 0.0
        n = 0
        for _, _, r, g, b in pixels(argv[2], *region(argv[3:7])):
            hue, light, sat = colorsys.rgb_to_hls(r / 255, g / 255, b / 255)
            if max(r, g, b) - min(r, g, b) > 40:
                sx += math.cos(2 * math.pi * hue)
                sy += math.sin(2 * math.pi * hue)
                n += 1
        print("none" if n == 0 else "%.1f" % (math.degrees(math.atan2(sy, sx)) % 360))
    elif cmd == "brightness":
        values = [(r + g + b) / 3 for _, _, r, g, b in pixels(argv[2], *region(argv[3:7]))]
        print("%.2f" % (sum(values) / max(len(values), 1)))
    else:
        raise SystemExit("unknown measure " + cmd)


if __name__ == "__main__":
    main(sys.argv)
