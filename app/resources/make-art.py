#!/usr/bin/env python3
"""Draws the program's picture and icon: run from anywhere, rewrites
picture.jpg (300 x 168, baseline, three components; via ImageMagick's
convert), icon.ico (32 x 32, 16 colours) and icons/NxN.png (the same icon
drawing at the hicolor sizes). Standard library only, besides convert."""
import math
import os
import struct
import subprocess
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


class Canvas:
    """An RGB canvas drawn at `scale` times its size and averaged down."""

    def __init__(self, width, height, scale=4):
        self.w, self.h, self.s = width, height, scale
        self.px = [[(0, 0, 0)] * (width * scale) for _ in range(height * scale)]

    def fill(self, colour_at):  # colour_at(x, y) in output pixels
        for j, row in enumerate(self.px):
            for i in range(len(row)):
                row[i] = colour_at(i / self.s, j / self.s)

    def stroke(self, points, width, colour):
        """Stamps discs along a polyline given in output pixels."""
        r = width * self.s / 2
        for (x0, y0), (x1, y1) in zip(points, points[1:]):
            steps = max(1, int(math.hypot(x1 - x0, y1 - y0) * self.s * 2))
            for k in range(steps + 1):
                cx = (x0 + (x1 - x0) * k / steps) * self.s
                cy = (y0 + (y1 - y0) * k / steps) * self.s
                for j in range(max(0, int(cy - r)), min(self.h * self.s, int(cy + r) + 1)):
                    for i in range(max(0, int(cx - r)), min(self.w * self.s, int(cx + r) + 1)):
                        if (i + 0.5 - cx) ** 2 + (j + 0.5 - cy) ** 2 <= r * r:
                            self.px[j][i] = colour

    def pixels(self):
        out = []
        n = self.s * self.s
        for y in range(self.h):
            for x in range(self.w):
                acc = [0, 0, 0]
                for j in range(self.s):
                    for c in self.px[y * self.s + j][x * self.s:(x + 1) * self.s]:
                        acc[0] += c[0]; acc[1] += c[1]; acc[2] += c[2]
                out.append(tuple(round(a / n) for a in acc))
        return out


def mix(a, b, t):
    return tuple(round(p + (q - p) * t) for p, q in zip(a, b))


def wave(fn, x0, x1, centre, amplitude, cycles, n=600):
    return [(x0 + (x1 - x0) * k / n, centre - amplitude * fn(cycles * k / n)) for k in range(n + 1)]


def square(t):
    return 1.0 if (t % 1.0) < 0.5 else -1.0


def sawtooth(t):
    return 2.0 * (t % 1.0) - 1.0


def picture():
    w, h = 300, 168
    c = Canvas(w, h, 3)
    top, bottom = (18, 32, 64), (20, 96, 112)

    def background(x, y):
        base = mix(top, bottom, y / h)
        if int(x) % 25 == 0 or int(y) % 21 == 0:  # a faint oscilloscope grid
            return mix(base, (90, 150, 170), 0.35)
        return base

    c.fill(background)
    c.stroke(wave(lambda t: math.sin(2 * math.pi * t), 12, 288, 44, 22, 3), 2.6, (250, 208, 80))
    c.stroke(wave(square, 12, 288, 90, 16, 4, 2400), 2.4, (240, 110, 90))
    c.stroke(wave(sawtooth, 12, 288, 134, 16, 5, 2400), 2.4, (140, 230, 150))
    return w, h, c.pixels()


def icon_drawing(size):
    c = Canvas(size, size, 4)
    u = size / 32.0
    rim, face = (16, 24, 48), (24, 64, 128)

    def background(x, y):
        # a rounded square with a one-unit rim
        cx, cy = min(max(x, 5 * u), 27 * u), min(max(y, 5 * u), 27 * u)
        d = math.hypot(x - cx, y - cy)
        if d > 5 * u:
            return None
        return rim if d > 4 * u or x < u or y < u or x > 31 * u or y > 31 * u else face

    for j, row in enumerate(c.px):
        for i in range(len(row)):
            row[i] = background(i / c.s, j / c.s)
    c.stroke(wave(lambda t: math.sin(2 * math.pi * t), 5 * u, 27 * u, 16 * u, 8 * u, 1.5, 300),
             max(1.0, 2.6 * u), (255, 220, 0))
    return c


def icon_pixels(size):
    """RGBA pixels: transparent where the drawing has no colour."""
    c = icon_drawing(size)
    out = []
    n = c.s * c.s
    for y in range(size):
        for x in range(size):
            acc, covered = [0, 0, 0], 0
            for j in range(c.s):
                for p in c.px[y * c.s + j][x * c.s:(x + 1) * c.s]:
                    if p is not None:
                        covered += 1
                        acc = [a + q for a, q in zip(acc, p)]
            if covered == 0:
                out.append((0, 0, 0, 0))
            else:
                out.append(tuple(round(a / covered) for a in acc) + (round(255 * covered / n),))
    return out


def write_png(path, w, h, rgba):
    raw = b"".join(b"\0" + bytes(v for p in rgba[y * w:(y + 1) * w] for v in p) for y in range(h))

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


# The sixteen colours of the classic 4-bit palette.
PALETTE = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
           (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
           (255, 0, 255), (0, 255, 255), (255, 255, 255)]


def nearest(p):
    return min(range(16), key=lambda i: sum((a - b) ** 2 for a, b in zip(PALETTE[i], p[:3])))


def write_ico(path, size, rgba):
    """A 4-bit icon: palette, colour rows bottom first, then the 1-bit mask."""
    index = [nearest(p) for p in rgba]
    xor = bytearray()
    mask = bytearray()
    mask_stride = ((size + 31) // 32) * 4
    for y in reversed(range(size)):
        row = index[y * size:(y + 1) * size]
        xor += bytes((row[x] << 4) | row[x + 1] for x in range(0, size, 2))
        bits = bytearray(mask_stride)
        for x in range(size):
            if rgba[y * size + x][3] < 128:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, len(xor) + len(mask), 0, 0, 16, 0)
    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    image = header + palette + bytes(xor) + bytes(mask)
    with open(path, "wb") as f:
        f.write(struct.pack("<HHH", 0, 1, 1))
        f.write(struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(image), 6 + 16))
        f.write(image)


def main():
    w, h, px = picture()
    with tempfile.TemporaryDirectory() as tmp:
        ppm = os.path.join(tmp, "picture.ppm")
        with open(ppm, "wb") as f:
            f.write(b"P6 %d %d 255\n" % (w, h) + bytes(v for p in px for v in p))
        subprocess.run(["convert", ppm, "-strip", "-type", "TrueColor", "-interlace", "none",
                        "-quality", "92", os.path.join(HERE, "picture.jpg")], check=True)
    os.makedirs(os.path.join(HERE, "icons"), exist_ok=True)
    for size in (16, 32, 48, 64, 128, 256):
        write_png(os.path.join(HERE, "icons", "%dx%d.png" % (size, size)), size, size, icon_pixels(size))
    write_ico(os.path.join(HERE, "icon.ico"), 32, icon_pixels(32))


if __name__ == "__main__":
    main()
