"""In a browser window, "Mostrar documento HTML", then "Lista de Enlaces", then
"Restaurar Orvane Internet Searcher": the page's buttons and the Ir, Archivo
and Copiar menus work again, and "Recargar" from the Ir menu reloads the page."""

import os

import desktop
from desktop import Session, check, main, wait_until, write_page
from scenario_browser_address import open_browser

PAGE_BUTTONS = ("Atrás", "Adelante", "Parar", "Recargar", "Página Principal", "Buscar",
                "Mostrar lista de Favoritos")
PAGE_MENUS = ("Ir", "Archivo", "Copiar")


def enabled(node):
    return node.getState().contains(desktop.pyatspi.STATE_ENABLED)


def disabled_commands(session, browser):
    off = [name for name in PAGE_BUTTONS
           if not enabled(session.find("push button", name=name, root=browser))]
    bar = session.find("menu bar", root=session.main_window())
    off += [name for name in PAGE_MENUS if not enabled(session.find("menu item", name=name, root=bar))]
    return off


def scenario(executable):
    with Session("browser-source-and-back", executable) as session:
        server = session.serve({})
        write_page(os.path.join(session.dir, "www"), "enlaces.html", "Página con enlaces",
                   "<p><a href='uno.html'>Uno</a> <a href='dos.html'>Dos</a></p>")
        session.start_program()
        session.main_window()
        browser = open_browser(session)
        session.go_to(browser, server.url("enlaces.html"))
        wait_until(lambda: browser.name == "Página con enlaces", "the page's title as the caption")

        session.click(session.find("push button", name="Mostrar documento HTML", root=browser))
        wait_until(lambda: disabled_commands(session, browser), "the source view to take the page's commands")
        session.click(session.find("push button", name="Lista de Enlaces", root=browser))
        session.click(session.find("push button", name="Restaurar Orvane Internet Searcher", root=browser))
        session.expect(lambda: wait_until(lambda: not disabled_commands(session, browser),
                                          "the page's commands to come back", timeout=10),
                       "restoring the page gives back its buttons and menus")
        check(not disabled_commands(session, browser),
              f"still disabled: {disabled_commands(session, browser)}")

        asked = server.requests.count("/enlaces.html")
        session.menu("Ir", "Recargar")
        wait_until(lambda: server.requests.count("/enlaces.html") > asked, "the page asked for again")


if __name__ == "__main__":
    main(scenario)
