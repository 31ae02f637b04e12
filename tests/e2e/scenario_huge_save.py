"""A huge document saved with Ctrl+G: the status bar shows how far the save
has come while the window goes on, and the file then holds the whole
document with the words typed into it."""

import os

from desktop import Session, check, first, main, showing, wait_until
from hugertf import write_huge_rtf

# Large enough that the save lasts a few polls of the status bar.
HUGE_MEGABYTES = 32
LONG = 180


def status_control(main_window, role, name_start):
    """A control of the status bar, found once, shown or not: while the
    program is busy saving, every question to it waits a little, and a walk
    over the whole window would take longer than the save."""
    return first(main_window, lambda node: node.getRoleName() == role and node.name.startswith(name_start))


def start_of(node, count):
    """The first characters of a text control; its whole text would be megabytes."""
    return node.queryText().getText(0, count)


def scenario(executable):
    with Session("huge-save", executable) as session:
        huge = os.path.join(session.dir, "enorme.rtf")
        last = write_huge_rtf(huge, HUGE_MEGABYTES)

        session.start_program(huge)
        main_window = session.main_window()
        # The file opens in the background; it takes its caption once it is in.
        document = session.mdi_child(huge, timeout=LONG)
        text = session.find("text", root=document)
        session.key_to(text, "ctrl+Home")
        session.type("Hola ")
        wait_until(lambda: start_of(text, 12) == "Hola P\u00e1rrafo", "the words typed at the start")

        # The progress and its button are there, hidden, since the open.
        label = status_control(main_window, "label", "Abriendo archivo... ")
        cancel = status_control(main_window, "push button", "Cancelar")
        check(label is not None and cancel is not None, "the status bar has its progress and Cancelar")

        def saving():
            shown = label.name
            return shown if shown.startswith("Guardando archivo... ") and showing(label) and showing(cancel) else None

        session.key_to(text, "ctrl+g")
        seen = wait_until(saving, "the save's progress and Cancelar in the status bar", interval=0.05)
        check(seen.endswith("%") and seen != "Guardando archivo... 100%", f"the progress reads {seen!r}")
        session.screenshot(os.path.join(session.dir, "huge-save-progress.png"))
        wait_until(lambda: not showing(label), "the progress to go when the file is written", LONG)
        session.screenshot(os.path.join(session.dir, "huge-save-done.png"))

        with open(huge, "rb") as file:
            saved = file.read()
        check(saved.startswith(b"{\\rtf1") and saved.endswith(b"}\n"), "the file is one whole RTF document")
        opening = saved.find(b"rrafo 0 con")
        check(0 <= saved.find(b"Hola ") < opening, "the typed words come before the first paragraph")
        check(saved.find(f"rrafo {last} con".encode()) > opening, f"the last paragraph ({last}) is in the file")
        check(session.mdi_child(huge) is not None, "the document keeps its caption")
        check(not any(w.getRoleName() == "alert" and showing(w) for w in session.windows()),
              "no message was shown")


if __name__ == "__main__":
    main(scenario)
