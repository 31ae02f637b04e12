"""On the display the program starts without what only later work needs: no
image format plugin, no print support or service and no network library is
loaded, yet the toolbar shows its pictures, and a document saved afterwards
is written for the printer's paper, asked for then through the print module."""

import os

from desktop import Session, check, extents, focused, main, text_of, wait_until

NOT_AT_START = {
    "image format plugins": "/imageformats/",
    "the print service": "libcups",
    "Qt Print Support": "libQt6PrintSupport",
    "the print module": "libtarvelin-print.so",
    "Qt Network": "libQt6Network",
}


def maps(pid):
    with open(f"/proc/{pid}/maps", encoding="utf-8") as file:
        return file.read()


def loaded(pid):
    text = maps(pid)
    return sorted(what for what, mark in NOT_AT_START.items() if mark in text)


def open_dialog(session):
    return next((w for w in session.windows() if w.getRoleName() in ("dialog", "file chooser")), None)


def scenario(executable):
    with Session("light-start", executable) as session:
        process = session.start_program()
        document = session.mdi_child("Documento 1")
        session.expect(lambda: check(not loaded(process.pid), f"loaded at start: {loaded(process.pid)}"),
                       "nothing that only later work needs is loaded at start")

        toolbar = session.find("tool bar")
        x, y, width, height = extents(toolbar)
        shot = session.screenshot(os.path.join(session.dir, "start.png"))
        background = shot.pixel(x + width - 3, y + height // 2)
        session.expect(lambda: check(shot.fraction((x, y, 260, height), background, 12) < 0.9,
                                     "the toolbar's first buttons show no pictures"),
                       "the toolbar shows its pictures")

        text = session.find("text", root=document)
        session.focus(text)
        session.until(lambda: session.type("Querida Ana"), lambda: "Querida Ana" in text_of(text), "the typed words")
        dialog = session.until(lambda: session.key_to(text, "ctrl+g"), lambda: open_dialog(session), "the save dialog")
        letter = os.path.join(session.dir, "carta.rtf")
        # Keys typed before the dialog's name box has the focus would be lost.
        name_box = session.find("text", root=dialog, where=focused)
        session.replace_text(name_box, letter)
        session.key_to(name_box, "Return")

        def saved():
            if not os.path.exists(letter):
                return b""
            with open(letter, "rb") as file:
                return file.read()
        wait_until(lambda: b"Querida Ana" in saved(), "the document saved")
        session.expect(lambda: check(saved().startswith(b"{\\rtf1") and b"\\paperw" in saved(), saved()[:300]),
                       "the saved document is written for the printer's paper")
        session.expect(lambda: check("libtarvelin-print.so" in maps(process.pid), "the print module is not loaded"),
                       "the printer's paper was asked through the print module")


if __name__ == "__main__":
    main(scenario)
