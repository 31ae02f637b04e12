"""A Word document with footnotes, an endnote, an annotation, a bookmark and
fields, on A4: the footnote numbers show, and after a word is typed and the
document saved with Ctrl+G the file still has its page, notes, annotation,
bookmark and fields."""

import os
import shutil

from desktop import Session, check, main, text_of, wait_until

FIXTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "rtf", "kept", "word-notes.rtf")

KEPT = [b"\\paperw11906\\paperh16838\\margl1701\\margr1701\\margt1417\\margb1417",
        b"Nota al pie de Word.}}", b"{\\footnote \\ftnalt", b"Nota final.}}", b"{\\*\\bkmkstart marca}",
        b"{\\*\\atnauthor Autor}\\chatn {\\*\\annotation", b"DATE \\\\@ \"dd/MM/yyyy\" }}{\\fldrslt",
        b"HYPERLINK \"http://example.org/\""]


def scenario(executable):
    with Session("kept-parts", executable) as session:
        path = os.path.join(session.dir, "notas.rtf")
        shutil.copyfile(FIXTURE, path)
        before = os.path.getmtime(path)

        session.start_program(path)
        document = session.mdi_child(path)
        text = session.find("text", root=document)
        wait_until(lambda: "Primera frase" in text_of(text), "the document's text")
        session.screenshot(os.path.join(session.dir, "kept-parts.png"))

        session.click(text)
        session.key("ctrl+End")
        session.type(" Fin")
        wait_until(lambda: "Fin" in text_of(text), "the typed word")
        session.key("ctrl+g")
        wait_until(lambda: os.path.getmtime(path) != before, "the document to be saved")
        with open(path, "rb") as file:
            saved = file.read()
        for part in KEPT:
            check(saved.count(part) == 1, f"{part!r} is not once in the saved file:\n{saved[:3000]!r}")
        check(b" Fin}" in saved, "the typed word is not saved")


if __name__ == "__main__":
    main(scenario)
