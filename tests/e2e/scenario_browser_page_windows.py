"""In the web browser the link under the pointer shows in the main window's
status bar, and "Status" comes back when the pointer leaves it. The window that
a link with target="_blank" opens comes maximized, and restored it lies wholly
inside the client area."""

import os

from desktop import ScreenReader, Session, check, extents, inside, main, wait_until, write_page
from scenario_browser_address import open_browser

LINK_BLUE = (0, 0, 238)
# The link covers the page but for a strip along the bottom.
LINK = ("<a href='destino.html' target='_blank' style='position:fixed;top:0;left:0;right:0;bottom:60px;"
        "font-size:40px'>Abrir en una ventana nueva</a>")


def status_panel(session):
    bar = session.find("status bar", root=session.main_window())
    return session.find("label", root=bar, where=lambda node: extents(node)[0] < 100)


def scenario(executable):
    with Session("browser-page-windows", executable) as session:
        server = session.serve({"destino.html": "Página de destino"})
        write_page(os.path.join(session.dir, "www"), "enlace.html", "Página con enlace", LINK)
        session.start_program()
        session.main_window()
        browser = open_browser(session)
        session.go_to(browser, server.url("enlace.html"))
        wait_until(lambda: browser.name == "Página con enlace", "the page with the link in the caption")
        x, y, width, height = extents(browser)
        with ScreenReader(session.env["DISPLAY"]) as screen:
            wait_until(lambda: screen.share((x, y, width, height), LINK_BLUE) > 0.002, "the link painted on screen")

        panel = status_panel(session)
        session.xdotool("mousemove", "--sync", x + width // 2, y + height // 2)
        session.expect(lambda: wait_until(lambda: panel.name == server.url("destino.html"),
                                          "the link's address in the status bar", timeout=10),
                       "the status bar shows the link under the pointer")
        session.screenshot(os.path.join(session.dir, "link-in-status-bar.png"))
        session.xdotool("mousemove", "--sync", x + width // 2, y + height - 20)
        session.expect(lambda: wait_until(lambda: panel.name == "Status", "'Status' back in the status bar",
                                          timeout=10), "the status bar lets go of the link")

        session.click((x + width // 2, y + height // 2))
        server.wait_for_request("destino.html")
        opened = session.mdi_child("Página de destino")
        session.expect(lambda: session.wait_maximized(opened), "the page's window opens maximized")
        # A double click on the title bar restores a maximized child, as its button does.
        ox, oy, owidth, _ = extents(opened)
        session.xdotool("mousemove", "--sync", ox + owidth // 2, oy + 10)
        session.xdotool("click", "--repeat", 2, "--delay", 80, 1)
        area = extents(session.mdi_area())
        restored = wait_until(lambda: extents(opened)[2] < area[2] - 20 and extents(opened),
                              "the page's window restored")
        check(inside(restored, area), f"the restored window {restored} reaches outside the client area {area}")


if __name__ == "__main__":
    main(scenario)
