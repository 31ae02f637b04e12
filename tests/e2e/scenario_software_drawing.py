"""On a display without a graphics driver (Xvfb, as on most virtual machines)
the program starts without loading an OpenGL driver, and a page opened in the
browser still shows on screen, drawn in software, with no driver loaded then
either."""

import os

from desktop import Session, check, extents, main, wait_until, write_page
from scenario_browser_address import open_browser

# Mesa's drivers and what only they pull in; the dispatch libraries that Qt
# links (libGLX.so, libOpenGL.so, libEGL.so) load no driver by themselves.
GL_DRIVER_MARKS = ("_dri.so", "libLLVM", "libGLX_mesa", "libEGL_mesa", "libgallium", "libglapi")
PAGE_BLUE = (42, 127, 212)


def gl_drivers(pid):
    with open(f"/proc/{pid}/maps", encoding="utf-8") as maps:
        return sorted({line.split()[-1] for line in maps if any(mark in line for mark in GL_DRIVER_MARKS)})


def scenario(executable):
    with Session("software-drawing", executable) as session:
        server = session.serve({})
        write_page(os.path.join(session.dir, "www"), "azul.html", "Página azul",
                   body="<div style='position:fixed;left:0;top:0;right:0;bottom:0;background:#2a7fd4'></div>")
        process = session.start_program()
        session.mdi_child("Documento 1")
        session.expect(lambda: check(not gl_drivers(process.pid), f"mapped after start-up: {gl_drivers(process.pid)}"),
                       "no OpenGL driver is loaded at start")

        browser = open_browser(session)
        session.go_to(browser, server.url("azul.html"))
        wait_until(lambda: browser.name == "Página azul", "the page title as the window's caption")

        x, y, width, height = extents(browser)
        view = (x, y + height // 2, width, height // 2)
        session.expect(lambda: wait_until(lambda: session.screenshot().fraction(view, PAGE_BLUE, 12) > 0.5,
                                          "the page's blue to fill the lower half of the browser"),
                       "the page shows on screen")
        session.expect(lambda: check(not gl_drivers(process.pid), f"mapped with a page open: {gl_drivers(process.pid)}"),
                       "the page is drawn without an OpenGL driver")


if __name__ == "__main__":
    main(scenario)
