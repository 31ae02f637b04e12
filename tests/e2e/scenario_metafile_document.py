"""A document with a vector logo, as LibreOffice Writer saves one (a WMF
picture): opened from the command line it shows the logo drawn at its size,
and saved with Ctrl+G after some typing it keeps the logo's metafile byte
for byte, so LibreOffice and Word get their vector picture back."""

import os
import re
import shutil

from desktop import Session, check, extents, main, wait_until

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "metafile")
YELLOW = (0xF2, 0xC2, 0x00)
RED = (0xD6, 0x28, 0x28)
# The logo is 114 x 54 pixels; its yellow disc alone covers some 1100 of them.
SHOWN_PIXELS = 600


def metafile_bytes(rtf, word):
    """The bytes of the first picture group that holds word."""
    start = rtf.index(word)
    body = re.sub(r"\\[a-z]+-?[0-9]*", "", rtf[start:rtf.index("}", start)])
    return bytes.fromhex(re.sub(r"[^0-9a-fA-F]", "", body))


def logo_shown(session, text):
    shot = session.screenshot()
    x, y, w, h = extents(text)
    yellow = shot.fraction((x, y, w, h), YELLOW, tolerance=24) * w * h
    red = shot.fraction((x, y, w, h), RED, tolerance=24) * w * h
    return yellow > SHOWN_PIXELS and red > SHOWN_PIXELS / 2


def scenario(executable):
    with Session("metafile-document", executable) as session:
        path = os.path.join(session.dir, "logo.rtf")
        shutil.copy(os.path.join(DATA, "logo-wmf.rtf"), path)
        session.start_program(path)
        document = session.mdi_child(path)
        text = session.find("text", root=document)
        wait_until(lambda: logo_shown(session, text), "the logo drawn in the document")
        session.screenshot(os.path.join(session.dir, "metafile-document.png"))

        session.key_to(text, "ctrl+End")
        session.type("mas texto")
        session.key("ctrl+g")

        def saved_text():
            with open(path, encoding="latin-1") as file:
                return file.read()

        wait_until(lambda: "mas texto" in saved_text(), "the document saved with the typed text")
        with open(os.path.join(DATA, "logo.wmf"), "rb") as file:
            # RTF carries a WMF without its 22-byte placeable header.
            logo = file.read()[22:]
        saved = metafile_bytes(saved_text(), "\\wmetafile8")
        check(saved == logo, f"the saved picture holds {len(saved)} bytes, not the logo's {len(logo)}")
        check("\\picwgoal1704" in saved_text() and "\\pichgoal804" in saved_text(),
              "the saved picture keeps its goal size")


if __name__ == "__main__":
    main(scenario)
