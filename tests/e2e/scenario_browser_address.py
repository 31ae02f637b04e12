"""The web browser opens maximized over the client area without hiding the main
window, loads an address typed into "Dirección:" from a local server, and shows
"Conectando..." in its caption while a slow page loads."""

from desktop import Session, check, main

BUSY_CAPTION = "Conectando..."


def open_browser(session):
    """Opens a browser from the Extras menu; checks that it comes up maximized with the main window shown."""
    main_window = session.main_x_window()
    with session.watch_mapped(main_window) as watch:
        session.menu("Extras", "Navegador de Internet")
        browser = session.mdi_child(lambda name: not name.startswith("Documento"))
        session.expect(lambda: session.wait_maximized(browser), "the browser opens maximized")
        session.find("label", name="Dirección:", root=browser)
    session.expect(lambda: check(watch.steady(), watch.report()),
                   "the main window stays mapped while the browser opens")
    return browser


def scenario(executable):
    with Session("browser-address", executable) as session:
        server = session.serve({"index.html": "Página local de prueba", "slow.html": "Página lenta"},
                               slow={"slow.html"})
        session.start_program()
        session.main_window()
        browser = open_browser(session)

        session.check_address_box(browser, server, BUSY_CAPTION)

if __name__ == "__main__":
    main(scenario)
