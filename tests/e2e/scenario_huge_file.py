"""A huge document opens without freezing the window: the status bar shows
how far the open has come and keeps moving, "Cancelar" stops it, and the
document keeps the text and caption it had."""

import os

from desktop import Session, check, focused, main, showing, text_of, wait_until
from hugertf import write_huge_rtf

OLD = b"{\\rtf1\\ansi Querida Ana\\par}"
# Large enough that the open lasts well beyond the clicks that cancel it.
HUGE_MEGABYTES = 40


def open_dialog(session):
    return next((w for w in session.windows() if w.getRoleName() in ("dialog", "file chooser") and showing(w)), None)


def progress(session, main_window):
    """The status bar's progress text while it shows, else None."""
    label = session.lookup("label", root=main_window,
                           where=lambda node: node.name.startswith("Abriendo archivo... ") and showing(node))
    return label.name if label else None


def scenario(executable):
    with Session("huge-file", executable) as session:
        letter = os.path.join(session.dir, "carta.rtf")
        with open(letter, "wb") as file:
            file.write(OLD)
        huge = os.path.join(session.dir, "enorme.rtf")
        write_huge_rtf(huge, HUGE_MEGABYTES)

        session.start_program(letter)
        document = session.mdi_child(letter)
        main_window = session.main_window()
        session.activate(session.main_x_window())
        dialog = session.until(lambda: session.key("ctrl+a"), lambda: open_dialog(session), "the file dialog")
        # The dialog opens in the program's working folder, where the file is.
        # Keys typed before its name box has the focus would be lost.
        name_box = session.find("text", root=dialog, where=focused)
        session.replace_text(name_box, os.path.basename(huge))
        session.key_to(name_box, "Return")
        wait_until(lambda: dialog not in session.windows(), "the file dialog to close")

        first = wait_until(lambda: progress(session, main_window), "the progress in the status bar")
        check(first.endswith("%"), f"the progress reads {first!r}")
        # The window goes on: the percentage moves on while the file loads.
        wait_until(lambda: progress(session, main_window) not in (None, first), "the percentage to move on")
        session.screenshot(os.path.join(session.dir, "huge-file-progress.png"))

        cancel = session.find("push button", name="Cancelar", root=main_window)
        session.click(cancel)
        wait_until(lambda: progress(session, main_window) is None, "the progress to go after Cancelar")
        text = session.find("text", root=document)
        session.expect(lambda: check(text_of(text).strip() == "Querida Ana", f"the document holds {text_of(text)!r}"),
                       "the document keeps its text")
        check(session.mdi_child(letter) is not None, "the document keeps its caption")
        session.screenshot(os.path.join(session.dir, "huge-file-cancelled.png"))


if __name__ == "__main__":
    main(scenario)
