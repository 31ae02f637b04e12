"""With a Spanish locale the standard dialogs speak Spanish: the file dialog of
Archivo > Abrir... (Ctrl+A) and a message box's button."""

from desktop import Session, check, main, showing, wait_until

SPANISH = {"LANG": "es_ES.UTF-8", "LANGUAGE": "es"}


def open_dialog(session):
    """The program's top-level dialog window while one is showing, else None."""
    return next((w for w in session.windows() if w.getRoleName() in ("dialog", "file chooser", "alert")
                 and showing(w)), None)


def dialog(session):
    return wait_until(lambda: open_dialog(session), "a dialog window")


def button_names(session, window):
    return {button.name for button in session.find_all("push button", root=window)}


def scenario(executable):
    with Session("spanish-dialogs", executable, env=SPANISH) as session:
        session.start_program()
        session.mdi_child("Documento 1")
        session.activate(session.main_x_window())

        files = session.until(lambda: session.key("ctrl+a"), lambda: open_dialog(session), "the file dialog")
        names = button_names(session, files)
        session.expect(lambda: check({"Abrir", "Cancelar"} <= names, f"the file dialog's buttons are {sorted(names)}"),
                       "the file dialog has Spanish buttons")
        session.key("Escape")
        wait_until(lambda: files not in session.windows(), "the file dialog to close after Escape")

        session.menu("Ayuda", "Ayuda")
        box = dialog(session)
        names = button_names(session, box)
        session.expect(lambda: check("Aceptar" in names, f"the message box's buttons are {sorted(names)}"),
                       "the message box's button is Aceptar")
        session.key("Return")
        wait_until(lambda: box not in session.windows(), "the message box to close")


if __name__ == "__main__":
    main(scenario)
