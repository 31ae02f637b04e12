"""A document with two small WMF pictures of the kinds that used to draw
wrong, as Word and LibreOffice keep them in RTF: an 8-bit bitmap whose header
counts no palette colours (all 256 are there), and shapes under a window
extent with a negative height (y grows upwards). Opened from the command
line, the text shows, then both pictures, each the right way up: the bitmap
red and green on top, blue and yellow below; the flipped drawing blue on top
and red below."""

import os

from desktop import Session, check, extents, main, wait_until

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "metafile")
RED, GREEN, BLUE, YELLOW = (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0)


def picture(name):
    with open(os.path.join(DATA, name), "rb") as file:
        # RTF carries a WMF without its 22-byte placeable header.
        records = file.read()[22:]
    # 1 inch square: 2540 hundredths of a millimetre, 1440 twips, 96 pixels.
    return ("{\\pict\\wmetafile8\\picw2540\\pich2540\\picwgoal1440\\pichgoal1440\n"
            + records.hex() + "}")


def document():
    return ("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\fs20 Paleta:\\par "
            + picture("palette8.wmf") + "\\par Invertida:\\par " + picture("flipped-y.wmf")
            + "\\par Fin.\\par}")


def box_of(shot, rect, colour):
    """The bounding box (x0, y0, x1, y1) of colour's pixels in rect, or None."""
    x, y, w, h = rect
    found = None
    for row in range(max(y, 0), min(y + h, shot.height)):
        for column in range(max(x, 0), min(x + w, shot.width)):
            if shot.pixel(column, row) == colour:
                if found is None:
                    found = [column, row, column, row]
                found = [min(found[0], column), min(found[1], row), max(found[2], column), max(found[3], row)]
    return found


def middle(box):
    return ((box[0] + box[2]) // 2, (box[1] + box[3]) // 2)


def picture_area(text):
    """The top left of the text, where the two pictures are."""
    x, y, w, h = extents(text)
    return x, y, min(w, 400), min(h, 360)


def drawn(session, text):
    shot = session.screenshot()
    rect = picture_area(text)
    green, yellow = box_of(shot, rect, GREEN), box_of(shot, rect, YELLOW)
    if not green or not yellow:
        return None
    return shot, rect, green, yellow


def scenario(executable):
    with Session("metafile-drawing", executable) as session:
        path = os.path.join(session.dir, "pictures.rtf")
        with open(path, "w", encoding="latin-1") as file:
            file.write(document())
        session.start_program(path)
        text = session.find("text", root=session.mdi_child(path))
        found = wait_until(lambda: drawn(session, text), "the bitmap picture drawn in colour")
        shot, rect, green, yellow = found
        session.screenshot(os.path.join(session.dir, "metafile-drawing.png"))

        # The bitmap: green top right, yellow below it, red and blue to their left.
        gx, gy = middle(green)
        yx, yy = middle(yellow)
        check(abs(gx - yx) <= 2 and yy - gy > 30, f"green at {gx},{gy} is not above yellow at {yx},{yy}")
        check(shot.pixel(gx - 48, gy) == RED, f"no red left of green: {shot.pixel(gx - 48, gy)}")
        check(shot.pixel(yx - 48, yy) == BLUE, f"no blue left of yellow: {shot.pixel(yx - 48, yy)}")

        # The flipped drawing, below the bitmap: blue on top, red underneath.
        below = (rect[0], yellow[3] + 1, rect[2], rect[1] + rect[3] - yellow[3] - 1)
        blue, red = box_of(shot, below, BLUE), box_of(shot, below, RED)
        check(blue is not None and red is not None, "the flipped drawing is not shown")
        check(blue[3] < red[1] + 2 and blue[1] < red[1],
              f"the flipped drawing is upside down: blue {blue}, red {red}")
        check(red[3] - blue[1] >= 90, f"the flipped drawing is {red[3] - blue[1]} pixels high, not 96")


if __name__ == "__main__":
    main(scenario)
