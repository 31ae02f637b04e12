#!/usr/bin/env python3
"""Writes the small WMF cases the drawing tests use, each 100 x 100 logical
units with a placeable header that sizes it 1 x 1 inch (96 x 96 pixels):

  palette8.wmf       an 8-bit bitmap with biClrUsed = 0 (all 256 palette
                     entries present) in four quadrants: red top left, green
                     top right, blue bottom left, yellow bottom right.
  palette1.wmf       the same for a 1-bit bitmap with a two-entry palette:
                     red left, blue right.
  flipped-y.wmf      window origin (0, 100), extent (100, -100): y grows
                     upwards. A red box at logical y 0..50 (the lower half
                     on the page) and a blue box at y 50..100 (upper half).
  flipped-x.wmf      window origin (100, 0), extent (-100, 100): x grows to
                     the left. Red at logical x 0..50 (right half), blue at
                     x 50..100 (left half).
  no-window.wmf      no window origin or extent at all: red at x 0..50 and
                     blue at x 50..100, y 0..100. LibreOffice draws it, under
                     every mapping mode an RTF \wmetafileN names, as the box
                     round what it draws fitted to the picture: red left,
                     blue right.
  above-origin.wmf   the same without window records, drawn at y -100..0 as
                     under a mapping mode whose y grows upwards: red left,
                     green right, fitted the same way.
  part-drawn.wmf     window origin (1000, 1000), extent (100, 100), a red box
                     over the window's left half and nothing else: Windows
                     frames the window, so red left, white right (libwmf
                     alone frames what is drawn: red all over).
  ellipse.wmf        a red ellipse over the left half, a blue box over the
                     right half, no pen: libwmf once drew the ellipse unfilled.
  pie.wmf            a red pie over the whole picture from the top radial
                     anticlockwise to the right one: all but the top right.
  chord.wmf          a blue box over the right half, then a red chord from
                     the top anticlockwise to the bottom: red left, blue right.
  chord-flipped-y.wmf  the same under window origin (0, 100), extent
                     (100, -100): the arc still runs anticlockwise on the page,
                     as Windows plays a WMF, so red left again.

Run from this folder: python3 make-wmf-cases.py
"""
import struct

RED = (255, 0, 0)
GREEN = (0, 255, 0)
BLUE = (0, 0, 255)
YELLOW = (255, 255, 0)


def colorref(rgb):
    r, g, b = rgb
    return struct.pack('<BBBB', r, g, b, 0)


