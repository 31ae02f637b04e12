"""Regenerates the README's pictures in docs/screenshots/ from the real program
on a private X display under openbox, window frames included (not a test; run
by hand):

    /usr/bin/python3 tests/e2e/screenshots.py build/tarvelin [folder]

The pictures go to folder if given (to look at them first), else to docs/screenshots/.
"""

import os
import re
import shutil
import subprocess
import sys

from desktop import Session, extents, run, showing, text_of, wait_until

out = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs", "screenshots"))
metafiles = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "metafile"))
rtf_files = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "rtf"))

# Pictures for the photo grid: each gradient both ways.
GRADIENTS = ["#d9482b-#f6d36b", "#1f6f9f-#9fd8f0", "#2f7d32-#d5e8a0", "#6a3d9a-#e3b5e8", "#b5651d-#f5deb3",
             "#004d40-#80cbc4", "#8e2430-#f4a7a2", "#37474f-#cfd8dc", "#ef6c00-#ffe0b2", "#283593-#c5cae9",
             "#558b2f-#fff59d", "#4e342e-#bcaaa4"]

FRAMES_PAGE = """<!DOCTYPE html><html><head><meta charset="utf-8"><title>Página con marcos</title></head><body>
<p><a href="inicio.html">Inicio</a> <a href="indice.html">Índice</a></p>
<iframe src="indice.html" name="indice" width="300" height="220"></iframe>
<iframe src="inicio.html" name="contenido" width="420" height="220"></iframe></body></html>
"""
INDEX_PAGE = """<!DOCTYPE html><html><head><meta charset="utf-8"><title>Índice</title></head><body>
<h2>Índice</h2><ul><li><a href="inicio.html" target="contenido">Inicio</a></li>
<li><a href="noticias.html" target="contenido">Noticias</a></li>
<li><a href="contacto.html" target="contenido">Contacto</a></li></ul></body></html>
"""
START_PAGE = """<!DOCTYPE html><html><head><meta charset="utf-8"><title>Inicio</title></head><body>
<h1>Bienvenido</h1><p>Una página local con dos marcos. La lista de enlaces reúne los de ambos.</p>
</body></html>
"""
FAVOURITES = ["http://127.0.0.1/", "file:///usr/share/doc/", "https://www.debian.org/", "https://www.qt.io/"]


def save_window(session, window, name):
    """Saves an X window with its window manager frame."""
    session.activate(window)
    run("import", "-frame", "-window", window, "-depth", "8", os.path.join(out, name), env=session.env)
    print(os.path.join(out, name))


def save_area(session, box, name):
    x, y, w, h = box
    run("import", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-depth", "8",
        os.path.join(out, name), env=session.env)
    print(os.path.join(out, name))


def x_window(session, caption):
    return wait_until(lambda: session.x_windows("^" + re.escape(caption) + "$")[0], f"the window {caption!r}")


def open_child(session, *menu_path):
    """Opens a child window from the menus and returns it once it shows."""
    before = {child.name for child in session.mdi_children()}
    session.menu(*menu_path)
    return session.mdi_child(lambda name: name not in before)


def write_pages(folder):
    os.makedirs(folder)
    pages = {"marcos.html": FRAMES_PAGE, "indice.html": INDEX_PAGE, "inicio.html": START_PAGE}
    for name, text in pages.items():
        with open(os.path.join(folder, name), "w", encoding="utf-8") as page:
            page.write(text)
    return os.path.join(folder, "marcos.html")


def write_pictures(folder):
    os.makedirs(folder)
    pairs = [g.split("-") for g in GRADIENTS]
    gradients = [f"gradient:{a}-{b}" for a, b in pairs] + [f"gradient:{b}-{a}" for a, b in pairs]
    subprocess.run(["convert", "-size", "640x480", *gradients, "+adjoin", os.path.join(folder, "foto-%02d.jpg")],
                   check=True)
    return len(gradients)


def document_windows(session):
    session.activate(session.main_x_window())
    for number, text in ((1, "Primer documento: texto normal."), (2, "Segundo documento, junto al primero.")):
        if number > 1:
            session.key("ctrl+n")
        document = session.mdi_child(f"Documento {number}")
        session.click(session.find("text", root=document))
        session.type(text)
    session.menu("Ventana", "Alineación Vertical")
    area = extents(session.mdi_area())
    wait_until(lambda: all(abs(extents(d)[3] - area[3]) <= 4 for d in session.mdi_children()),
               "the documents side by side")
    save_window(session, session.main_x_window(), "main-window.png")


def top_level(session, caption):
    return wait_until(lambda: next(w for w in session.windows() if w.name == caption and showing(w)),
                      f"the window {caption!r}")


