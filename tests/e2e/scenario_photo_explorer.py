"""The photo explorer opens on the folder named in its INI file, fills its grid
with the folder's pictures, and scrolls the grid with the mouse wheel. Opened
again, it shows the same grid from the desktop's thumbnail cache."""

import os
import subprocess

from desktop import Session, check, extents, main, wait_until

PICTURES = 180


def make_pictures(folder):
    """Writes PICTURES small pictures of different colours, half JPEG, half BMP."""
    os.makedirs(folder)
    for kind, offset in (("jpg", 0), ("bmp", 1)):
        colours = [f"xc:rgb({(i * 37) % 256},{(i * 91) % 256},{(i * 53) % 256})"
                   for i in range(offset, PICTURES, 2)]
        subprocess.run(["convert", "-size", "120x90", *colours, "+adjoin",
                        os.path.join(folder, f"{kind}-%03d.{kind}")], check=True)


def blank_keeping_size_and_time(folder):
    """Overwrites every picture with zeros, keeping its size and modification time."""
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        status = os.stat(path)
        with open(path, "r+b") as file:
            file.write(bytes(status.st_size))
        os.utime(path, ns=(status.st_atime_ns, status.st_mtime_ns))


def is_explorer(name):
    return name.startswith("Foto Explorador")


def scroll_value(bar):
    return bar.queryValue().currentValue


def scenario(executable):
    with Session("photo-explorer", executable) as session:
        folder = os.path.join(session.dir, "Imágenes de prueba")
        make_pictures(folder)
        with open(session.beside_program("tarvelin.ini"), "w", encoding="utf-8") as ini:
            ini.write(f"[Main]\nLast Path={folder}\n")

        session.start_program()
        session.main_window()
        session.menu("Extras", "FotoExplorador")
        explorer = session.mdi_child(is_explorer)
        session.find("label", root=explorer, name=lambda text: text.strip() == f"Imágenes: {PICTURES}")
        # The count is written before the grid is shown at the end of the scan.
        wait_until(lambda: len(session.find_all("check box", root=explorer)) >= 30, "30 thumbnails or more shown")
        thumbs = session.find_all("check box", root=explorer)
        check(all(thumb.name for thumb in thumbs), "a thumbnail has no caption")

        bar = session.find("scroll bar", root=explorer, where=lambda n: extents(n)[3] > 100)
        grid = extents(bar.parent)
        grid = (grid[0], grid[1], grid[2] - extents(bar)[2], grid[3])
        before = session.screenshot()
        start = scroll_value(bar)
        session.click((grid[0] + grid[2] // 2, grid[1] + grid[3] // 2), button=5)
        wait_until(lambda: scroll_value(bar) > start, "the grid's scroll bar to move down after a wheel turn")
        wait_until(lambda: session.screenshot().changed_fraction(before, grid) > 0.05,
                   "the grid's pixels to change after a wheel turn")

        cache = os.path.join(session.dir, "cache", "thumbnails", "normal")
        wait_until(lambda: os.path.isdir(cache) and len(os.listdir(cache)) == PICTURES,
                   "the thumbnail cache to hold every picture")
        session.key("ctrl+F4")
        wait_until(lambda: not any(is_explorer(child.name) for child in session.mdi_children()),
                   "the photo explorer to close")

        # Now only the cache knows what the pictures look like.
        blank_keeping_size_and_time(folder)
        session.menu("Extras", "FotoExplorador")
        explorer = session.mdi_child(is_explorer)
        session.find("label", root=explorer, name=lambda text: text.strip() == f"Imágenes: {PICTURES}")
        wait_until(lambda: len(session.find_all("check box", root=explorer)) >= 30, "the grid at the second opening")
        session.screenshot("/tmp/tarvelin-photo-explorer-cached.png")


if __name__ == "__main__":
    main(scenario)
