"""After a browser has been opened, the documents come back maximized: a new
document from the toolbar and Documento 1 chosen from the Ventana list both
fill the client area."""

from desktop import Session, main
from scenario_browser_address import open_browser


def scenario(executable):
    with Session("browser-switch", executable) as session:
        session.start_program()
        first = session.mdi_child("Documento 1")
        open_browser(session)

        # The browser's menus replace the main ones; the toolbar's "Nuevo" stays.
        new = session.find("push button", name="Nuevo", root=session.main_window())
        second = session.until(lambda: session.click(new),
                               lambda: next((c for c in session.mdi_children() if c.name == "Documento 2"), None),
                               "a second document")
        session.expect(lambda: session.wait_maximized(second), "a new document after the browser is maximized")

        session.menu("Ventana", lambda name: name.endswith("Documento 1"))
        session.expect(lambda: session.wait_maximized(first), "Documento 1 chosen from Ventana is maximized")


if __name__ == "__main__":
    main(scenario)