def accessories(session):
    session.menu("Extras", "Calculadora")
    save_window(session, x_window(session, "Calculadora. (Orvane)"), "calculator.png")

    session.menu("Extras", "Reloj")
    session.find("label", root=top_level(session, "Reloj"), name=re.compile(r"\d\d:\d\d:\d\d").fullmatch)
    save_window(session, x_window(session, "Reloj"), "clock.png")

    session.menu("Extras", "Ejecutar")
    # Hours, minutes and seconds lie in a row above the program's path.
    fields = sorted(session.find_all("text", root=top_level(session, "EJECUTAR ")), key=lambda n: extents(n)[1::-1])
    for field, text in zip(fields, ("0", "1", "30", "/home/usuario/informe.txt")):
        session.click(field)
        session.type(text)
    save_window(session, x_window(session, "EJECUTAR "), "execute.png")

    session.menu("Ayuda", "Información")
    about = x_window(session, "Información sobre Tarvelin")
    save_window(session, about, "about.png")
    session.key("Escape")
    wait_until(lambda: not session.x_mapped(about), "the about box to close")


def handed_over(session, source, name, width, height, shot):
    """Opens a copy of source as a file manager would, and saves the top of its window."""
    path = os.path.join(session.dir, name)
    shutil.copy(source, path)
    env = dict(session.env, QT_QPA_PLATFORM="xcb", QTWEBENGINE_DISABLE_SANDBOX="1")
    subprocess.run([session.executable, path], env=env, cwd=session.dir, timeout=60, check=True)
    document = session.mdi_child(path)
    session.find("text", root=document)
    x, y, w, h = extents(document)
    save_area(session, (x, y, min(w, width), min(h, height)), shot)


def metafile_document(session):
    """A LibreOffice document with a WMF logo near the top of the page: the empty rest is left out."""
    handed_over(session, os.path.join(metafiles, "logo-wmf.rtf"), "logotipo.rtf", 640, 200, "metafile-document.png")


def table_document(session):
    """A LibreOffice document with shaded, merged and nested table cells."""
    handed_over(session, os.path.join(rtf_files, "libreoffice-tables.rtf"), "tablas.rtf", 720, 360,
                "table-document.png")


def maximize_child(session, child):
    """Double-clicks the child window's title bar, above its form, as a person maximizes it."""
    x, y, w, _ = extents(child)
    form_top = min(extents(child.getChildAtIndex(i))[1] for i in range(child.childCount))
    session.xdotool("mousemove", "--sync", x + w // 3, (y + form_top) // 2)
    session.xdotool("click", "--repeat", 2, 1)
    session.wait_maximized(child)


def photo_explorer(session, pictures):
    explorer = open_child(session, "Extras", "FotoExplorador")
    maximize_child(session, explorer)
    session.find("label", root=explorer, name=lambda text: text.strip() == f"Imágenes: {pictures}")
    # At the end of the scan the first picture is selected and named in the status bar.
    session.find("label", root=session.find("status bar", root=explorer), name=lambda text: text.endswith(".jpg"))
    save_area(session, extents(explorer), "photo-explorer.png")


def browser(session, page):
    window = open_child(session, "Extras", "Navegador de Internet")
    session.go_to(window, "file://" + page)
    wait_until(lambda: window.name == "Página con marcos", "the page with frames")
    session.click(session.find("push button", name="Lista de Enlaces", root=window))
    # A combo box is named after its current item: here the first link.
    session.find("combo box", root=window, name=lambda text: text.endswith("inicio.html"))
    save_window(session, session.main_x_window(), "frmWebBrowser.png")
    session.click(session.find("push button", name="Mostrar lista de Favoritos", root=window))
    session.find("label", name="Favoritos:", root=window)
    save_window(session, session.main_x_window(), "frmWebBrowser-favourites.png")
    session.click(session.find("push button", name="Mostrar documento HTML", root=window))
    wait_until(lambda: any("<iframe" in text_of(n) for n in session.find_all("text", root=window)),
               "the page's source")
    save_window(session, session.main_x_window(), "frmWebBrowser-source.png")


def main(executable):
    with Session("screenshots", executable) as session:
        page = write_pages(os.path.join(session.dir, "web"))
        folder = os.path.join(session.dir, "Vacaciones")
        pictures = write_pictures(folder)
        with open(session.beside_program("tarvelin.ini"), "w", encoding="utf-8") as ini:
            ini.write(f"[Main]\nLast Path={folder}\n")
        with open(session.beside_program("Favorites.txt"), "w", encoding="utf-8") as favourites:
            favourites.write("".join(f"{url}\r\n" for url in FAVOURITES))
        session.start_program()
        session.main_window()
        document_windows(session)
        accessories(session)
        metafile_document(session)
        table_document(session)
        photo_explorer(session, pictures)
        # The browser's menus replace the main window's, so it comes last.
        browser(session, page)


if __name__ == "__main__":
    if len(sys.argv) not in (2, 3):
        sys.exit(f"usage: {sys.argv[0]} path/to/tarvelin [folder]")
    if len(sys.argv) == 3:
        out = os.path.abspath(sys.argv[2])
    main(sys.argv[1])
