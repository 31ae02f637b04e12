"""Files from older tools: a document written in the Symbol font shows the
Greek letters, arrows and signs the font draws, and leaving the program stores
the window's placement without touching the rest of a hand-edited settings
file (its comments, CRLF line ends and Windows-1252 bytes)."""

import os

import desktop
from desktop import Session, check, main, text_of, wait_until

WHITE = (255, 255, 255)

SETTINGS = (b"; placement kept by hand\r\n[Settings]\r\nMainLeft=300\r\nMainTop=450\r\nMainWidth=9000\r\n"
            b"MainHeight=6000\r\nOwner=Jos\xe9\r\n\r\n[Mine]\r\nno equals sign here\r\n")

DOCUMENT = (rb"{\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fswiss\fcharset0 Arial;}{\f1\froman\fcharset2 Symbol;}}"
            rb"\f0\fs32 Symbol: {\f1 abg \'ae \'b3 \'a5 \'d6}\par}")


def without_placement(data):
    return [line for line in data.split(b"\r\n") if not line.startswith((b"MainLeft=", b"MainTop=", b"MainWidth=",
                                                                        b"MainHeight="))]


def scenario(executable):
    with Session("old-files", executable) as session:
        settings = os.path.join(session.dir, "config", "Tarvelin", "Tarvelin.ini")
        os.makedirs(os.path.dirname(settings))
        with open(settings, "wb") as file:
            file.write(SETTINGS)
        document_path = os.path.join(session.dir, "simbolos.rtf")
        with open(document_path, "wb") as file:
            file.write(DOCUMENT)

        session.start_program(document_path)
        document = session.mdi_child(document_path)
        text = session.find("text", root=document)
        wait_until(lambda: text_of(text).startswith("Symbol: "), "the document's text")
        shown = text_of(text)
        check(shown.rstrip("\n") == "Symbol: αβγ → ≥ ∞ √", f"the document shows {shown!r}")
        # The letters must be drawn too: a symbol-encoded font draws nothing for them.
        start = shown.index("α")
        box = text.queryText().getRangeExtents(start, len(shown.rstrip("\n")), desktop.pyatspi.DESKTOP_COORDS)
        check(box[2] > 0, f"the symbols have no box on screen: {box}")

        def ink():
            return 1 - session.screenshot().fraction(box, WHITE)

        # The text is in the accessibility tree before the window has painted it.
        session.expect(lambda: wait_until(lambda: ink() >= 0.05, f"ink on the symbols' box {box}", timeout=20),
                       "the symbols are drawn")
        session.screenshot(os.path.join(session.dir, "symbol-document.png"))

        session.menu("Archivo", "Salir")
        wait_until(lambda: session.app_process.poll() is not None, "the program to end")
        with open(settings, "rb") as file:
            stored = file.read()
        check(without_placement(stored) == without_placement(SETTINGS),
              f"the settings file lost what it did not know: {stored!r}")
        check(stored.count(b"\r\n") == SETTINGS.count(b"\r\n"), f"the settings file changed its lines: {stored!r}")
        check(sorted(os.listdir(os.path.dirname(settings))) == ["Tarvelin.ini"], "a temporary file stayed behind")


if __name__ == "__main__":
    main(scenario)
