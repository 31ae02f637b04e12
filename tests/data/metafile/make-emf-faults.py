#!/usr/bin/env python3
"""Writes EMF files whose records give sizes, counts or offsets that reach
past the record or the file, each as the logo (logo.emf) with one such
record put before its end-of-file record, or with its record chain broken.
libemf2svg 1.1 reads past its buffer on the broken chain and on the font
name without its closing zero; the metafile code checks the records before
the library sees them. They live in emf-faults/, beside inputs that fuzzing
found.

Run from this folder: python3 make-emf-faults.py
"""
import struct

with open('logo.emf', 'rb') as source:
    LOGO = source.read()


def records(emf):
    """The logo's records as a list of bytes, the header first."""
    out = []
    at = 0
    while at < len(emf):
        size = struct.unpack_from('<I', emf, at + 4)[0]
        out.append(emf[at:at + size])
        at += size
    return out


def assemble(parts):
    body = b''.join(parts)
    header = bytearray(parts[0])
    struct.pack_into('<II', header, 48, len(body), len(parts))
    return bytes(header) + body[len(parts[0]):]


def before_end(record):
    parts = records(LOGO)
    return assemble(parts[:-1] + [record, parts[-1]])


def record(kind, payload):
    payload += b'\0' * (-len(payload) % 4)
    return struct.pack('<II', kind, 8 + len(payload)) + payload


def bitmap_info(width, height, bits):
    return struct.pack('<IiiHHIIiiII', 40, width, height, 1, bits, 0, 0, 0, 0, 0, 0)


def stretch_dibits(width, height, bits, pixel_bytes):
    info = bitmap_info(width, height, bits)
    fixed = 80
    payload = struct.pack('<iiii', 0, 0, 100, 100)       # bounds
    payload += struct.pack('<ii', 0, 0)                  # destination
    payload += struct.pack('<iiii', 0, 0, width, height)  # source
    payload += struct.pack('<IIII', fixed, len(info), fixed + len(info), pixel_bytes)
    payload += struct.pack('<IIii', 0, 0x00CC0020, 100, 100)
    return record(81, payload + info + b'\x7f' * pixel_bytes)


def alpha_blend(width, height, pixel_bytes):
    info = bitmap_info(width, height, 32)
    fixed = 108
    payload = struct.pack('<iiii', 0, 0, 100, 100)
    payload += struct.pack('<iiii', 0, 0, 100, 100)       # destination
    payload += struct.pack('<I', 0x01FF0000)              # blend function
    payload += struct.pack('<ii', 0, 0)                   # source origin
    payload += struct.pack('<6f', 1, 0, 0, 1, 0, 0)       # transform
    payload += struct.pack('<II', 0, 0)                   # background, usage
    payload += struct.pack('<IIII', fixed, len(info), fixed + len(info), pixel_bytes)
    payload += struct.pack('<ii', width, height)
    return record(114, payload + info + b'\x40' * pixel_bytes)


def blit_without_bitmap(kind):
    """A stretch blit or alpha blend whose bitmap fields are all zero; its
    bounds and destination are what a reader taking the record itself for
    the bitmap's header would count as its height, bits and palette."""
    payload = struct.pack('<iiii', 0x2A000000, 0, 0, 0)      # bounds
    payload += struct.pack('<iiii', 0, 0, 0, 0)              # destination
    payload += struct.pack('<I', 0x00CC0020 if kind == 77 else 0x01FF0000)
    payload += struct.pack('<ii', 0, 0)                      # source origin
    payload += struct.pack('<6f', 1, 0, 0, 1, 0, 0)          # transform
    payload += struct.pack('<II', 0, 0)                      # background, usage
    payload += struct.pack('<IIII', 0, 0, 0, 0)              # no bitmap
    payload += struct.pack('<ii', 0, 100)                    # source size
    return record(kind, payload)


def stretch_dibits_without_bitmap():
    """A StretchDIBits whose bitmap fields are all zero, padded to 300 bytes:
    a reader taking the record itself for the bitmap's header finds a width
    of 300 and a height of 0x2A000000."""
    payload = struct.pack('<iiii', 0x2A000000, 0, 0, 0)      # bounds
    payload += struct.pack('<ii', 0, 0)                      # destination
    payload += struct.pack('<iiii', 0, 0, 100, 100)          # source
    payload += struct.pack('<IIII', 0, 0, 0, 0)              # no bitmap
    payload += struct.pack('<IIii', 0, 0x00CC0020, 100, 100)
    return record(81, payload + b'\0' * (300 - 8 - len(payload)))


def pattern_brush_without_bitmap():
    """A pattern brush whose bitmap sizes are zero but whose offsets point
    into the record, at bytes a reader would take for the header."""
    payload = struct.pack('<IIIIII', 1, 0, 24, 0, 64, 0)
    return record(94, payload + b'\x9b' * 64)


def text_out(chars, string_bytes):
    fixed = 76
    payload = struct.pack('<iiii', 0, 0, 100, 100)
    payload += struct.pack('<Iff', 1, 1.0, 1.0)
    payload += struct.pack('<iiIII', 10, 10, chars, fixed, 0)
    payload += struct.pack('<iiiiI', 0, 0, 100, 100, 0)
    return record(84, payload + 'A'.encode('utf-16-le') * (string_bytes // 2))


def font(face):
    logfont = struct.pack('<iiiiiBBBBBBBB', -12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0)
    name = face.encode('utf-16-le')[:64]
    return record(82, struct.pack('<I', 1) + logfont + name + b'\0' * (64 - len(name)))


def arc(left, top, right, bottom):
    return record(45, struct.pack('<8i', left, top, right, bottom, left, top, right, bottom))


def angle_arc(sweep):
    return record(41, struct.pack('<iiIff', 50, 50, 20, 0.0, sweep))


def chain_cut():
    parts = records(LOGO)
    return assemble(parts[:-1]) + b'\x46\x00'


def oversized_record():
    parts = records(LOGO)
    broken = bytearray(parts[-2])
    struct.pack_into('<I', broken, 4, len(broken) + 4096)
    return assemble(parts[:-2] + [bytes(broken), parts[-1]])


CASES = {
    'chain-without-end.emf': chain_cut,
    'record-past-end.emf': oversized_record,
    'stretchdibits-short-pixels.emf': lambda: before_end(stretch_dibits(64, 64, 24, 16)),
    'alphablend-short-pixels.emf': lambda: before_end(alpha_blend(64, 64, 16)),
    'text-longer-than-record.emf': lambda: before_end(text_out(4000, 8)),
    'stretchblt-without-bitmap.emf': lambda: before_end(blit_without_bitmap(77)),
    'alphablend-without-bitmap.emf': lambda: before_end(blit_without_bitmap(114)),
    'pattern-brush-without-bitmap.emf': lambda: before_end(pattern_brush_without_bitmap()),
    'stretchdibits-without-bitmap.emf': lambda: before_end(stretch_dibits_without_bitmap()),
    'font-name-unterminated.emf': lambda: assemble(records(LOGO)[:-1] + [font('X' * 40)]),
    'arc-beyond-reach.emf': lambda: before_end(arc(12, 0, -2147483641, 100)),
    'angle-arc-without-number.emf': lambda: before_end(angle_arc(float('nan'))),
}

if __name__ == '__main__':
    for name, make in CASES.items():
        with open('emf-faults/' + name, 'wb') as out:
            out.write(make())
