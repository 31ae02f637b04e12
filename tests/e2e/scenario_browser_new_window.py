"""A click on a link with target="_blank" in the web browser opens a second
browser window, inside the main window, at the link's address; the first
window stays on its page."""

import os

from desktop import ScreenReader, Session, check, extents, main, wait_until, write_page

# The link covers the whole page, so that a click anywhere in the view follows it.
LINK_BLUE = (0, 0, 238)
LINK = ("<a href='destino.html' target='_blank' style='position:fixed;top:0;left:0;right:0;bottom:0;"
        "font-size:40px'>Abrir en una ventana nueva</a>")


def browser_windows(session):
    return [child for child in session.mdi_children() if not child.name.startswith("Documento")]


def scenario(executable):
    with Session("browser-new-window", executable) as session:
        server = session.serve({"destino.html": "Página de destino"})
        write_page(os.path.join(session.dir, "www"), "enlace.html", "Página con enlace", LINK)
        session.start_program()
        session.main_window()
        session.menu("Extras", "Navegador de Internet")
        browser = session.mdi_child(lambda name: not name.startswith("Documento"))
        session.wait_maximized(browser)

        session.go_to(browser, server.url("enlace.html"))
        wait_until(lambda: browser.name == "Página con enlace", "the page with the link in the caption")

        # The page view lies below the address bar: the lower half of the window is all page.
        x, y, width, height = extents(browser)
        # A person clicks what is on screen; the engine takes clicks only once it has painted the page.
        with ScreenReader(session.env["DISPLAY"]) as screen:
            wait_until(lambda: screen.share((x, y, width, height), LINK_BLUE) > 0.002, "the link painted on screen")
        session.click((x + width // 2, y + height * 3 // 4))
        server.wait_for_request("destino.html")
        wait_until(lambda: len(browser_windows(session)) == 2, "a second browser window")
        wait_until(lambda: any(child.name == "Página de destino" for child in browser_windows(session)),
                   "the linked page's title as the new window's caption")
        check(len(browser_windows(session)) == 2, "the link opened more than one window")
        check(server.requests.count("/destino.html") == 1, "the linked page was asked for more than once")
        check(any(child.name == "Página con enlace" for child in browser_windows(session)),
              "the first browser window left its page")


if __name__ == "__main__":
    main(scenario)