def record(function, payload=b''):
    if len(payload) % 2:
        payload += b'\0'
    return struct.pack('<IH', 3 + len(payload) // 2, function) + payload


def words(*values):
    return struct.pack('<%dh' % len(values), *values)


def set_window_org(x, y):
    return record(0x020B, words(y, x))


def set_window_ext(x, y):
    return record(0x020C, words(y, x))


def solid_brush(rgb):
    return record(0x02FC, struct.pack('<H', 0) + colorref(rgb) + struct.pack('<H', 0))


def null_pen():
    return record(0x02FA, struct.pack('<Hhh', 5, 0, 0) + colorref((0, 0, 0)))


def select(index):
    return record(0x012D, struct.pack('<H', index))


def delete(index):
    return record(0x01F0, struct.pack('<H', index))


def rectangle(left, top, right, bottom):
    return record(0x041B, words(bottom, right, top, left))


def ellipse(left, top, right, bottom):
    return record(0x0418, words(bottom, right, top, left))


def pie(box, first, second):
    return record(0x081A, words(second[1], second[0], first[1], first[0], box[3], box[2], box[1], box[0]))


def chord(box, first, second):
    return record(0x0830, words(second[1], second[0], first[1], first[0], box[3], box[2], box[1], box[0]))


def stretch_dib(dib, width, height, dest_w, dest_h):
    srccopy = 0x00CC0020
    params = struct.pack('<IH', srccopy, 0) + words(height, width, 0, 0, dest_h, dest_w, 0, 0)
    return record(0x0F43, params + dib)


def dib(bits, width, height, palette, rows_bottom_up):
    """A BITMAPINFOHEADER with biClrUsed = 0, the whole palette, the pixels."""
    header = struct.pack('<IiiHHIIiiII', 40, width, height, 1, bits, 0, 0, 0, 0, 0, 0)
    entries = b''.join(struct.pack('<BBBB', b, g, r, 0) for (r, g, b) in palette)
    stride = (width * bits + 31) // 32 * 4
    pixels = b''
    for row in rows_bottom_up:
        line = 0
        packed = b''
        if bits == 8:
            packed = bytes(row)
        else:
            for i, index in enumerate(row):
                line |= index << (width - 1 - i)
            packed = line.to_bytes((width + 7) // 8, 'big')
        pixels += packed + b'\0' * (stride - len(packed))
    return header + entries + pixels


def metafile(records, objects):
    eof = record(0x0000)
    body = b''.join(records) + eof
    largest = max(len(r) for r in records + [eof]) // 2
    total = (18 + len(body)) // 2
    header = struct.pack('<HHHIHIH', 1, 9, 0x0300, total, objects, largest, 0)
    return header + body


def placeable(wmf, width, height, inch, top=0):
    fields = struct.pack('<IHhhhhHI', 0x9AC6CDD7, 0, 0, top, width, top + height, inch, 0)
    checksum = 0
    for (word,) in struct.iter_unpack('<H', fields[:20]):
        checksum ^= word
    return fields[:20] + struct.pack('<H', checksum) + wmf


def frame(records, objects, org=(0, 0), ext=(100, 100)):
    head = [set_window_org(*org), set_window_ext(*ext)]
    return placeable(metafile(head + records, objects), 100, 100, 100)


def palette8():
    palette = [(0, 0, 0)] * 256
    palette[10], palette[20], palette[30], palette[40] = RED, GREEN, BLUE, YELLOW
    top = [10, 10, 20, 20]
    bottom = [30, 30, 40, 40]
    pixels = dib(8, 4, 4, palette, [bottom, bottom, top, top])
    return frame([stretch_dib(pixels, 4, 4, 100, 100)], 0)


def palette1():
    pixels = dib(1, 8, 2, [RED, BLUE], [[0, 0, 0, 0, 1, 1, 1, 1]] * 2)
    return frame([stretch_dib(pixels, 8, 2, 100, 100)], 0)


def two_boxes(org, ext, red_box, blue_box):
    records = [null_pen(), select(0)]
    for rgb, box in ((RED, red_box), (BLUE, blue_box)):
        records += [solid_brush(rgb), select(1), rectangle(*box), delete(1)]
    return frame(records, 2, org, ext)


def side_by_side(left_rgb, right_rgb, top):
    records = [null_pen(), select(0)]
    for rgb, box in ((left_rgb, (0, top, 50, top + 100)), (right_rgb, (50, top, 100, top + 100))):
        records += [solid_brush(rgb), select(1), rectangle(*box), delete(1)]
    return placeable(metafile(records, 2), 100, 100, 100, top)


def curved(shape, org=(0, 0), ext=(100, 100)):
    return frame([null_pen(), select(0), solid_brush(RED), select(1), shape], 2, org, ext)


def chord_beside_box(first, second, org=(0, 0), ext=(100, 100)):
    records = [null_pen(), select(0), solid_brush(BLUE), select(1), rectangle(50, 0, 100, 100), delete(1),
               solid_brush(RED), select(1), chord((0, 0, 100, 100), first, second)]
    return frame(records, 2, org, ext)


def ellipse_and_box():
    records = [null_pen(), select(0), solid_brush(RED), select(1), ellipse(0, 0, 50, 100), delete(1),
               solid_brush(BLUE), select(1), rectangle(50, 0, 100, 100)]
    return frame(records, 2)


CASES = {
    'palette8.wmf': palette8,
    'palette1.wmf': palette1,
    'flipped-y.wmf': lambda: two_boxes((0, 100), (100, -100), (0, 0, 100, 50), (0, 50, 100, 100)),
    'flipped-x.wmf': lambda: two_boxes((100, 0), (-100, 100), (0, 0, 50, 100), (50, 0, 100, 100)),
    'no-window.wmf': lambda: side_by_side(RED, BLUE, 0),
    'above-origin.wmf': lambda: side_by_side(RED, GREEN, -100),
    'part-drawn.wmf': lambda: frame([null_pen(), select(0), solid_brush(RED), select(1),
                                     rectangle(1000, 1000, 1050, 1100)], 2, (1000, 1000)),
    'ellipse.wmf': ellipse_and_box,
    'pie.wmf': lambda: curved(pie((0, 0, 100, 100), (50, 0), (100, 50))),
    'chord.wmf': lambda: chord_beside_box((50, 0), (50, 100)),
    'chord-flipped-y.wmf': lambda: chord_beside_box((50, 100), (50, 0), (0, 100), (100, -100)),
}

if __name__ == '__main__':
    for name, make in CASES.items():
        with open(name, 'wb') as out:
            out.write(make())
